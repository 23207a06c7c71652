// `typing-tutor practice`: the practice program on the learner's weak keys,
// started in a run directory of this installation with the journal named to it;
// with --sheet, the next practice lines printed as UTF-8 text instead.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "command/command_line.h"
#include "command/journal_options.h"
#include "command/option_parser.h"
#include "installation/messages.h"
#include "journal/reader.h"
#include "journal/writer.h"
#include "practice/focus.h"
#include "practice/sheet.h"

namespace tutor_command {

namespace {

// Turns the arguments after `practice` into a set of options, then either prints a sheet or runs
// the practice program as a child. Help is answered first, then the options are read, and only
// after that is the installation looked at, so a usage mistake is told even where no programs were
// found. The journal's path is worked out once for both ways: the sheet reads its records from it,
// the child gets it in its environment. Failures say their message where they are found and come
// back as an exit status.
constexpr int MOST_TARGET_CPM = 1000;
constexpr int MOST_SHEET_LINES = 1000;

// An unset member leaves the default to the code that uses it. For the journal, unset and empty
// differ: unset falls back to the learner's own, while an empty path given by hand means no
// journal.
struct PracticeOptions {
    std::optional<std::string> journal;
    std::optional<int> target_cpm;
    bool sheet = false;
    std::optional<int> lines;
};

// The whole text must be the number: "12x" stops before the end and is refused, as are an empty
// text, a leading space or "+", and a value too large for an int.
std::optional<int> number_in(std::string_view text, int least, int most) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

// With `any`, an empty value gets as far as take_option, where the numbers refuse it and the
// journal accepts it. Help is not listed because start_practice answers it before parsing.
constexpr OptionSpec OPTIONS[] = {
    {"--sheet"},
    {"--journal", OptionValue::any, true},
    {"--target-cpm", OptionValue::any, true},
    {"--lines", OptionValue::any, true},
};

using tutor_install::N_;

// The lines of --help, in English, translated when printed.
constexpr const char* USAGE_LINE =
    N_("Usage: typing-tutor practice [--journal PATH] [--target-cpm N] [--sheet [--lines N]]");
constexpr const char* USAGE_ROWS[][2] = {
    {N_("--journal PATH"), N_("read and write another journal")},
    {N_("--target-cpm N"), N_("another target speed, 1 to 1000 characters a minute (150)")},
    {"--sheet", N_("print the next practice lines as text and start no screen")},
    {N_("--lines N"), N_("with --sheet: how many lines (10, at most 1000)")},
    {"-h, --help", N_("this help")},
};

void print_usage() {
    constexpr std::size_t COLUMN = 19;
    std::cout << gettext(USAGE_LINE) << '\n';
    for (const auto& [option, does] : USAGE_ROWS) {
        const std::string left = gettext(option);
        // Measured after translation and with the indent of 2. "--lines N" is 9 wide, so the width
        // is 11 and 8 spaces follow, up to column 19; an entry too wide for the column still gets
        // 2 spaces.
        const std::size_t width = 2 + tutor_install::shown_width(left);
        std::cout << "  " << left << std::string(width + 2 > COLUMN ? 2 : COLUMN - width, ' ')
                  << gettext(does) << '\n';
    }
}

int practice_error(const char* what, std::string_view argument) {
    return usage_error(std::string("practice: ") + gettext(what), argument);
}

// Takes one option; false, with the usage error said, for a bad number.
bool take_option(PracticeOptions& options, std::string_view option, std::string_view value,
                 int& status) {
    if (option == "--sheet") {
        options.sheet = true;
        return true;
    }
    if (option == "--journal") {
        options.journal = std::string(value);
        return true;
    }
    // Every other name in OPTIONS lands on the line count here, so a new option needs a branch of
    // its own above. A repeated option overwrites the earlier value.
    std::optional<int>& number = option == "--target-cpm" ? options.target_cpm : options.lines;
    number = number_in(value, 1, option == "--target-cpm" ? MOST_TARGET_CPM : MOST_SHEET_LINES);
    if (!number) {
        status = practice_error(N_("not a number in the option's range"), value);
        return false;
    }
    return true;
}

// The options, or the exit status of a usage error already said.
std::optional<PracticeOptions> read_options(Arguments rest, int& status) {
    PracticeOptions options;
    const OptionsEnd end =
        parse_options(rest, OPTIONS, [&](std::string_view option, std::string_view value) {
            return take_option(options, option, value, status);
        });
    switch (end.how) {
        case OptionsEnd::How::all_taken:
            break;
        case OptionsEnd::How::stopped:
            // The status was already set by take_option, through the reference the lambda
            // captured.
            return std::nullopt;
        case OptionsEnd::How::unknown:
            status = practice_error(N_("unknown option"), end.argument);
            return std::nullopt;
        case OptionsEnd::How::missing_value:
            status = practice_error(N_("the option needs a value"), end.argument);
            return std::nullopt;
        case OptionsEnd::How::needless_value:
            status = practice_error(N_("the option takes no value"), end.argument);
            return std::nullopt;
    }
    // Checked after the whole list is read, so that --lines may stand before --sheet.
    if (options.lines && !options.sheet) {
        status = practice_error(N_("--lines needs --sheet"), "--lines");
        return std::nullopt;
    }
    return options;
}

// The journal practice reads and writes: the one named, the learner's own, or
// none with --no-journal. Absolute, since the program runs in another folder.
std::string journal_path(const Context& context, const PracticeOptions& options) {
    std::string path =
        options.journal.value_or(context.journal ? journal::default_journal_path() : "");
    if (!path.empty()) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        // If the path cannot be made absolute, it is kept as it was given.
        if (!error) {
            path = absolute.string();
        }
    }
    return path;
}

int print_sheet(const Context& context, const PracticeOptions& options,
                const std::string& journal) {
    // Without a journal the records stay empty and a sheet is still asked for.
    std::vector<journal::Record> records;
    if (!journal.empty()) {
        records = journal::read_journal(journal).records;
    }
    // The clock gives the seed, so it differs from one run to the next.
    const auto seed =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const auto sheet =
        practice::practice_sheet(records, context.installation->data.string() + "/",
                                 options.target_cpm.value_or(practice::DEFAULT_TARGET_CPM),
                                 options.lines.value_or(practice::DEFAULT_SHEET_LINES), seed);
    if (!sheet) {
        std::cerr << "typing-tutor: "
                  << tutor_install::fill(gettext("the word list is missing in {}"),
                                         {context.installation->data.string()})
                  << '\n';
        return EXIT_FAILURE_STATUS;
    }
    for (const std::string& line : *sheet) {
        std::cout << line << '\n';
    }
    // Flushed before the stream is tested, so that a write that fails only now, as on a full disk,
    // still shows in the exit status.
    std::cout.flush();
    return std::cout ? EXIT_OK : EXIT_FAILURE_STATUS;
}

int start_practice(const Context& context, const PracticeOptions& options,
                   const std::string& journal) {
    // A copy, so that the changes for this child do not get into the context.
    EnvironmentChanges environment = context.launcher_environment;
    // An empty value unsets the variable: no journal named by hand is used either.
    environment.emplace_back(journal::JOURNAL_VARIABLE, journal);
    // Without --target-cpm the value is empty, which unsets the variable, so a target set in the
    // shell is not passed on.
    environment.emplace_back(practice::TARGET_CPM_VARIABLE,
                             options.target_cpm ? std::to_string(*options.target_cpm) : "");
    Ended ended;
    try {
        const tutor_install::RunDirectory run_directory(*context.installation);
        // Declared after the run directory and inside the try block: its destructor runs first and
        // puts standard error back before the handler below prints.
        std::optional<CollectedMessages> messages;
        if (!journal.empty()) {
            messages.emplace();
        }
        // The full path has a slash, so the program is started from the installation itself, with
        // the run directory as its working folder.
        ended = run_and_wait(run_directory.path(),
                             (context.installation->programs / "practice").string(), environment);
    } catch (const std::runtime_error& error) {
        std::cerr << "typing-tutor: " << error.what() << '\n';
        return EXIT_FAILURE_STATUS;
    }
    // A signal becomes a status as in a shell: SIGINT, number 2, gives 130.
    return ended.signal == 0 ? ended.status : 128 + ended.signal;
}

}  // namespace

int start_practice(Context& context, Arguments rest) {
    // Help wins wherever it stands, even after a mistaken option or in the place of a value.
    if (std::ranges::any_of(rest,
                            [](std::string_view arg) { return arg == "--help" || arg == "-h"; })) {
        print_usage();
        return EXIT_OK;
    }
    int status = EXIT_OK;
    const std::optional<PracticeOptions> options = read_options(rest, status);
    if (!options) {
        return status;
    }
    if (!context.installation) {
        std::cerr << "typing-tutor: " << tutor_install::programs_not_found() << '\n';
        return EXIT_FAILURE_STATUS;
    }
    const std::string journal = journal_path(context, *options);
    return options->sheet ? print_sheet(context, *options, journal)
                          : start_practice(context, *options, journal);
}

}  // namespace tutor_command
