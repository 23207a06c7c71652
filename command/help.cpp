// --help and --version: the usage in the user's language, with the keys, the
// folders of this installation and the learner's journal; the version is the
// project's, set by the build.
#include <algorithm>
#include <iostream>
#include <string>

#include "command/command_line.h"
#include "installation/messages.h"
#include "journal/writer.h"

namespace tutor_command {

namespace {

using tutor_install::N_;
using tutor_install::shown_width;

constexpr const char* VERSION = TUTOR_VERSION;

// The texts of the help, in English, translated where they are printed.
struct HelpTexts {
    // TEXTS fills these members by position, and nearly all have the same type, so a swapped pair
    // would compile and print under the wrong heading. Keep both orders alike.
    const char* about;
    const char* usage_heading;
    const char* bare_command;
    const char* keys_heading;
    // Pairs of a key and what it does. The bound is fixed: a seventh pair needs it raised, and a
    // missing pair would leave null pointers for the loop in print_help_in.
    const char* keys[6][2];
    const char* window;
    const char* files_heading;
    const char* programs;
    const char* data;
    // Used alone when programs and data share one folder; otherwise `programs` and `data` each get
    // a line.
    const char* programs_and_data;
    const char* links;
    const char* journal;
};

// N_ only marks a text for the catalogue; the lookup happens at print time. Unmarked entries such
// as "TAB" go through the same lookup, and gettext returns its argument when it finds no
// translation.
constexpr HelpTexts TEXTS = {
    N_("typing-tutor is a touch-typing tutor for the text terminal: typing with all ten\n"
       "fingers without looking at the keys. Two courses: the initial course (Russian or\n"
       "Latin letters) and the technique course, with speed tests.\n"),
    N_("Usage:"),
    N_("the title screen and course menu"),
    N_("Keys:"),
    {{N_("Up and Down arrows"), N_("move the highlight in a menu")},
     {N_("Enter or Space"), N_("choose; on from the title screen")},
     {N_("the keys of the line"), N_("type; a wrong key rings the bell")},
     {"TAB", N_("skip to the next frame")},
     {"ESC", N_("back to the course's menu")},
     {"Ctrl+C", N_("leave (from a course: back to the course menu)")}},
    N_("The terminal window must be at least 80x25."),
    N_("Files:"),
    N_("the programs launcher, ud6, velta8, practice"),
    N_("lessons, exercises and speed-test texts"),
    N_("the programs and the lesson, exercise and speed-test files"),
    N_("links to them while the tutor runs"),
    N_("the learner's journal (typing-tutor progress)"),
};

// Every line of the help fits 80 columns: a description that would not fit
// beside its usage goes on the next line, in the descriptions' column.
void print_line(std::ostream& out, std::string_view left, std::string_view right) {
    constexpr std::size_t COLUMN = 34;
    constexpr std::size_t LINE_WIDTH = 80;
    // The 2 is the indent. Widths come from shown_width rather than size(), because a translated
    // text can hold more bytes than it takes columns.
    const std::size_t width = 2 + shown_width(left);
    // A left text of 20 columns gives width 22 and gap 12, so the description starts at column 34.
    // From width 32 on the gap stays at 2, and the description starts further right.
    const std::size_t gap = width + 2 > COLUMN ? 2 : COLUMN - width;
    // With the description at column 34, one of 46 columns still fits and one of 47 goes below.
    // The English `web` row goes below too: 51 + 2 + 36 is 89.
    if (width + gap + shown_width(right) > LINE_WIDTH) {
        out << "  " << left << '\n' << std::string(COLUMN, ' ') << right << '\n';
        return;
    }
    out << "  " << left << std::string(gap, ' ') << right << '\n';
}

void print_help_in(std::ostream& out, const Context& context) {
    // The view owns nothing: it refers to the string gettext returned, either the catalogue's or
    // the literal itself.
    const auto tr = [](const char* text) { return std::string_view(gettext(text)); };
    const HelpTexts& texts = TEXTS;
    out << tr(texts.about) << '\n' << tr(texts.usage_heading) << '\n';
    print_line(out, "typing-tutor", tr(texts.bare_command));
    // The usage is built from the same table that run_command_line searches, so a new row shows up
    // here without a change.
    for (const CommandRow& row : command_rows()) {
        std::string usage = "typing-tutor " + std::string(row.name);
        if (row.arguments[0] != '\0') {  // gettext("") is the catalogue's header
            usage.append(" ").append(tr(row.arguments));
        }
        print_line(out, usage, tr(row.help));
    }
    out << '\n' << tr(texts.keys_heading) << '\n';
    for (const auto& [key, does] : texts.keys) {
        print_line(out, tr(key), tr(does));
    }
    out << tr(texts.window) << "\n\n" << tr(texts.files_heading) << '\n';
    // Without an installation there are no real folders to name, so the installed layout is shown
    // under a literal "<prefix>". This test has to come first, as the branches after it
    // dereference the optional.
    if (!context.installation) {
        print_line(out, "<prefix>/" + tutor_install::installed_programs_dir().string() + "/",
                   tr(texts.programs));
        print_line(out, "<prefix>/" + tutor_install::installed_data_dir().string() + "/",
                   tr(texts.data));
    } else if (context.installation->programs == context.installation->data) {
        print_line(out, context.installation->programs.string() + "/", tr(texts.programs_and_data));
    } else {
        print_line(out, context.installation->programs.string() + "/", tr(texts.programs));
        print_line(out, context.installation->data.string() + "/", tr(texts.data));
        // The links line belongs to separate folders only. PID and XXXXXX are printed as they
        // stand, as a pattern for the directory's name.
        print_line(out,
                   (tutor_install::run_directory_parent() / "typing-tutor-PID-XXXXXX/").string(),
                   tr(texts.links));
    }
    // The variable may share the namespace's name: lookup of a name before :: ignores variables.
    const std::string journal = journal::default_journal_path();
    // An empty path is replaced by the general pattern, so the line never lacks a location.
    print_line(out, journal.empty() ? "$XDG_STATE_HOME/typing-tutor/journal" : journal,
               tr(texts.journal));
}

}  // namespace

int print_help(Context& context, Arguments rest) {
    // Checked before anything is printed, so `--help foo` writes just the usage error and returns
    // EXIT_USAGE. After `-h` the message also says "--help".
    if (const int refused = refuse_arguments("--help", rest); refused != EXIT_OK) {
        return refused;
    }
    print_help_in(std::cout, context);
    return EXIT_OK;
}

// The context goes unused, but the parameter must stay to match the type of CommandRow::action.
int print_version(Context& /*context*/, Arguments rest) {
    if (const int refused = refuse_arguments("--version", rest); refused != EXIT_OK) {
        return refused;
    }
    std::cout << "typing-tutor " << VERSION << '\n';
    return EXIT_OK;
}

}  // namespace tutor_command
