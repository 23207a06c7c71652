// The manual page's list of record kinds and fields says what the table of kinds
// writes: the same kinds, each with the same fields in the same order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "journal/record_fields.h"

namespace journal_test {
namespace {

using namespace journal;

using KindFields = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The first word after a font macro (".B name", ".BR name " (...),"), without the
// punctuation that follows it in the sentence.
std::string macro_word(const std::string& line) {
    std::string word = line.substr(line.find(' ') + 1);
    word = word.substr(0, word.find(' '));
    while (!word.empty() && (word.back() == ',' || word.back() == '.')) {
        word.pop_back();
    }
    return word;
}

// The list between "in this order:" and the paragraph after it: each ".TP" starts
// a kind named by the ".B" line under it, and every ".B" or ".BR" line after that
// names one of its fields.
KindFields manual_field_list(std::istream& manual) {
    KindFields kinds;
    std::string line;
    while (std::getline(manual, line) && !line.ends_with("in this order:")) {
    }
    bool kind_next = false;
    while (std::getline(manual, line) && line != ".PP") {
        if (line == ".TP") {
            kind_next = true;
        } else if (line.starts_with(".B ") || line.starts_with(".BR ")) {
            if (kind_next) {
                kinds.emplace_back(macro_word(line), std::vector<std::string>{});
                kind_next = false;
            } else if (!kinds.empty()) {
                kinds.back().second.push_back(macro_word(line));
            }
        }
    }
    return kinds;
}

// The table's kinds and fields; a field in two rows for different entries (the
// exercise of a left initial or technique exercise) is named once.
KindFields table_field_list() {
    KindFields kinds;
    for (const KindRow& kind : record_kinds()) {
        std::vector<std::string> names;
        for (const FieldRow& field : kind.fields) {
            if (names.empty() || names.back() != field.name) {
                names.emplace_back(field.name);
            }
        }
        kinds.emplace_back(kind.name, std::move(names));
    }
    return kinds;
}

TEST(RecordFields, TheManualListsEveryKindAndFieldOfTheTableInItsOrder) {
    std::ifstream manual(TUTOR_MANUAL_PAGE);
    ASSERT_TRUE(manual) << TUTOR_MANUAL_PAGE;
    EXPECT_EQ(manual_field_list(manual), table_field_list());
}

// The parser itself: a manual that leaves a field out, or lists one in the wrong
// place, does not match.
TEST(RecordFields, AManualMissingOrMisplacingAFieldDoesNotMatch) {
    std::istringstream manual(
        "the kind's fields in this order:\n.TP\n.B speed\n.BR text \" (20 to 25),\"\n"
        ".BR characters ,\nsome words\n.B seconds\n.PP\nAfter\n.TP\n.B late\n");
    const KindFields expected = {{"speed", {"text", "characters", "seconds"}}};
    EXPECT_EQ(manual_field_list(manual), expected);
    EXPECT_NE(expected, (KindFields{{"speed", {"characters", "text", "seconds"}}}));
}

// Each kind's entry is the alternative of Entry its row stands for, and every
// entry's line names the kind of its row.
TEST(RecordFields, EachRowMakesItsOwnAlternative) {
    const auto kinds = record_kinds();
    ASSERT_EQ(kinds.size(), std::variant_size_v<Entry>);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const Entry entry = kinds[i].make();
        EXPECT_EQ(entry.index(), i) << kinds[i].name;
        EXPECT_EQ(kind_name(entry), kinds[i].name);
    }
}

}  // namespace
}  // namespace journal_test
