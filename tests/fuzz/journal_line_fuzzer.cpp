// Fuzzes the journal's record line: whatever a line holds, it reads as a record
// or as no record, never a crash; a record written again reads back the same; and
// its key statistics go through the --keys report and CSV.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "journal/record.h"
#include "progress/key_map.h"
#include "tests/fuzz/fuzz_support.h"

using fuzz_support::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const journal::ParsedLine parsed = journal::parse_line(line);
    if (parsed.kind != journal::LineKind::record) {
        return 0;
    }
    const std::string again = journal::format_record(parsed.record);
    check(again.size() < 4096 && again.back() == '\n');
    const journal::ParsedLine reread =
        journal::parse_line(std::string_view(again).substr(0, again.size() - 1));
    check(reread.kind == journal::LineKind::record && reread.record == parsed.record);

    const std::vector<journal::Record> records = {parsed.record, parsed.record};
    const journal::JournalKeys keys = journal::journal_keys(records, journal::KeysUse::report);
    check(!journal::keys_report(keys, "/j", true).empty());
    const journal::JournalKeys all = journal::journal_keys(records, journal::KeysUse::csv);
    check(!journal::keys_csv(all.all).empty());
    return 0;
}
