// add, import, reset-code, remove, set-password and list on the roster file.

#include "web/classroom/class_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "web/classroom/class_directory.h"
#include "web/classroom/secrets.h"

namespace classroom {

// Runs the class commands given on the command line. run_class_command finds the command in a
// table, makes or checks the class directory, takes the roster lock when the roster will change,
// and calls the handler with a Context. The handlers that change the roster load a copy of the
// learners, edit it and save the whole list. New codes are printed after a successful save, since
// the learner's record holds just a hash. Handlers return 0 when done, 1 when refused or failed
// and 2 for wrong arguments.
const char* const CLASS_COMMANDS_USAGE =
    "Class commands (after --class DIR):\n"
    "  add NAME [GROUP]     add a learner; prints the learner's new code once\n"
    "  import FILE          add the learners of a CSV file (name,group), each with a new\n"
    "                       code; prints name,group,code once\n"
    "  reset-code NAME      give the learner a new code; prints it once\n"
    "  remove NAME          take the learner off the roster (the journal stays)\n"
    "  set-password         set the teacher's password (asked twice, not shown)\n"
    "  list                 the learners and their groups\n";

namespace {

namespace fs = std::filesystem;

// What one command works with. The streams belong to the caller and must outlive it.
struct Context {
    ClassDirectory directory;
    std::ostream& out;
    std::ostream& err;
};

// Run as root, the folders made here go to the owner of the folder they are
// made in (the service's state directory), so that the server can use them:
// the folder itself, never a link put in its place (which would give away
// what it names). False when it could not: the server then says so.
bool give_to_owner_of(const fs::path& made, const fs::path& container) {
    struct stat owner {};
    // Having nothing to give counts as success: not run as root, a container that cannot be
    // examined, or one that is root's own.
    if (geteuid() != 0 || stat(container.c_str(), &owner) != 0 || owner.st_uid == 0) {
        return true;
    }
    // O_NOFOLLOW refuses a link as the last part of the path and O_DIRECTORY anything but a
    // folder. From here on the descriptor is used, so the folder examined is the one given away
    // even if the name is replaced meanwhile.
    const int fd = open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat now {};
    // A folder that already has an owner other than root keeps it, and that too is success.
    const bool given =
        fstat(fd, &now) == 0 && (now.st_uid != 0 || fchown(fd, owner.st_uid, owner.st_gid) == 0);
    close(fd);
    return given;
}

// A folder just made is its owner's alone: mode 0700, given through the
// folder itself, never through a link put in its place meanwhile.
void keep_private(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // create_directories leaves the mode to the umask, with 022 for example 0755, which others
        // could list.
        fchmod(fd, 0700);
        close(fd);
    }
}

bool prepare(const fs::path& path, std::ostream& err) {
    std::error_code error;
    // Both questions are asked before anything is made, as afterwards both folders exist. A folder
    // that was there before keeps the mode it has.
    const bool existed = fs::exists(path, error);
    // The learners' journals are the class's own: the folder is no one else's to list.
    const bool journals_existed = fs::exists(path / "journals", error);
    // Makes the class directory and its missing parents on the way; folders already there are no
    // error.
    fs::create_directories(path / "journals", error);
    if (error) {
        err << "typing-tutor web: " << path.string() << ": " << error.message() << '\n';
        return false;
    }
    if (!journals_existed) {
        keep_private(path / "journals");
    }
    if (!existed) {
        keep_private(path);
        // Made absolute first, because a relative "class" has an empty parent path; started in
        // /srv, it yields /srv.
        give_to_owner_of(path, fs::absolute(path, error).parent_path());
    }
    // Must follow the step above: the owner is read from the class directory, and while that is
    // still root's nothing would be given. It also runs when both folders existed, so a journals
    // folder left with root is handed over later.
    give_to_owner_of(path / "journals", path);
    return true;
}

// The roster, refused when the file has lines the commands would lose.
std::optional<std::vector<Learner>> load(Context& context) {
    const Roster& roster = context.directory.roster();
    const bool exists = fs::exists(context.directory.path() / "roster.csv");
    // Problems count only when the file is there: a class without a roster yet starts with an
    // empty list.
    if (exists && !roster.problems.empty()) {
        for (const std::string& problem : roster.problems) {
            context.err << "typing-tutor web: " << problem << '\n';
        }
        context.err << "typing-tutor web: mend roster.csv first: the command would lose "
                       "those lines\n";
        return std::nullopt;
    }
    // Returns a copy, so a handler that gives up halfway has not altered the directory's own
    // roster.
    return roster.learners;
}

bool save(Context& context, const std::vector<Learner>& learners) {
    std::string error;
    if (!context.directory.save_roster(learners, error)) {
        context.err << "typing-tutor web: " << error << '\n';
        return false;
    }
    return true;
}

bool give_code(Learner& learner, std::string& code, std::ostream& err) {
    // The plain code goes out through the parameter for printing, while the learner gets the hash.
    // When hashing fails, the learner keeps the code value it had.
    code = random_code();
    const std::optional<std::string> hashed = hash_code(code);
    if (!hashed) {
        err << "typing-tutor web: the code could not be hashed\n";
        return false;
    }
    learner.code = *hashed;
    return true;
}

int add(Context& context, const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.size() > 2) {
        context.err << "typing-tutor web: add takes NAME [GROUP]\n";
        return 2;
    }
    const std::optional<std::string> name = clean_name(arguments[0]);
    // A group left out is an empty string, not an empty optional, which the test below would take
    // for a refused group.
    const std::optional<std::string> group =
        arguments.size() > 1 ? clean_name(arguments[1]) : std::optional<std::string>("");
    if (!name || !group) {
        context.err << "typing-tutor web: a name or group must be 1 to " << MAX_NAME_BYTES
                    << " bytes of UTF-8 without control characters\n";
        return 2;
    }
    std::optional<std::vector<Learner>> learners = load(context);
    if (!learners) {
        return 1;
    }
    for (const Learner& learner : *learners) {
        // The cleaned name is compared, the same form that is stored. Names must be unique because
        // reset-code and remove find a learner by name alone.
        if (learner.name == *name) {
            context.err << "typing-tutor web: " << *name << " is on the roster already\n";
            return 1;
        }
    }
    Learner learner{*name, *group, ""};
    std::string code;
    if (!give_code(learner, code, context.err)) {
        return 1;
    }
    learners->push_back(learner);
    // Saved before the code is shown; the other way round, a failed write would leave the teacher
    // with a code that no roster knows.
    if (!save(context, *learners)) {
        return 1;
    }
    context.out << *name << ": " << code << '\n';
    return 0;
}

// The import's own header may stop at name,group: the codes are new anyway.
std::string with_full_header(std::string bytes) {
    const std::size_t first_end = bytes.find('\n');
    // Without a newline first_end is npos and the whole text is the header. The view points into
    // bytes, so it must not be used once bytes is assigned below.
    std::string_view header = std::string_view(bytes).substr(0, first_end);
    if (header.starts_with("\xef\xbb\xbf")) {
        // The three bytes are the UTF-8 byte order mark that spreadsheets may write first. Only
        // the view loses it: a header not recognised below goes on to the parser unchanged.
        header.remove_prefix(3);
    }
    // In any case and with any spaces, as the roster's own header.
    const std::string key = header_key(header);
    if (key == "name,group" || key == "name") {
        // The rest starts at the newline itself, so "name,group", newline, "Ann,5b" becomes the
        // full header, newline, "Ann,5b". For a file of just a header without a newline the rest
        // is empty.
        bytes = std::string(ROSTER_HEADER) +
                bytes.substr(first_end == std::string::npos ? bytes.size() : first_end);
    }
    return bytes;
}

// Codes for every imported learner, or nothing when one is on the roster already.
std::optional<std::vector<std::pair<Learner, std::string>>> with_codes(
    Context& context, const std::vector<Learner>& imported, const std::vector<Learner>& learners) {
    std::vector<std::pair<Learner, std::string>> added;
    // Taken by value, since give_code writes the hash into it while the imported list stays as it
    // was read. Nothing is saved in this loop, so a clash at the last learner still leaves the
    // roster untouched.
    for (Learner learner : imported) {
        for (const Learner& present : learners) {
            if (present.name == learner.name) {
                context.err << "typing-tutor web: " << learner.name
                            << " is on the roster already; nothing imported\n";
                return std::nullopt;
            }
        }
        std::string code;
        if (!give_code(learner, code, context.err)) {
            return std::nullopt;
        }
        added.emplace_back(learner, code);
    }
    return added;
}

void show_added(Context& context, const std::vector<std::pair<Learner, std::string>>& added) {
    context.out << ROSTER_HEADER << '\n';
    for (const auto& [learner, code] : added) {
        // This copy carries the plain code where the roster has the hash, and format_roster then
        // writes it as it would a roster row.
        Learner shown = learner;
        shown.code = code;
        std::string row = format_roster({shown});
        // format_roster puts the header before each row; the header's length plus 1 for its
        // newline is cut off, since the header was printed once above.
        context.out << row.substr(ROSTER_HEADER.size() + 1);
    }
}

int import(Context& context, const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) {
        context.err << "typing-tutor web: import takes FILE\n";
        return 2;
    }
    std::ifstream in(arguments[0], std::ios::binary);
    if (!in) {
        context.err << "typing-tutor web: cannot read " << arguments[0] << '\n';
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    Roster imported = parse_roster(with_full_header(text.str()));
    // One bad line refuses the whole file, before the roster is loaded, so a mended file can be
    // imported again without meeting learners from a first half.
    if (!imported.problems.empty()) {
        for (const std::string& problem : imported.problems) {
            context.err << "typing-tutor web: " << arguments[0] << ": " << problem << '\n';
        }
        context.err << "typing-tutor web: nothing imported\n";
        return 1;
    }
    std::optional<std::vector<Learner>> learners = load(context);
    if (!learners) {
        return 1;
    }
    const auto added = with_codes(context, imported.learners, *learners);
    if (!added) {
        return 1;
    }
    for (const auto& [learner, code] : *added) {
        // This learner already holds the hash; the plain code beside it waits in added until the
        // save has succeeded.
        learners->push_back(learner);
    }
    if (!save(context, *learners)) {
        return 1;
    }
    show_added(context, *added);
    return 0;
}

int reset_code(Context& context, const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) {
        context.err << "typing-tutor web: reset-code takes NAME\n";
        return 2;
    }
    std::optional<std::vector<Learner>> learners = load(context);
    if (!learners) {
        return 1;
    }
    for (Learner& learner : *learners) {
        if (learner.name == arguments[0]) {
            std::string code;
            // learner refers into the list, so the new hash is in what save writes. The order
            // matters: when hashing fails, save is not reached and the old code stays valid.
            if (!give_code(learner, code, context.err) || !save(context, *learners)) {
                return 1;
            }
            context.out << learner.name << ": " << code << '\n';
            return 0;
        }
    }
    context.err << "typing-tutor web: " << arguments[0] << " is not on the roster\n";
    return 1;
}

int remove(Context& context, const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) {
        context.err << "typing-tutor web: remove takes NAME\n";
        return 2;
    }
    std::optional<std::vector<Learner>> learners = load(context);
    if (!learners) {
        return 1;
    }
    const auto before = learners->size();
    // Takes off each row with exactly this name. An unchanged size means there was none, and the
    // file is then not written.
    std::erase_if(*learners, [&](const Learner& learner) { return learner.name == arguments[0]; });
    if (learners->size() == before) {
        context.err << "typing-tutor web: " << arguments[0] << " is not on the roster\n";
        return 1;
    }
    return save(context, *learners) ? 0 : 1;
}

int set_password(Context& context, const std::vector<std::string>& arguments) {
    if (!arguments.empty()) {
        context.err << "typing-tutor web: set-password takes nothing: it asks\n";
        return 2;
    }
    // Both prompts come before any check, and nothing is stored until the two entries agree, the
    // length is enough and the hash is made.
    const std::optional<std::string> first = read_secret("The teacher's new password: ");
    const std::optional<std::string> second = read_secret("Once more: ");
    if (!first || !second) {
        context.err << "typing-tutor web: no password given; nothing changed\n";
        return 1;
    }
    if (*first != *second) {
        context.err << "typing-tutor web: the two passwords differ; nothing changed\n";
        return 1;
    }
    if (first->size() < 8) {
        context.err << "typing-tutor web: a password needs at least 8 characters\n";
        return 1;
    }
    const std::optional<std::string> hashed = hash_password(*first);
    std::string error;
    // save_password_hash is not called without a hash, so error stays empty then and the message
    // below gives its own reason instead.
    if (!hashed || !context.directory.save_password_hash(*hashed, error)) {
        context.err << "typing-tutor web: the password is not stored: "
                    << (hashed ? error : "no memory for the hash") << '\n';
        return 1;
    }
    context.out << "The teacher's password is set.\n";
    return 0;
}

int list(Context& context) {
    const Roster& roster = context.directory.roster();
    // Unlike load, this reports bad lines and goes on: nothing is written back, so listing cannot
    // lose them.
    for (const std::string& problem : roster.problems) {
        context.err << "typing-tutor web: " << problem << '\n';
    }
    for (const Learner& learner : roster.learners) {
        // The tab is written only before a group, so a learner without one is a bare name.
        context.out << learner.name << (learner.group.empty() ? "" : "\t" + learner.group) << '\n';
    }
    return 0;
}

using Run = int (*)(Context&, const std::vector<std::string>&);

// One row of the command table. The two flags tell run_class_command what to prepare before the
// handler runs, so a new command that saves the roster must set changes_roster to be under the
// lock.
struct Command {
    std::string_view name;
    Run run;
    bool makes_class;     // may make the class directory (a first learner, a password)
    bool changes_roster;  // reads the roster, changes and writes it
};

// Gives list the signature the table needs; further arguments are ignored.
int list_command(Context& context, const std::vector<std::string>& /*arguments*/) {
    return list(context);
}

// reset-code and remove need a learner who is already there, so they do not make a directory for a
// mistyped path. set-password may make one but leaves the roster alone and takes no lock.
constexpr Command COMMANDS[] = {
    {"add", add, true, true},
    {"import", import, true, true},
    {"reset-code", reset_code, false, true},
    {"remove", remove, false, true},
    {"set-password", set_password, true, false},
    {"list", list_command, false, false},
};

// The class directory made or found for the command; false after saying why.
bool class_there(const std::string& directory, const Command& command, std::ostream& err) {
    if (command.makes_class) {
        return prepare(directory, err);
    }
    std::error_code error;
    // With the error code passed in, a missing folder or a failed look comes back as a status
    // instead of an exception.
    const fs::file_status status = fs::status(directory, error);
    if (fs::is_directory(status)) {
        return true;
    }
    // Three cases: nothing at the path, something that is not a folder, such as a plain file, or a
    // path that could not be examined, which gets the system's own message.
    const std::string why = status.type() == fs::file_type::not_found ? "add or import makes one"
                            : fs::exists(status)                      ? "not a folder"
                                                                      : error.message();
    err << "typing-tutor web: " << directory << ": no class directory there (" << why << ")\n";
    return false;
}

}  // namespace

int run_class_command(const std::string& directory, const std::vector<std::string>& arguments,
                      std::ostream& out, std::ostream& err) {
    if (arguments.empty()) {
        err << CLASS_COMMANDS_USAGE;
        return 2;
    }
    const auto* command = std::find_if(std::begin(COMMANDS), std::end(COMMANDS),
                                       [&](const Command& c) { return c.name == arguments[0]; });
    if (command == std::end(COMMANDS)) {
        err << "typing-tutor web: unknown class command " << arguments[0] << '\n'
            << CLASS_COMMANDS_USAGE;
        return 2;
    }
    // Comes before the directory is touched, so a failure here leaves no new folder behind, and
    // before the handlers that make codes and hashes.
    if (!secrets_ready()) {
        err << "typing-tutor web: libsodium cannot start\n";
        return 1;
    }
    // Must come before the lock, which is given this directory and would otherwise be asked for in
    // a folder not yet made.
    if (!class_there(directory, *command, err)) {
        return 1;
    }
    // One change of the roster at a time: the teacher's page is refused one meanwhile.
    std::optional<RosterLock> lock;
    // The lock is declared outside this block and before the context, so it is held while the
    // handler loads, edits and saves, and is let go after the context is destroyed. list and
    // set-password run without it.
    if (command->changes_roster) {
        lock.emplace(directory, true);
    }
    Context context{ClassDirectory(directory), out, err};
    // The handler gets what follows the command's name: "add Ann 5b" passes "Ann" and "5b".
    return command->run(context, {arguments.begin() + 1, arguments.end()});
}

}  // namespace classroom
