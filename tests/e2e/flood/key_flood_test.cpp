// A hundred thousand random keystrokes into each program's logic: random bytes,
// Cyrillic letters, extended keys, ESC, TAB, Space and Enter at every state,
// bursts typed ahead, the clock jumping. Nothing may throw, crash or trip a
// sanitizer, the heap must not grow from one return to the menu to the next,
// and afterwards the program must still find its way back to its menu.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"
#include "initial_course/driver.h"
#include "launcher/launcher.h"
#include "technique_course/driver.h"
#include "tests/e2e/screen_texts.h"
#include "tests/e2e/working_directory.h"
#include "tests/support/utf8.h"

extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace e2e {
namespace {

constexpr int FLOOD_KEYS = 100'000;
constexpr int MOST_KEYS_HOME = 60;
// Room for what the first visits of screens allocate once (file buffers).
constexpr std::size_t HEAP_SLACK_BYTES = 16 * 1024;

std::size_t heap_in_use() {
    if (__sanitizer_get_current_allocated_bytes != nullptr) {
        return __sanitizer_get_current_allocated_bytes();
    }
    return mallinfo2().uordblks;
}

bool shows(const console::Screen& screen, int row, int column, std::string_view utf8) {
    const int cells = test_support::glyph_count(utf8);
    return screen.text(row, column, cells) == utf8;
}

bool shows_anywhere(const console::Screen& screen, std::string_view utf8) {
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        if (screen.row_text(row).find(utf8) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// What a program needs for the flood: how to tell its menu, and the key that
// leads a step nearer to it from a given screen.
struct Program {
    const char* name;
    int (*run)();
    std::string directory;
    std::function<bool(const console::Screen&)> at_menu;
    std::function<void(console::ScriptedBackend&, const console::Screen&)> key_home;
    // Screens deep inside the program that the flood must reach, to be worth its keys.
    std::vector<std::string_view> deep_screens;
    // The key that is right at a typing line on this screen, if it is one.
    std::function<std::optional<std::uint8_t>(const console::Screen&)> right_key;
};

std::optional<std::uint8_t> no_typing_line(const console::Screen&) {
    return std::nullopt;
}

// On a frame screen the cursor stands on row 14 under the model character.
std::optional<std::uint8_t> right_key_ud6(const console::Screen& screen) {
    if (!shows(screen, 24, 2, texts::UD6_RESERVE_LABEL) || screen.cursor_row() != 14) {
        return std::nullopt;
    }
    const std::uint8_t model = screen.cell(13, screen.cursor_column()).ch;
    return model == 'p' ? std::uint8_t{224} : model;  // the Russian er key
}

// Under the sample line (row 12) while an exercise line is typed; in the typing
// window seven rows under the text window during the speed test.
std::optional<std::uint8_t> right_key_velta8(const console::Screen& screen) {
    if (screen.cursor_row() == 14) {
        return screen.cell(12, screen.cursor_column()).ch;
    }
    if (screen.cursor_row() >= 15 && screen.cursor_row() <= 19) {
        return screen.cell(screen.cursor_row() - 7, screen.cursor_column()).ch;
    }
    return std::nullopt;
}

void press_home_ud6(console::ScriptedBackend& keys, const console::Screen& screen) {
    if (shows(screen, 12, 31, texts::UD6_LATIN_LETTERS)) {
        keys.press(13);  // the alphabet screen: any choice
    } else if (shows_anywhere(screen, texts::PRESS_SPACE) ||
               shows_anywhere(screen, texts::UD6_FORGOTTEN_BLANK)) {
        keys.press(' ');
    } else {
        keys.press(27);
    }
}

void press_home_velta8(console::ScriptedBackend& keys, const console::Screen& screen) {
    if (shows(screen, 20, 13, texts::VELTA8_EXERCISE_EXIT)) {
        // The exercise menu: up to its exit item, then choose it.
        if (screen.cell(20, 13).background == 5) {
            keys.press(13);
        } else {
            keys.press_extended(72);
        }
    } else if (shows_anywhere(screen, texts::PRESS_SPACE)) {
        keys.press(' ');
    } else {
        keys.press(27);
    }
}

Program launcher_program() {
    // Where no course program is: its course items come straight back.
    char here[4096] = {};
    return {
        "launcher",
        launcher::run_launcher,
        getcwd(here, sizeof here) != nullptr ? here : ".",
        [](const console::Screen& screen) { return shows(screen, 17, 25, texts::LAUNCHER_EXIT); },
        [](console::ScriptedBackend& keys, const console::Screen&) { keys.press(' '); },
        {texts::LAUNCHER_FIRST_COURSE},
        no_typing_line};
}

Program ud6_program() {
    return {
        "ud6",
        ud6::run_ud6,
        E2E_RUN_DIR,
        [](const console::Screen& screen) { return shows(screen, 2, 22, texts::UD6_MENU_TITLE); },
        press_home_ud6,
        {texts::UD6_RESERVE_LABEL, texts::UD6_FOURTH_ERROR, texts::UD6_FORGOTTEN_BLANK},
        right_key_ud6};
}

int fresh_velta8() {
    return velta8::run_velta8();
}

Program velta8_program() {
    return {
        "velta8",
        fresh_velta8,
        E2E_RUN_DIR,
        [](const console::Screen& screen) {
            return shows(screen, 10, 28, texts::VELTA8_EXERCISES);
        },
        press_home_velta8,
        {texts::VELTA8_SPEED_TITLE, texts::VELTA8_ERROR_RESULT.substr(0, 19), texts::PRESS_SPACE},
        right_key_velta8};
}

// The Cyrillic letters and signs the drills use, as code page 866 bytes, so
// that some random keys are right ones.
const std::string& likely_keys() {
    static const std::string bytes = console::to_cp866(
        "оловавджд фыфпрпкекнгнмимтьтцуцшщшчсчбюбйяйзхзэъэ,.;:!-?67452389 jkfdasl;");
    return bytes;
}

// The flood comes in phases: wild ones, where ESC and TAB keep the program near
// its menu, and calm ones with more right keys, which take it deep into its
// exercises, to the end of frames, exercises and speed tests.
struct Phase {
    int esc_percent_tenths = 0;
    int tab_percent_tenths = 0;
    int right_key_percent = 0;
};

constexpr Phase PHASES[] = {
    {120, 80, 0},
    {5, 20, 40},
    {0, 10, 75},
};
constexpr int PHASE_KEYS = 2000;

void press_random_key(console::ScriptedBackend& keys, std::mt19937& random, const Phase& phase,
                      std::optional<std::uint8_t> right_key) {
    const auto percent = [&] { return std::uniform_int_distribution<int>(0, 99)(random); };
    const auto byte = [&] {
        return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
    };
    const int tenths = std::uniform_int_distribution<int>(0, 999)(random);
    if (tenths < phase.esc_percent_tenths) {
        keys.press(27);
        return;
    }
    if (tenths < phase.esc_percent_tenths + phase.tab_percent_tenths) {
        keys.press(9);
        return;
    }
    if (right_key && percent() < phase.right_key_percent) {
        keys.press(*right_key);
        return;
    }
    const int kind = percent();
    if (kind < 15) {
        keys.press(' ');
    } else if (kind < 23) {
        keys.press(13);
    } else if (kind < 31) {
        keys.press_extended(kind % 2 == 0 ? 72 : 80);
    } else if (kind < 35) {
        keys.press_extended(byte());
    } else if (kind < 55) {
        keys.press(byte());
    } else if (kind < 96) {
        const std::string& likely = likely_keys();
        keys.press(static_cast<std::uint8_t>(
            likely[std::uniform_int_distribution<std::size_t>(0, likely.size() - 1)(random)]));
    } else if (kind < 98) {
        // A burst already waiting when the program next looks.
        std::string burst;
        const int length = std::uniform_int_distribution<int>(1, 40)(random);
        for (int i = 0; i < length; ++i) {
            burst += likely_keys()[static_cast<std::size_t>(i) % likely_keys().size()];
        }
        keys.type_ahead(console::to_utf8(burst));
    } else {
        keys.advance_clock(std::uniform_int_distribution<int>(0, 100)(random));
    }
}

struct FloodResult {
    int runs = 0;  // times the program ended and was started again
    int menu_visits = 0;
    std::size_t heap_at_first_menus = 0;  // the most, over the first menus
    std::size_t heap_at_last_menus = 0;   // the most, over the last menus
    std::vector<int> deep_visits;         // key waits at each of the program's deep screens
    bool home = false;                    // the menu was reached after the flood
    std::string failure;
};

FloodResult flood(const Program& program, unsigned seed) {
    const WorkingDirectory here(program.directory);
    std::mt19937 random(seed);
    FloodResult result;
    int keys_pressed = 0;
    int keys_home = 0;
    result.deep_visits.assign(program.deep_screens.size(), 0);
    while (!result.home && result.failure.empty()) {
        console::ScriptedBackend keys;
        keys.on_wait([&](const console::Screen& screen) {
            if (keys.keys_left() > 0) {
                return;
            }
            // Sampled: reading the whole screen as text at every wait costs more
            // than the program's step.
            if (keys_pressed % 8 == 0) {
                std::string shown;
                for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
                    shown += screen.row_text(row);
                }
                for (std::size_t i = 0; i < program.deep_screens.size(); ++i) {
                    result.deep_visits[i] +=
                        shown.find(program.deep_screens[i]) != std::string::npos;
                }
            }
            if (program.at_menu(screen)) {
                ++result.menu_visits;
                const std::size_t heap = heap_in_use();
                if (keys_pressed < FLOOD_KEYS / 10) {
                    result.heap_at_first_menus = std::max(result.heap_at_first_menus, heap);
                } else if (keys_pressed > FLOOD_KEYS - FLOOD_KEYS / 10) {
                    result.heap_at_last_menus = std::max(result.heap_at_last_menus, heap);
                }
            }
            if (keys_pressed < FLOOD_KEYS) {
                const Phase& phase =
                    PHASES[static_cast<std::size_t>(keys_pressed / PHASE_KEYS) % std::size(PHASES)];
                press_random_key(keys, random, phase, program.right_key(screen));
                ++keys_pressed;
            } else if (program.at_menu(screen)) {
                result.home = true;  // no key: the run ends here
            } else if (keys_home++ < MOST_KEYS_HOME) {
                program.key_home(keys, screen);
            }
        });
        const console::BackendScope scope(keys);
        try {
            program.run();
            ++result.runs;
        } catch (const console::InputEnded&) {
            if (!result.home) {
                result.failure = "no way back to the menu after the flood:\n";
                for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
                    result.failure += console::screen().row_text(row) + "\n";
                }
            }
        } catch (const std::exception& error) {
            result.failure = std::string("the program threw: ") + error.what();
        }
    }
    return result;
}

struct ProgramMaker {
    const char* name;
    Program (*make)();
};

void PrintTo(const ProgramMaker& maker, std::ostream* out) {
    *out << maker.name;
}

class KeyFlood : public testing::TestWithParam<ProgramMaker> {};

TEST_P(KeyFlood, LeavesTheProgramAnsweringWithoutGrowingTheHeap) {
    const Program program = GetParam().make();
    // A fixed seed for each program, so that a failure can be run again.
    const unsigned seed = 1 + static_cast<unsigned>(std::string_view(program.name).size());
    const FloodResult result = flood(program, seed);
    ASSERT_EQ(result.failure, "") << program.name << " seed " << seed;
    EXPECT_TRUE(result.home) << program.name << " seed " << seed;
    EXPECT_GT(result.menu_visits, 100) << program.name << " seed " << seed;
    for (std::size_t i = 0; i < program.deep_screens.size(); ++i) {
        EXPECT_GT(result.deep_visits[i], 5)
            << program.name << " seed " << seed << ": " << program.deep_screens[i];
    }
    ASSERT_GT(result.heap_at_first_menus, 0u) << "no menu early in the flood";
    ASSERT_GT(result.heap_at_last_menus, 0u) << "no menu late in the flood";
    EXPECT_LE(result.heap_at_last_menus, result.heap_at_first_menus + HEAP_SLACK_BYTES)
        << program.name << " seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(Programs, KeyFlood,
                         testing::Values(ProgramMaker{"launcher", launcher_program},
                                         ProgramMaker{"ud6", ud6_program},
                                         ProgramMaker{"velta8", velta8_program}),
                         [](const testing::TestParamInfo<ProgramMaker>& info) {
                             return std::string(info.param.name);
                         });

// The return to the menu with ESC, from an exercise, thousands of times in one
// run: the heap stays as it was after the first few.
TEST(EscReturns, InitialCourseHeapDoesNotGrow) {
    const WorkingDirectory here(E2E_RUN_DIR);
    console::ScriptedBackend keys;
    std::vector<std::size_t> heap_at_menu;
    int returns = 0;
    keys.on_wait([&](const console::Screen& screen) {
        if (keys.keys_left() > 0 || returns >= 2000) {
            return;
        }
        if (shows(screen, 2, 22, texts::UD6_MENU_TITLE)) {
            heap_at_menu.push_back(heap_in_use());
            ++returns;
            // Exercise 2 (or whichever the highlight is on), its instructions,
            // a frame with a right key, a wrong one, then ESC.
            if (returns == 1) {
                keys.press_extended(80);  // the highlight stays on exercise 2 from here on
            }
            keys.press(13).press(' ').type("рж").press(27);
        } else {
            keys.press(returns == 0 ? 13 : 27).press(' ');
        }
    });
    heap_at_menu.reserve(2100);
    const console::BackendScope scope(keys);
    EXPECT_THROW(ud6::run_ud6(), console::InputEnded);
    ASSERT_GE(heap_at_menu.size(), 2000u);
    EXPECT_LE(heap_at_menu.back(), heap_at_menu[10] + HEAP_SLACK_BYTES);
}

TEST(EscReturns, TechniqueCourseHeapDoesNotGrow) {
    const WorkingDirectory here(E2E_RUN_DIR);
    console::ScriptedBackend keys;
    std::vector<std::size_t> heap_at_menu;
    heap_at_menu.reserve(2100);
    keys.on_wait([&](const console::Screen& screen) {
        if (keys.keys_left() > 0 || heap_at_menu.size() >= 2000) {
            return;
        }
        if (shows(screen, 10, 28, texts::VELTA8_EXERCISES)) {
            heap_at_menu.push_back(heap_in_use());
            // An exercise left with ESC, back from the exercise menu's exit (up
            // from item 1), then a speed test left with ESC.
            keys.press(13).press(13).type("аб").press(27);
            keys.press_extended(72).press(13);
            keys.press_extended(80).press(13).press(' ').type("в").press(27);
            keys.press_extended(72);
        }
    });
    const console::BackendScope scope(keys);
    EXPECT_THROW(velta8::run_velta8(), console::InputEnded);
    ASSERT_GE(heap_at_menu.size(), 2000u);
    EXPECT_LE(heap_at_menu.back(), heap_at_menu[10] + HEAP_SLACK_BYTES);
}

}  // namespace
}  // namespace e2e
