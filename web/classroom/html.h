// Small pieces of the classroom's pages: HTML escaping, form and query
// decoding, cookies, and CSV cells a spreadsheet never takes for a formula.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace classroom {

std::string escape_html(std::string_view text);
// application/x-www-form-urlencoded (a form body or a query string).
std::map<std::string, std::string> parse_form(std::string_view text);
// The value of one cookie in a Cookie header; empty when it is not there.
std::string cookie_value(std::string_view header, std::string_view name);
// A cell that starts with = + - @ TAB or CR gets a ' before it, so that a
// spreadsheet shows it as text; quoted as CSV where it needs it, and where it
// holds a ';' (the separator of spreadsheets set for Russian).
std::string safe_csv_cell(std::string_view text);
// Percent-encoding for a query value.
std::string url_encode(std::string_view text);

}  // namespace classroom
