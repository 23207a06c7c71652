// Every record of a journal as CSV for a spreadsheet: a header row, then one row
// per record, fields quoted as RFC 4180 asks and rows ended by CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "journal/record.h"

namespace journal {

// One field, quoted where it holds a comma, a quote, a CR or a LF.
std::string csv_field(std::string_view text);

// The header row and a row for each record.
std::string records_csv(const std::vector<Record>& records);

}  // namespace journal
