// The command's messages in the user's language: its help and every kind of error
// of every subcommand (the server's too) are Russian where the environment asks for
// Russian, as gettext reads it (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), and English
// otherwise. The Russian locale is the build's (localedef into a folder of its
// own, found through LOCPATH), so the machine needs none installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include "tests/command/command_test_support.h"

namespace command_test {
namespace {

const fs::path RUN_DIR = TUTOR_RUN_DIR;
const fs::path CATALOGUE = RUN_DIR / "locale/ru/LC_MESSAGES/typing-tutor.mo";

// The build's folder of locales, with ru_RU.UTF-8 in it; nothing where the build
// could not make it.
std::optional<fs::path> russian_locales() {
    const fs::path folder = TUTOR_TEST_LOCALES;
    if (!fs::exists(folder / "ru_RU.UTF-8/LC_CTYPE")) {
        return std::nullopt;
    }
    return folder;
}

bool is_ascii(const std::string& text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The small letters а to я in UTF-8.
bool has_cyrillic(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((lead == 0xD0 && next >= 0xB0 && next <= 0xBF) ||
            (lead == 0xD1 && next >= 0x80 && next <= 0x8F)) {
            return true;
        }
    }
    return false;
}

using Environment = std::vector<std::pair<std::string, std::string>>;

struct Language {
    const char* name;
    Environment variables;  // the rest of LANGUAGE, LC_ALL, LC_MESSAGES, LANG unset
    bool russian;
};

const Language LANGUAGES[] = {
    {"LangRussian", {{"LANG", "ru_RU.UTF-8"}}, true},
    {"LangC", {{"LANG", "C.UTF-8"}}, false},
    {"NothingSet", {}, false},
    {"LcMessagesRussianOverLang", {{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, true},
    {"LcMessagesCOverLang", {{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "C.UTF-8"}}, false},
    {"LcAllOverLcMessages",
     {{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "C.UTF-8"}, {"LC_ALL", "ru_RU.UTF-8"}},
     true},
    {"LcAllCOverLang", {{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "C.UTF-8"}}, false},
    {"LanguageEnglish", {{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "en"}}, false},
};

Environment environment_of(const Language& language) {
    Environment environment = {
        {"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", ""}, {"LC_CTYPE", ""}};
    for (auto& [name, value] : environment) {
        for (const auto& [set_name, set_value] : language.variables) {
            if (set_name == name) {
                value = set_value;
            }
        }
    }
    environment.emplace_back("LOCPATH", russian_locales()->string() + ":/usr/lib/locale");
    return environment;
}

enum class Where { BUILD, SCRATCH_MISSING_DATA, SCRATCH_WITHOUT_PROGRAMS };

struct Line {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    bool on_stdout;  // the help; every error is one line on standard error
    Where where = Where::BUILD;
    bool server = false;  // needs the web server built
};

const Line LINES[] = {
    {"Help", {"--help"}, 0, true},
    {"ShortHelp", {"-h"}, 0, true},
    {"UnknownOption", {"--bogus"}, 2, false},
    {"UnknownCommand", {"lessons"}, 2, false},
    {"HelpWithArgument", {"--help", "extra"}, 2, false},
    {"NoJournalWithValue", {"--no-journal=yes"}, 2, false},
    {"ProgressHelp", {"progress", "--help"}, 0, true},
    {"ProgressShortHelp", {"progress", "-h"}, 0, true},
    {"ProgressUnknownOption", {"progress", "--chart"}, 2, false},
    {"ProgressJournalWithoutPath", {"progress", "--journal"}, 2, false},
    {"ProgressFlagWithValue", {"progress", "--csv=yes"}, 2, false},
    {"ProgressUnreadableJournal", {"progress", "--journal=/"}, 1, false},
    {"ProgressKeysUnreadableJournal", {"progress", "--keys", "--journal=/"}, 1, false},
    {"PracticeHelp", {"practice", "--help"}, 0, true},
    {"PracticeShortHelp", {"practice", "-h"}, 0, true},
    {"PracticeUnknownOption", {"practice", "--bogus"}, 2, false},
    {"PracticeBadNumber", {"practice", "--target-cpm=0"}, 2, false},
    {"PracticeValueMissing", {"practice", "--lines"}, 2, false},
    {"PracticeLinesWithoutSheet", {"practice", "--lines=5"}, 2, false},
    {"PracticeFlagWithValue", {"practice", "--sheet=yes"}, 2, false},
    {"MissingDataFile", {}, 1, false, Where::SCRATCH_MISSING_DATA},
    {"ProgramsNotFound", {}, 1, false, Where::SCRATCH_WITHOUT_PROGRAMS},
    {"WebHelp", {"web", "--help"}, 0, true, Where::BUILD, true},
    {"WebShortHelp", {"web", "-h"}, 0, true, Where::BUILD, true},
    {"WebUnknownOption", {"web", "--bogus"}, 2, false, Where::BUILD, true},
    {"WebBadListen", {"web", "--listen=nowhere"}, 2, false, Where::BUILD, true},
    {"WebValueMissing", {"web", "--max-sessions"}, 2, false, Where::BUILD, true},
    {"WebTimeWithoutUnit", {"web", "--page-timeout", "90"}, 2, false, Where::BUILD, true},
    {"WebFlagWithValue", {"web", "--allow-root=yes"}, 2, false, Where::BUILD, true},
    {"WebNoProgram",
     {"web", "--allow-root", "--directory=/nonexistent"},
     1,
     false,
     Where::BUILD,
     true},
};

// The command of a scratch installation, with the catalogue installed beside it.
fs::path scratch_command(const ScratchInstallation& installation, Where where) {
    if (where == Where::SCRATCH_MISSING_DATA) {
        installation.stand_in_programs("exit 0\n");
        fs::remove(installation.data() / "upr7.ud");
    }
    const fs::path catalogues = installation.prefix() / "share/locale/ru/LC_MESSAGES";
    fs::create_directories(catalogues);
    fs::copy_file(CATALOGUE, catalogues / "typing-tutor.mo");
    return installation.command();
}

class MessagesLanguage : public testing::TestWithParam<std::tuple<Line, Language>> {};

TEST_P(MessagesLanguage, FollowsTheEnvironment) {
    const auto& [line, language] = GetParam();
    if (!russian_locales()) {
        GTEST_SKIP() << "the build made no Russian locale (no localedef or locales)";
    }
    if (!fs::exists(CATALOGUE)) {
        GTEST_SKIP() << "the build made no catalogue (no msgfmt)";
    }
    if (line.server && !fs::exists(RUN_DIR / "typing-tutor-web")) {
        GTEST_SKIP() << "the web server is not built";
    }
    const ScratchInstallation installation;
    const fs::path command = line.where == Where::BUILD ? fs::path(TUTOR_COMMAND)
                                                        : scratch_command(installation, line.where);
    const Outcome outcome = run(command, line.arguments, environment_of(language));

    ASSERT_TRUE(WIFEXITED(outcome.wait_status));
    EXPECT_EQ(WEXITSTATUS(outcome.wait_status), line.status) << outcome.err;
    const std::string& said = line.on_stdout ? outcome.out : outcome.err;
    EXPECT_EQ(line.on_stdout ? outcome.err : outcome.out, "");
    if (!line.on_stdout) {
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    if (language.russian) {
        EXPECT_TRUE(has_cyrillic(said)) << said;
    } else {
        EXPECT_TRUE(is_ascii(said)) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MessagesLanguage,
                         testing::Combine(testing::ValuesIn(LINES), testing::ValuesIn(LANGUAGES)),
                         [](const testing::TestParamInfo<std::tuple<Line, Language>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// The server, installed in lib/typing-tutor/, finds the catalogue under its prefix
// as the command does from bin/.
TEST(MessagesLanguage, TheInstalledServerFindsTheCatalogueUnderItsPrefix) {
    const fs::path server = RUN_DIR / "typing-tutor-web";
    if (!russian_locales() || !fs::exists(CATALOGUE) || !fs::exists(server)) {
        GTEST_SKIP() << "no Russian locale, no catalogue or no web server";
    }
    const ScratchInstallation installation;
    scratch_command(installation, Where::SCRATCH_WITHOUT_PROGRAMS);
    fs::create_directories(installation.programs());
    fs::copy_file(server, installation.programs() / "typing-tutor-web");
    const Outcome outcome = run(installation.programs() / "typing-tutor-web", {"--bogus"},
                                environment_of(LANGUAGES[0]));
    EXPECT_EQ(outcome.err,
              "typing-tutor web: неизвестный параметр: --bogus (typing-tutor web --help)\n");
}

// The Russian texts themselves, and the English ones, for one line of each kind.
TEST(MessagesLanguage, RussianAndEnglishTexts) {
    if (!russian_locales() || !fs::exists(CATALOGUE)) {
        GTEST_SKIP() << "no Russian locale or no catalogue";
    }
    const Environment russian = environment_of(LANGUAGES[0]);
    const Environment english = environment_of(LANGUAGES[1]);
    EXPECT_EQ(run(TUTOR_COMMAND, {"--bogus"}, russian).err,
              "typing-tutor: неизвестный параметр: --bogus (typing-tutor --help)\n");
    EXPECT_EQ(run(TUTOR_COMMAND, {"--bogus"}, english).err,
              "typing-tutor: unknown option: --bogus (typing-tutor --help)\n");
    const std::string help = run(TUTOR_COMMAND, {"--help"}, russian).out;
    for (const char* part : {"Клавиши:", "Файлы:", "эта справка (или -h)", "[--journal ПУТЬ]"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
    }
    EXPECT_EQ(help.find("Keys:"), std::string::npos) << help;
    // The system's own texts follow the same language.
    EXPECT_EQ(run(TUTOR_COMMAND, {"progress", "--journal", "/"}, english).err,
              "typing-tutor progress: cannot read the journal /: Is a directory\n");
}

// The reports in the character set of an 8-bit locale, where UTF-8 would show
// as garbage: Russian in KOI8-R, each sign the set lacks as a look-alike of one
// character. The CSV, for spreadsheets, stays UTF-8; so does the report in a
// locale without the Russian letters (ASCII, where nobody chose one).
TEST(ReportCharacters, FollowTheLocalesEightBitCharacterSet) {
    const fs::path locales = TUTOR_TEST_LOCALES;
    if (!fs::exists(locales / "ru_RU.KOI8-R/LC_CTYPE")) {
        GTEST_SKIP() << "the build made no KOI8-R locale (no localedef or locales)";
    }
    const ScratchFolder scratch;
    const fs::path journal = scratch.path() / "journal";
    write_file(journal,
               "typing-tutor journal 2\n"
               "2\t2026-12-01T10:00:00+03:00\tinitial\talphabet=russian\texercise=1\tframes=19"
               "\tskipped=0\terrors=3\trestarted=0\tcryptograms=0\tseconds=118\n");
    const auto report = [&](const std::string& locale, const std::vector<std::string>& options) {
        std::vector<std::string> arguments = {"progress", "--journal", journal.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return run(TUTOR_COMMAND, arguments,
                   {{"LC_ALL", locale}, {"LOCPATH", locales.string()}, {"COLUMNS", "80"}})
            .out;
    };
    const std::string koi8 = report("ru_RU.KOI8-R", {});
    // "Журнал" and "упражнение 1 пройдено" in KOI8-R
    EXPECT_TRUE(koi8.starts_with("\xf6\xd5\xd2\xce\xc1\xcc: ")) << koi8;
    EXPECT_NE(
        koi8.find("\xd5\xd0\xd2\xc1\xd6\xce\xc5\xce\xc9\xc5 1 \xd0\xd2\xcf\xca\xc4\xc5\xce\xcf"),
        std::string::npos)
        << koi8;
    // The done mark (KOI8-R's square root sign) and the dash of an exercise not done.
    EXPECT_NE(koi8.find("     1  \x96           1  "), std::string::npos) << koi8;
    EXPECT_NE(koi8.find("     2  \x9e           0  - "), std::string::npos) << koi8;
    const std::string utf8 = report("ru_RU.UTF-8", {});
    EXPECT_TRUE(utf8.starts_with("Журнал: ")) << utf8;
    EXPECT_EQ(report("C", {}), utf8);
    EXPECT_EQ(report("ru_RU.KOI8-R", {"--csv"}), report("ru_RU.UTF-8", {"--csv"}));
}

}  // namespace
}  // namespace command_test
