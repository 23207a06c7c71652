// The page's script as the server serves it holds the palette and the keys of
// the C++ tables, every key it may send is one the server takes, and the tool
// that makes it refuses a template that names an unknown table or leaves one out.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/palette.h"
#include "vtscreen/vt_screen.h"
#include "web/assets.h"
#include "web/wire.h"

namespace web {
namespace {

// Compares the script served as /tutor.js with the C++ tables, feeds the keys of those tables to
// terminal_keys(), and runs the tool that fills the template. The script's text goes through
// js_value(), which cuts out one constant, and js_items(), which splits an array, before it is
// compared entry by entry. An asset that is not found gives an empty string, which the first test
// rejects before it reads any constant. The tool runs as a separate process and is judged by its
// status and the file it leaves.
std::string served_script() {
    const Asset* asset = find_asset("/tutor.js");
    return asset == nullptr ? std::string() : std::string(asset->bytes);
}

// The text between `const NAME = ` and the end of its statement.
std::string js_value(const std::string& script, const std::string& name) {
    const std::string start = "const " + name + " = ";
    const std::size_t at = script.find(start);
    // An absent constant still fails its test: the empty text gives no array items, and std::stol
    // throws on it.
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t from = at + start.size();
    // Only a semicolon at a line's end closes the statement. If there is none, the oversized count
    // is clipped and the rest of the script is returned.
    return script.substr(from, script.find(";\n", from) - from);
}

// The items of a JavaScript array literal of numbers or plain strings.
std::vector<std::string> js_items(std::string value) {
    std::vector<std::string> items;
    // The size is checked first, since front() and back() need a non-empty string.
    if (value.size() < 2 || value.front() != '[' || value.back() != ']') {
        return items;
    }
    value = value.substr(1, value.size() - 2);
    std::size_t at = 0;
    while (at < value.size()) {
        // Quotes are not considered, so no item may contain a comma.
        const std::size_t comma = value.find(',', at);
        std::string item = value.substr(at, comma - at);
        item.erase(0, item.find_first_not_of(" \n"));
        // For an item of blanks alone the first erase empties it, and here npos + 1 wraps to 0,
        // which is a valid position. The empty item is then skipped, so a comma before the closing
        // bracket adds nothing.
        item.erase(item.find_last_not_of(" \n") + 1);
        if (!item.empty()) {
            items.push_back(item);
        }
        // Without the test for npos, adding 1 would wrap to 0 and the loop would start over for
        // good.
        at = comma == std::string::npos ? value.size() : comma + 1;
    }
    return items;
}

std::string utf8(char32_t code_point) {
    std::string text;
    vtscreen::append_utf8(text, code_point);
    return text;
}

TEST(PageScript, HoldsThePaletteAndTheKeysOfTheServer) {
    const std::string script = served_script();
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(script.find("@PALETTE@"), std::string::npos);

    const std::vector<std::string> palette = js_items(js_value(script, "PALETTE"));
    // Equal sizes are a precondition of the loop, which indexes both tables.
    ASSERT_EQ(palette.size(), console::VGA_RGB.size());
    for (std::size_t pc = 0; pc < palette.size(); ++pc) {
        EXPECT_EQ(std::stol(palette[pc], nullptr, 16), console::VGA_RGB[pc]) << pc;
    }

    EXPECT_EQ(std::stol(js_value(script, "KEY_BASE"), nullptr, 16), static_cast<long>(KEY_BASE));
    const std::vector<std::string> names = js_items(js_value(script, "SPECIAL_KEYS"));
    ASSERT_EQ(names.size(), SPECIAL_KEYS.size());
    for (std::size_t index = 0; index < names.size(); ++index) {
        std::string quoted = "'";
        quoted += SPECIAL_KEYS[index].name;
        quoted += '\'';
        EXPECT_EQ(names[index], quoted) << index;
    }
    // The escapes are compared as source text: '\x0d' is four characters between quotes in the
    // script, not a carriage return.
    EXPECT_EQ(js_value(script, "CONTROL_KEYS"),
              "{ Enter: '\\x0d', Tab: '\\x09', Escape: '\\x1b', Backspace: '\\x7f' }");
    EXPECT_EQ(js_value(script, "CTRL_C"), "'\\x03'");
}

TEST(PageScript, EveryKeyThePageSendsIsOneTheServerTakes) {
    for (std::size_t index = 0; index < SPECIAL_KEYS.size(); ++index) {
        // A special key travels as its place in the table added to KEY_BASE: the first is U+E000,
        // the next U+E001. Reordering the table therefore changes what the page must send.
        const std::string sent = utf8(KEY_BASE + static_cast<char32_t>(index));
        EXPECT_EQ(terminal_keys(sent),
                  std::vector<std::string>{std::string(SPECIAL_KEYS[index].sequence)})
            << SPECIAL_KEYS[index].name;
        for (std::size_t other = 0; other < index; ++other) {
            EXPECT_NE(SPECIAL_KEYS[index].name, SPECIAL_KEYS[other].name);
            EXPECT_NE(SPECIAL_KEYS[index].sequence, SPECIAL_KEYS[other].sequence);
        }
    }
    // These keys travel as their own bytes and must come back unchanged, as one key.
    for (const PageKey& key : CONTROL_KEYS) {
        EXPECT_EQ(terminal_keys(key.sequence), std::vector<std::string>{std::string(key.sequence)})
            << key.name;
    }
    EXPECT_EQ(terminal_keys(std::string(1, CTRL_C)),
              std::vector<std::string>{std::string(1, CTRL_C)});
}

// Runs the tool on a template; its exit status and what it wrote.
struct ToolRun {
    // The value of std::system as it is, so only comparing it with zero is meaningful.
    int status = -1;
    std::string script;
};

ToolRun run_tool(const std::string& source) {
    const std::filesystem::path dir = testing::TempDir();
    const std::filesystem::path in = dir / "page_script_test.js.in";
    const std::filesystem::path out = dir / "page_script_test.js";
    // The runs share one output name; a file left from an earlier run would pass for the result of
    // a refused one.
    std::filesystem::remove(out);
    // The temporary stream closes at the end of this statement, so the template is on disk before
    // the tool starts.
    std::ofstream(in) << source;
    ToolRun run;
    const std::string command =
        std::string(PAGE_SCRIPT_TOOL) + " '" + in.string() + "' '" + out.string() + "' 2>/dev/null";
    run.status = std::system(command.c_str());
    // If the tool wrote no file, nothing is read and the script stays empty, as the refusal cases
    // expect.
    std::ifstream written(out);
    run.script.assign(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>());
    return run;
}

TEST(PageScriptTool, FillsEveryTableAndRefusesAnUnknownOrMissingOne) {
    // The first line holds @ signs that name no table and must come through untouched.
    const std::string all =
        "a@b.c @@ @x@\n@PALETTE@ @KEY_BASE@ @SPECIAL_KEYS@ @CONTROL_KEYS@ @CTRL_C@\n";
    const ToolRun filled = run_tool(all);
    EXPECT_EQ(filled.status, 0);
    // Sixteen characters are the 13 of the first line with its newline, then "[0x", the start of
    // the palette.
    EXPECT_EQ(filled.script.substr(0, 16), "a@b.c @@ @x@\n[0x");
    EXPECT_NE(filled.script.find(" 0xe000 ['ArrowUp', "), std::string::npos) << filled.script;
    EXPECT_EQ(filled.script.substr(filled.script.size() - 8), " '\\x03'\n");

    // The template is otherwise complete, so the misspelt name alone causes the refusal; the next
    // one lacks only @CTRL_C@.
    const ToolRun unknown = run_tool(all + "@PALLETTE@\n");
    EXPECT_NE(unknown.status, 0);
    EXPECT_TRUE(unknown.script.empty());
    const ToolRun missing = run_tool("@PALETTE@ @KEY_BASE@ @SPECIAL_KEYS@ @CONTROL_KEYS@\n");
    EXPECT_NE(missing.status, 0);
    EXPECT_TRUE(missing.script.empty());
}

}  // namespace
}  // namespace web
