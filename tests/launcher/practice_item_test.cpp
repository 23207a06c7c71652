// The four-item menu of a tutor that keeps a journal: the practice program third,
// the way out last, the panel as in the three-item menu.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "journal/writer.h"
#include "launcher/menu_screen.h"
#include "launcher_test_support.h"
#include "tests/support/scratch_folder.h"

namespace launcher {
namespace {

using testing::LauncherTest;

// Plays key scripts into the launcher and reads the screens kept at the key waits. Two tests put
// PRACTICE_MENU_ITEMS into the state before the run, because the state decides which menu is
// drawn; waits[0] is then the title and waits[1] the fresh menu. The last test needs no screen and
// checks how the environment chooses between three and four items.
std::string item_text(const FixedText<34>& text) {
    return console::to_utf8(text.view());
}

// The first cell of an item stands for its whole line; the result is 0 when no item is
// highlighted.
int highlighted_of_four(const console::Screen& screen) {
    int highlighted = 0;
    for (int item = 1; item <= 4; ++item) {
        // Items 1 to 4 are on rows 12, 14, 16 and 18, which fits them between the frame corners on
        // rows 11 and 19.
        const console::Cell& first = screen.cell(10 + 2 * item, 25);
        if (first.background == console::RED && first.colour == console::LIGHT_GREY) {
            highlighted = item;
        } else {
            EXPECT_EQ(first.background, console::CYAN) << item;
            EXPECT_EQ(first.colour, console::BLACK) << item;
        }
    }
    return highlighted;
}

TEST_F(LauncherTest, FourItemMenuShowsPracticeThirdAndEndsAtTheLastItem) {
    state.menu_items = PRACTICE_MENU_ITEMS;
    keys.type(" ");
    keys.press_extended(testing::DOWN_SCAN)
        .press_extended(testing::DOWN_SCAN)
        .press_extended(testing::DOWN_SCAN);
    keys.press_extended(testing::DOWN_SCAN);  // no further than the last item
    keys.press(console::key::ENTER);
    EXPECT_EQ(run_launcher(state), 0);
    const console::Screen& menu = waits.at(1);
    EXPECT_EQ(menu.text(12, 25, 34), item_text(MENU_ITEMS[0]));
    EXPECT_EQ(menu.text(14, 25, 34), item_text(MENU_ITEMS[1]));
    EXPECT_EQ(menu.text(16, 25, 34), item_text(PRACTICE_ITEM));
    EXPECT_EQ(menu.text(18, 25, 34), item_text(MENU_ITEMS[2]));
    // The frame stays where the three-item menu has it.
    EXPECT_EQ(menu.text(11, 22, 1), "╔");
    EXPECT_EQ(menu.text(19, 22, 1), "╚");
    EXPECT_EQ(highlighted_of_four(menu), 1);
    // The last wait comes before Enter is read, so it shows where the fourth press down left the
    // highlight.
    EXPECT_EQ(highlighted_of_four(waits.back()), 4);
    EXPECT_EQ(state.current_item, 4);
}

TEST_F(LauncherTest, PracticeItemStartsThePracticeProgramAndTheMenuComesBack) {
    namespace fs = std::filesystem;
    const test_support::InScratchFolder folder("launcher-practice");
    const fs::path& scratch = folder.path();
    {
        // The inner block closes the script before it is started: the text must be flushed, and
        // Linux refuses to execute a file still open for writing.
        std::ofstream program(scratch / "practice");
        program << "#!/bin/sh\necho \"$0\" >> '" << (scratch / "started").string() << "'\n";
    }
    fs::permissions(scratch / "practice", fs::perms::owner_all);
    state.menu_items = PRACTICE_MENU_ITEMS;
    keys.type(" ");
    keys.press_extended(testing::DOWN_SCAN)
        .press_extended(testing::DOWN_SCAN)
        .press(console::key::ENTER);
    run_until_script_ends();
    std::ifstream started(scratch / "started");
    std::string line;
    std::getline(started, line);
    // The script notes its own $0, so this shows a start by relative path and not through PATH.
    EXPECT_EQ(line, "./practice");
    EXPECT_EQ(keys.suspensions(), 1);
    EXPECT_EQ(highlighted_of_four(waits.back()), 3);
}

TEST(LauncherMenuItems, FourOnlyWhenTheEnvironmentNamesAJournal) {
    const char* saved = getenv(journal::JOURNAL_VARIABLE);
    // Copied before the first change, since unsetenv and setenv may invalidate what getenv
    // returned; afterwards the pointer only tells unset from empty.
    const std::string saved_value = saved != nullptr ? saved : "";
    unsetenv(journal::JOURNAL_VARIABLE);
    EXPECT_EQ(menu_items_from_environment(), 3);
    setenv(journal::JOURNAL_VARIABLE, "", 1);
    EXPECT_EQ(menu_items_from_environment(), 3);
    setenv(journal::JOURNAL_VARIABLE, "/tmp/journal", 1);
    EXPECT_EQ(menu_items_from_environment(), 4);
    if (saved != nullptr) {
        setenv(journal::JOURNAL_VARIABLE, saved_value.c_str(), 1);
    } else {
        unsetenv(journal::JOURNAL_VARIABLE);
    }
}

}  // namespace
}  // namespace launcher
