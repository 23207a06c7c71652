// The HTML of the classroom's pages, made on the server (the page's policy
// allows no inline script): sign-in, the learner's progress, the teacher's
// login, class table, confirmation and new code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "journal/reader.h"
#include "progress/summary.h"
#include "web/classroom/class_table.h"
#include "web/classroom/roster.h"

namespace classroom {

std::string page(std::string_view title, std::string_view body);
std::string sign_in_html(const std::vector<Learner>& learners, std::string_view message);
// The tutor's own page with the learner's bar above the screen.
std::string tutor_html(std::string tutor_page, std::string_view name);
// `back`: where the page's "back" link leads.
std::string progress_html(std::string_view name, const journal::JournalContents& contents,
                          std::string_view back);
std::string login_html(std::string_view message, bool password_set);
std::string table_html(const std::vector<ClassRow>& rows, SortColumn column, std::string_view csrf);
std::string confirm_remove_html(const ClassRow& row, std::string_view csrf);
std::string new_code_html(std::string_view name, std::string_view code);
std::string speed_svg(const std::vector<journal::DaySpeed>& days);

inline constexpr std::string_view CLASS_CSS =
    "body{font-family:sans-serif;margin:1em 2em;background:#f4f4f0;color:#111}"
    "nav.learner{display:flex;gap:1.5em;align-items:center;font:16px sans-serif;"
    "color:#ddd;background:#222;padding:.3em .8em}"
    "nav.learner a,nav.learner button{color:#9cf;background:none;border:0;font:inherit;"
    "cursor:pointer;padding:0}"
    "nav.learner form{margin:0}"
    "table{border-collapse:collapse}td,th{border:1px solid #999;padding:.2em .5em}"
    "th a{color:inherit}td.n{text-align:right}tr.now td:first-child{font-weight:bold}"
    "pre{background:#fff;padding:1em;border:1px solid #ccc;overflow:auto}"
    ".message{color:#a00;font-weight:bold}.code{font-size:2em;letter-spacing:.2em}"
    "form.inline{display:inline}";

}  // namespace classroom
