// The table of options and subcommands, and the loop that carries them out.
#include "command/command_line.h"

#include <algorithm>
#include <iostream>

#include "command/journal_options.h"

namespace tutor_command {

namespace {

constexpr CommandRow ROWS[] = {
    {"--help", "", "эта справка", "this help", print_help},
    {"--version", "", "версия программы", "the version", print_version},
    {"progress", "[--keys] [--csv] [--journal PATH]", "успехи по журналу занятий",
     "the learner's progress from the journal", show_progress},
    {"practice", "[--journal PATH] [--target-cpm N] [--sheet [--lines N]]",
     "практика по слабым клавишам", "practice on the weak keys", start_practice},
    {"web", "[--listen ADDRESS:PORT] [--help]", "тренажёр в окне браузера (сервер)",
     "the tutor in web browsers (a server)", serve_web},
    {"--no-journal", "", "не вести журнал занятий", "keep no journal", nullptr, keep_no_journal},
};

const CommandRow* find_row(std::string_view name) {
    const auto row = std::ranges::find(ROWS, name, &CommandRow::name);
    return row == std::end(ROWS) ? nullptr : row;
}

}  // namespace

std::span<const CommandRow> command_rows() {
    return ROWS;
}

int usage_error(std::string_view what_ru, std::string_view what_en, std::string_view argument) {
    std::cerr << "typing-tutor: " << what_ru << " / " << what_en << ": " << argument
              << " (typing-tutor --help)\n";
    return EXIT_USAGE;
}

int refuse_arguments(std::string_view name, Arguments rest) {
    if (rest.empty()) {
        return EXIT_OK;
    }
    return usage_error(std::string(name) + ": лишний аргумент", "unexpected argument",
                       rest.front());
}

int run_command_line(Context& context, Arguments arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const CommandRow* row = find_row(arguments[i]);
        if (row == nullptr) {
            const bool option = arguments[i].starts_with('-');
            return usage_error(option ? "неизвестный параметр" : "неизвестная команда",
                               option ? "unknown option" : "unknown command", arguments[i]);
        }
        if (row->action != nullptr) {
            return row->action(context, arguments.subspan(i + 1));
        }
        row->setting(context);
    }
    return start_launcher(context);
}

}  // namespace tutor_command
