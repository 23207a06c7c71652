// --help and --version: the usage in Russian and English, with the keys, the
// folders of this installation and the learner's journal; the version is the project's, set by the
// build.
#include <algorithm>
#include <iostream>
#include <string>

#include "command/command_line.h"
#include "journal/writer.h"

namespace tutor_command {

namespace {

constexpr const char* VERSION = TUTOR_VERSION;

// One language's texts of the help.
struct HelpTexts {
    std::string_view about;
    std::string_view usage_heading;
    std::string_view bare_command;
    std::string_view keys_heading;
    std::string_view keys[6][2];
    std::string_view window;
    std::string_view files_heading;
    std::string_view programs;
    std::string_view data;
    std::string_view programs_and_data;
    std::string_view links;
    std::string_view journal;
};

constexpr HelpTexts RUSSIAN = {
    "typing-tutor — клавиатурный тренажёр для текстового терминала: печать вслепую\n"
    "десятью пальцами. Два курса: начальное освоение клавиатуры (русские или\n"
    "латинские буквы) и совершенствование техники печати с проверкой скорости.\n",
    "Запуск:",
    "титульный экран и меню курсов",
    "Клавиши:",
    {{"стрелки вверх и вниз", "выбор пункта меню"},
     {"Enter или пробел", "выбрать; дальше с титульного экрана"},
     {"клавиши строки", "печатать; ошибка отмечается звонком"},
     {"TAB", "следующий кадр"},
     {"ESC", "назад в меню курса"},
     {"Ctrl+C", "выйти (из курса: в меню курсов)"}},
    "Окно терминала нужно не меньше 80x25.",
    "Файлы:",
    "программы launcher, ud6, velta8 и practice",
    "уроки, упражнения и тексты проверки скорости",
    "программы и файлы уроков, упражнений и текстов",
    "ссылки на них на время работы",
    "журнал занятий (typing-tutor progress)",
};

constexpr HelpTexts ENGLISH = {
    "typing-tutor is a touch-typing tutor for the text terminal: typing with all ten\n"
    "fingers without looking at the keys. Two courses: the initial course (Russian or\n"
    "Latin letters) and the technique course, with speed tests.\n",
    "Usage:",
    "the title screen and course menu",
    "Keys:",
    {{"Up and Down arrows", "move the highlight in a menu"},
     {"Enter or Space", "choose; on from the title screen"},
     {"the keys of the line", "type; a wrong key rings the bell"},
     {"TAB", "skip to the next frame"},
     {"ESC", "back to the course's menu"},
     {"Ctrl+C", "leave (from a course: back to the course menu)"}},
    "The terminal window must be at least 80x25.",
    "Files:",
    "the programs launcher, ud6, velta8, practice",
    "lessons, exercises and speed-test texts",
    "the programs and the lesson, exercise and speed-test files",
    "links to them while the tutor runs",
    "the learner's journal (typing-tutor progress)",
};

// Characters, not bytes, of UTF-8 text: what the padding to a column counts.
std::size_t shown_width(std::string_view text) {
    return static_cast<std::size_t>(std::ranges::count_if(
        text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Every line of the help fits 80 columns: a description that would not fit
// beside its usage goes on the next line, in the descriptions' column.
void print_line(std::ostream& out, std::string_view left, std::string_view right) {
    constexpr std::size_t COLUMN = 34;
    constexpr std::size_t LINE_WIDTH = 80;
    const std::size_t width = 2 + shown_width(left);
    const std::size_t gap = width + 2 > COLUMN ? 2 : COLUMN - width;
    if (width + gap + shown_width(right) > LINE_WIDTH) {
        out << "  " << left << '\n' << std::string(COLUMN, ' ') << right << '\n';
        return;
    }
    out << "  " << left << std::string(gap, ' ') << right << '\n';
}

void print_help_in(std::ostream& out, const HelpTexts& texts, const Context& context) {
    const bool russian = &texts == &RUSSIAN;
    out << texts.about << '\n' << texts.usage_heading << '\n';
    print_line(out, "typing-tutor", texts.bare_command);
    for (const CommandRow& row : command_rows()) {
        std::string usage = "typing-tutor " + std::string(row.name);
        if (!row.arguments.empty()) {
            usage.append(" ").append(row.arguments);
        }
        print_line(out, usage, russian ? row.help_ru : row.help_en);
    }
    out << '\n' << texts.keys_heading << '\n';
    for (const auto& [key, does] : texts.keys) {
        print_line(out, key, does);
    }
    out << texts.window << "\n\n" << texts.files_heading << '\n';
    if (!context.installation) {
        print_line(out, "<prefix>/" + tutor_install::installed_programs_dir().string() + "/",
                   texts.programs);
        print_line(out, "<prefix>/" + tutor_install::installed_data_dir().string() + "/",
                   texts.data);
    } else if (context.installation->programs == context.installation->data) {
        print_line(out, context.installation->programs.string() + "/", texts.programs_and_data);
    } else {
        print_line(out, context.installation->programs.string() + "/", texts.programs);
        print_line(out, context.installation->data.string() + "/", texts.data);
        print_line(out,
                   (tutor_install::run_directory_parent() / "typing-tutor-PID-XXXXXX/").string(),
                   texts.links);
    }
    const std::string journal = journal::default_journal_path();
    print_line(out, journal.empty() ? "$XDG_STATE_HOME/typing-tutor/journal" : journal,
               texts.journal);
}

}  // namespace

int print_help(Context& context, Arguments rest) {
    if (const int refused = refuse_arguments("--help", rest); refused != EXIT_OK) {
        return refused;
    }
    print_help_in(std::cout, RUSSIAN, context);
    std::cout << '\n';
    print_help_in(std::cout, ENGLISH, context);
    return EXIT_OK;
}

int print_version(Context& /*context*/, Arguments rest) {
    if (const int refused = refuse_arguments("--version", rest); refused != EXIT_OK) {
        return refused;
    }
    std::cout << "typing-tutor " << VERSION << '\n';
    return EXIT_OK;
}

}  // namespace tutor_command
