// The practice program's screens on the scripted backend: the keystroke check, the
// summary and the record it leaves, and a missing word list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/scripted.h"
#include "journal/reader.h"
#include "journal/writer.h"
#include "practice/driver.h"
#include "practice/letters.h"

namespace practice {
namespace {

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string{} : text.substr(first, last - first + 1);
}

struct Scratch {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("practice-test-" + std::to_string(getpid()));
    Scratch() { std::filesystem::create_directories(path); }
    ~Scratch() { std::filesystem::remove_all(path); }
};

TEST(PracticeProgram, WrongKeyRingsAndStaysShownUntilTheRightOneThenTheSummaryAndTheRecord) {
    const Scratch scratch;
    journal::Writer writer((scratch.path / "journal").string());
    PracticeState state;
    state.journal = &writer;
    state.data_folder = TUTOR_DATA_DIR "/";
    console::ScriptedBackend backend;
    int waits_in_line = 0;
    std::string model;
    std::string after_wrong;
    int after_wrong_colour = 0;
    std::string summary_title;
    std::string start_screen_target;
    backend.on_wait([&](const console::Screen& screen) {
        if (screen.cursor_row() != 14) {
            if (screen.text(3, 4, 12) == "ИТОГ ЗАНЯТИЯ") {
                summary_title = screen.text(3, 4, 12);
                backend.press(console::key::ESC);
            } else {
                start_screen_target = trimmed(screen.text(8, 4, 60));
                backend.press(console::key::SPACE);
            }
            return;
        }
        const int column = screen.cursor_column();
        const auto wanted = screen.cell(13, column).ch;
        ++waits_in_line;
        if (waits_in_line == 1) {
            model = trimmed(screen.text(13, 5, 72));
        }
        backend.set_milliseconds(backend.monotonic_milliseconds() + 300);
        if (waits_in_line == 2) {
            backend.press(wanted == 'x' ? 'y' : 'x');  // one wrong key
        } else if (waits_in_line == 3) {
            after_wrong = screen.text(14, column, 1);
            after_wrong_colour = screen.cell(14, column).colour;
            backend.press(wanted);
        } else if (waits_in_line == 8) {
            backend.press(console::key::ESC);
        } else {
            backend.press(wanted);
        }
    });
    {
        const console::BackendScope scope(backend);
        EXPECT_EQ(run_practice(state), 0);
    }
    EXPECT_EQ(start_screen_target, "НОРМА: 150 ЗН/МИН И НЕ МЕНЕЕ 97% ВЕРНЫХ НАЖАТИЙ");
    EXPECT_FALSE(model.empty());
    EXPECT_EQ(backend.bell_count(), 1);
    EXPECT_EQ(after_wrong, "x");
    EXPECT_EQ(after_wrong_colour, console::LIGHT_RED);
    EXPECT_EQ(summary_title, "ИТОГ ЗАНЯТИЯ");

    const journal::JournalContents contents = journal::read_journal(writer.path());
    ASSERT_EQ(contents.records.size(), 1U);
    const auto* session = std::get_if<journal::PracticeSession>(&contents.records[0].entry);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->alphabet, journal::Alphabet::russian);
    EXPECT_EQ(session->characters, 6);  // seven keys right, the ESC not counted
    EXPECT_EQ(session->errors, 1);
    ASSERT_FALSE(contents.records[0].keys.keys.empty());
    int typed = 0;
    int errors = 0;
    for (const journal::KeyStat& key : contents.records[0].keys.keys) {
        typed += key.typed;
        errors += key.errors;
    }
    EXPECT_EQ(typed, 7);  // every press of a wanted key, the refused one too
    EXPECT_EQ(errors, 1);
}

// The initial course's furniture: the yellow double frame, the header box with
// "ПРАКТИКА" in light magenta, and the prompt blinking light red on its cyan blocks.
void expect_furniture(const console::Screen& screen, int prompt_row) {
    EXPECT_EQ(screen.text(1, 1, 3) + screen.text(1, 78, 2), "╔═══╗");
    EXPECT_EQ(screen.text(25, 1, 2) + screen.text(25, 78, 2), "╚══╝");
    for (int row = 2; row <= 24; ++row) {
        EXPECT_EQ(screen.text(row, 1, 1) + screen.text(row, 79, 1), "║║") << "row " << row;
    }
    for (const auto& [row, column] : {std::pair{1, 1}, {1, 79}, {13, 1}, {13, 79}, {25, 40}}) {
        EXPECT_EQ(screen.cell(row, column).colour, console::YELLOW) << row << "," << column;
    }
    EXPECT_EQ(screen.text(5, 62, 17), "╚════════════════");
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(screen.text(row, 62, 1), "║") << "row " << row;
        EXPECT_EQ(screen.cell(row, 62).colour, console::YELLOW) << "row " << row;
    }
    EXPECT_EQ(screen.text(3, 66, 8), "ПРАКТИКА");
    EXPECT_EQ(screen.cell(3, 66).colour, console::LIGHT_MAGENTA);
    EXPECT_EQ(screen.text(prompt_row, 32, 17), "НАЖМИТЕ ПРОБЕЛ███");
    EXPECT_EQ(screen.cell(prompt_row, 32).colour, console::LIGHT_RED + console::BLINK);
    EXPECT_EQ(screen.cell(prompt_row, 48).colour, console::CYAN);
}

TEST(PracticeProgram, TheStartScreenAndTheSummaryWearTheInitialCoursesFurniture) {
    PracticeState state;
    state.data_folder = TUTOR_DATA_DIR "/";
    console::ScriptedBackend backend;
    std::vector<std::pair<console::Screen, int>> shown;  // each screen and its prompt's row
    backend.on_wait([&](const console::Screen& screen) {
        if (screen.cursor_row() == 14) {
            // The first key of the line, then ESC: the summary of one key typed.
            backend.press(shown.size() == 1 ? screen.cell(13, screen.cursor_column()).ch
                                            : console::key::ESC);
            shown.emplace_back(screen, 0);
            return;
        }
        const bool summary = screen.text(3, 4, 12) == "ИТОГ ЗАНЯТИЯ";
        shown.emplace_back(screen, summary ? 21 : 13);
        backend.press(summary ? console::key::ESC : console::key::SPACE);
    });
    {
        const console::BackendScope scope(backend);
        EXPECT_EQ(run_practice(state), 0);
    }
    int prompts = 0;
    for (const auto& [screen, prompt_row] : shown) {
        if (prompt_row != 0) {
            expect_furniture(screen, prompt_row);
            ++prompts;
        }
    }
    ASSERT_EQ(shown.size(), 4U);  // the start, two keys of the line, the summary
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(shown.back().second, 21);
}

// The bracket key is the hard sign in Russian lines, as in the courses, and
// itself in Latin ones: a wrong bracket shows as the key that was pressed.
TEST(PracticeProgram, TheBracketKeyIsTheHardSignOnlyInRussianLines) {
    struct Row {
        journal::Alphabet alphabet;
        const char* shown;
    };
    for (const Row& row :
         {Row{journal::Alphabet::latin, "]"}, Row{journal::Alphabet::russian, "ъ"}}) {
        PracticeState state;
        state.data_folder = TUTOR_DATA_DIR "/";
        state.records.push_back(
            {{}, journal::InitialExercise{row.alphabet, 1, 10, 0, 0, 0, 0, 60}, {}});
        console::ScriptedBackend backend;
        bool pressed = false;
        std::string shown;
        backend.on_wait([&](const console::Screen& screen) {
            if (screen.cursor_row() != 14) {
                backend.press(pressed ? console::key::ESC : console::key::SPACE);
            } else if (!pressed) {
                pressed = true;
                backend.press(']');
            } else {
                shown = screen.text(14, screen.cursor_column(), 1);
                backend.press(console::key::ESC);
            }
        });
        {
            const console::BackendScope scope(backend);
            EXPECT_EQ(run_practice(state), 0);
        }
        EXPECT_EQ(shown, row.shown);
    }
}

// The session's time runs from its first keystroke to its last: a pause before
// ESC changes neither the speed the summary shows nor the record.
TEST(PracticeProgram, APauseBeforeEscIsNotTypingTime) {
    PracticeState state;
    state.data_folder = TUTOR_DATA_DIR "/";
    console::ScriptedBackend backend;
    int keys = 0;
    std::string summary_figures;
    backend.on_wait([&](const console::Screen& screen) {
        if (screen.text(3, 4, 12) == "ИТОГ ЗАНЯТИЯ") {
            summary_figures = trimmed(screen.text(18, 2, 77));
            backend.press(console::key::ESC);
        } else if (screen.cursor_row() != 14) {
            backend.press(console::key::SPACE);
        } else if (keys++ < 5) {
            backend.set_milliseconds(backend.monotonic_milliseconds() + 1000);
            backend.press(screen.cell(13, screen.cursor_column()).ch);
        } else {
            backend.set_milliseconds(backend.monotonic_milliseconds() + 100'000);
            backend.press(console::key::ESC);
        }
    });
    {
        const console::BackendScope scope(backend);
        EXPECT_EQ(run_practice(state), 0);
    }
    // Five keys, the first at the start of the time, a second apart: 4 s.
    EXPECT_NE(summary_figures.find("СКОРОСТЬ   75 ЗН/МИН"), std::string::npos) << summary_figures;
    ASSERT_EQ(state.records.size(), 1U);
    const auto* session = std::get_if<journal::PracticeSession>(&state.records[0].entry);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->characters, 5);
    EXPECT_EQ(session->seconds, 4);
    EXPECT_EQ(session->speed, 75);
}

TEST(PracticeProgram, WithoutAJournalNothingIsWrittenAndLeavingAtOnceRecordsNothing) {
    PracticeState state;
    state.data_folder = TUTOR_DATA_DIR "/";
    console::ScriptedBackend backend;
    // Space at the focus, ESC at the first line (nothing typed: back to the focus), ESC.
    backend.press(console::key::SPACE).press(console::key::ESC).press(console::key::ESC);
    const console::BackendScope scope(backend);
    EXPECT_EQ(run_practice(state), 0);
    EXPECT_TRUE(state.records.empty());
    EXPECT_EQ(backend.keys_left(), 0U);
}

TEST(PracticeProgram, AWordListOfWhichNoLineCanBeMadeEndsTheSessionAtOnce) {
    const Scratch scratch;
    {
        std::ofstream list(scratch.path / "words1.ud", std::ios::binary);
        list << to_cp866("щщ\nъъ\n");  // nothing of the home row, nor a model for it
    }
    PracticeState state;
    state.data_folder = scratch.path.string() + "/";
    console::ScriptedBackend backend;
    // Space at the focus: no line, back to the focus; ESC.
    backend.press(console::key::SPACE).press(console::key::ESC);
    const console::BackendScope scope(backend);
    EXPECT_EQ(run_practice(state), 0);
    EXPECT_TRUE(state.records.empty());
    EXPECT_EQ(backend.keys_left(), 0U);
}

TEST(PracticeProgram, MissingWordListIsSaidAndEndsWithStatusOne) {
    PracticeState state;
    state.data_folder = "/nonexistent/";
    console::ScriptedBackend backend;
    std::string message;
    backend.on_wait(
        [&](const console::Screen& screen) { message = trimmed(screen.text(12, 2, 77)); });
    backend.press(console::key::SPACE);
    const console::BackendScope scope(backend);
    EXPECT_EQ(run_practice(state), 1);
    EXPECT_EQ(message, "НЕ НАЙДЕН СПИСОК СЛОВ words1.ud");
}

}  // namespace
}  // namespace practice
