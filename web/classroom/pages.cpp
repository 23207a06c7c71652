// The classroom's pages as HTML text.

#include "web/classroom/pages.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "progress/key_map.h"
#include "progress/progress_report.h"
#include "progress/summary.h"
#include "web/classroom/html.h"
#include "web/classroom/key_svg.h"

namespace classroom {

namespace {

// Builds whole HTML pages as strings from data the caller has already gathered; nothing here reads
// files or requests. Most page functions assemble a body and pass it to page, which adds the head
// and the closing tags, while tutor_html works a bar into a page it is given. The progress page
// joins the speed chart, the text reports and the keyboard pictures. The teacher's table is put
// together from headings_html and learner_row_html, with its posting forms carrying the csrf value
// through hidden.
std::string hidden(std::string_view name, std::string_view value) {
    return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" +
           escape_html(value) + "\">";
}

// Takes a count of tenths and writes it with a decimal comma: 973 gives "97,3". The value must not
// be negative, as the remainder would carry a minus of its own; learner_row_html checks that
// first.
std::string tenths(int value) {
    return std::to_string(value / 10) + "," + std::to_string(value % 10);
}

}  // namespace

// The title is escaped here, the body is not: it is markup already, so the callers escape names
// and messages while they build it. The empty data: icon keeps the browser from asking for a
// favicon.
std::string page(std::string_view title, std::string_view body) {
    return "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           escape_html(title) +
           "</title>\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<link rel=\"stylesheet\" href=\"class/class.css\">\n<link rel=\"icon\" "
           "href=\"data:,\">\n</head>\n<body>\n" +
           std::string(body) + "\n</body>\n</html>\n";
}

std::string sign_in_html(const std::vector<Learner>& learners, std::string_view message) {
    // Sorted by group name, with the empty name first: learners without a group come before the
    // first optgroup. Inside a group they keep the order of the list. The pointers refer to
    // learners, which outlives the map.
    std::map<std::string, std::vector<const Learner*>> groups;
    for (const Learner& learner : learners) {
        groups[learner.group].push_back(&learner);
    }
    std::string options;
    for (const auto& [group, members] : groups) {
        if (!group.empty()) {
            options += "<optgroup label=\"" + escape_html(group) + "\">";
        }
        for (const Learner* learner : members) {
            // The value sent back is the learner's name itself; the star marks those with a code
            // and is only in the shown text.
            options += "<option value=\"" + escape_html(learner->name) + "\">" +
                       escape_html(learner->name) + (learner->code.empty() ? "" : " *") +
                       "</option>";
        }
        if (!group.empty()) {
            options += "</optgroup>";
        }
    }
    std::string body = "<h1>Кто печатает?</h1>\n";
    if (!message.empty()) {
        body += "<p class=\"message\" id=\"message\">" + escape_html(message) + "</p>\n";
    }
    // With nobody to choose, the page ends here without a form; a message, if there is one, is
    // still shown above.
    if (learners.empty()) {
        body += "<p>В списке класса пока никого нет.</p>";
        return page("Кто печатает?", body);
    }
    body +=
        "<form method=\"post\" action=\"class/sign-in\">\n"
        "<p><label>Имя <select name=\"name\" id=\"name\">" +
        options +
        "</select></label></p>\n"
        "<p><label>Код (если выдан, имена со звёздочкой) <input name=\"code\" id=\"code\" "
        "inputmode=\"numeric\" autocomplete=\"off\"></label></p>\n"
        "<p><button type=\"submit\" id=\"sign-in\">Войти</button></p>\n</form>";
    return page("Кто печатает?", body);
}

// Works on its own copy of the tutor's page and adds two things: the stylesheet link at the end of
// the head and the learner's bar at the start of the body.
std::string tutor_html(std::string tutor_page, std::string_view name) {
    const std::string bar =
        "<nav class=\"learner\"><span id=\"learner\">Печатает: " + escape_html(name) +
        "</span><a href=\"class/progress\" id=\"progress\" target=\"_blank\">Мои успехи</a>"
        "<form method=\"post\" action=\"class/sign-out\"><button type=\"submit\" "
        "id=\"sign-out\">Выйти</button></form></nav>\n";
    // Done before the body is looked for: the insertion shifts what follows, and a position found
    // earlier would point to the wrong place.
    const std::size_t head = tutor_page.find("</head>");
    if (head != std::string::npos) {
        tutor_page.insert(head, "<link rel=\"stylesheet\" href=\"class/class.css\">\n");
    }
    // After the body's opening tag, whatever attributes it has.
    const std::size_t body = tutor_page.find("<body");
    // Find must not be asked to start from npos as if it were a position, so a missing body tag is
    // passed on as npos and the bar goes to the very front.
    const std::size_t opened = body == std::string::npos ? body : tutor_page.find('>', body);
    if (opened != std::string::npos) {
        tutor_page.insert(opened + 1, "\n" + bar);
    } else {
        tutor_page.insert(0, bar);
    }
    return tutor_page;
}

// A bar chart with one bar for each entry in days. The list must run from the earliest day to the
// latest, since its first and last entries give the span of the axis.
std::string speed_svg(const std::vector<journal::DaySpeed>& days) {
    if (days.empty()) {
        return "<p>Проверок скорости ещё не было.</p>";
    }
    constexpr int WIDTH = 600;
    constexpr int HEIGHT = 200;
    const double top = std::max_element(days.begin(), days.end(), [](const auto& a, const auto& b) {
                           return a.mean_speed < b.mean_speed;
                       })->mean_speed;
    // The fastest day gets 180 of the 200 in height, which leaves room above: with a top of 240
    // the scale is 0.75, and a day at 120 is 90 tall. When no speed is above zero the scale is 0,
    // which avoids a division by zero.
    const double scale = top > 0 ? (HEIGHT - 20) / top : 0;
    const std::int64_t first = days.front().day;
    // Both ends count, so a single day gives 1 and not 0, by which the next line would divide.
    const std::int64_t span = days.back().day - first + 1;
    const double bar = static_cast<double>(WIDTH - 40) / static_cast<double>(span);
    std::string svg = "<svg id=\"speed-chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(WIDTH) + "\" height=\"" + std::to_string(HEIGHT + 20) +
                      "\" role=\"img\" aria-label=\"Скорость по дням\">"
                      "<text x=\"0\" y=\"12\" font-size=\"12\">" +
                      std::to_string(static_cast<int>(top)) + "</text>";
    for (const journal::DaySpeed& day : days) {
        const double height = day.mean_speed * scale;
        // Placed by date and not by index, so days without a speed check leave a gap. For days 100
        // to 106 the bar step is 560 / 7 = 80, and day 103 starts at 40 + 3 * 80 = 280.
        const double x = 40 + static_cast<double>(day.day - first) * bar;
        // SVG measures y downwards, so a bar starts at HEIGHT - height to stand on the base line.
        // The width leaves a gap of 1 between neighbours but is held at 1 or more, so that bars
        // stay visible over a long span.
        svg += "<rect fill=\"#3a3\" x=\"" + std::to_string(x) + "\" y=\"" +
               std::to_string(HEIGHT - height) + "\" width=\"" +
               std::to_string(std::max(1.0, bar - 1)) + "\" height=\"" + std::to_string(height) +
               "\"><title>" + std::to_string(std::lround(day.mean_speed)) +
               " зн/мин</title></rect>";
    }
    svg += "<line x1=\"40\" y1=\"" + std::to_string(HEIGHT) + "\" x2=\"" + std::to_string(WIDTH) +
           "\" y2=\"" + std::to_string(HEIGHT) + "\" stroke=\"#000\"/></svg>";
    return svg;
}

// Serves whoever looks at a learner's progress: back is the address of the page to return to, and
// differs by caller only through this argument.
std::string progress_html(std::string_view name, const journal::JournalContents& contents,
                          std::string_view back) {
    std::string body = "<h1>Успехи: " + escape_html(name) + "</h1>\n<p><a href=\"" +
                       escape_html(back) + "\">Назад</a></p>\n";
    // The summary, the reports and the key statistics below are worked out only when there are
    // records.
    if (contents.records.empty()) {
        body += "<p id=\"report\">Записей пока нет: упражнения ещё не выполнялись.</p>";
        return page("Успехи", body);
    }
    journal::ReportStyle style;
    style.width = 80;
    body += speed_svg(journal::summarise(contents.records).speed.days);
    // The reports are plain text laid out by columns: pre keeps their spacing, and they are
    // escaped as a whole because the learner's name is handed to them raw.
    body += "\n<pre id=\"report\">" +
            escape_html(journal::progress_report(contents, std::string(name), style)) + "</pre>";
    const journal::JournalKeys keys =
        journal::journal_keys(contents.records, journal::KeysUse::report);
    // keyboard_svg gives an empty string when no key was typed, so the heading may stand directly
    // above the text report.
    body += "\n<h2>Клавиши</h2>\n" + keyboard_svg(keys.russian, false);
    if (keys.latin) {
        body += keyboard_svg(keys.latin_keys, true);
    }
    body += "\n<pre id=\"keys\">" +
            escape_html(journal::keys_report(keys, std::string(name), false)) + "</pre>";
    return page("Успехи", body);
}

// Without a password there is nothing to log in with, so the page shows the command that sets one
// in place of the form. The message comes before that choice and appears in both cases.
std::string login_html(std::string_view message, bool password_set) {
    std::string body = "<h1>Учитель</h1>\n";
    if (!message.empty()) {
        body += "<p class=\"message\" id=\"message\">" + escape_html(message) + "</p>\n";
    }
    if (!password_set) {
        body +=
            "<p>Пароль учителя не задан. Задайте его командой <code>typing-tutor web "
            "--class КАТАЛОГ set-password</code>.</p>";
        return page("Учитель", body);
    }
    body +=
        "<form method=\"post\" action=\"teacher/login\">"
        "<p><label>Пароль <input type=\"password\" name=\"password\" id=\"password\" "
        "autocomplete=\"current-password\"></label></p>"
        "<p><button type=\"submit\" id=\"login\">Войти</button></p></form>";
    return page("Учитель", body);
}

namespace {

// One column of the teacher's table. When sorts is false, column has no meaning and the heading is
// plain text.
struct Heading {
    SortColumn column = SortColumn::name;
    const char* text = "";
    bool sorts = true;
};
// The order here must match the cells in learner_row_html, which writes them one after another
// with no link to this list. The columns for typing now and for the buttons are not here;
// table_html adds their headings.
constexpr Heading HEADINGS[] = {
    {SortColumn::name, "Имя"},
    {SortColumn::last_day, "Последний день"},
    {SortColumn::initial, "Нач. курс, упр."},
    {SortColumn::technique, "Техника, упр."},
    {SortColumn::latest_speed, "Скорость"},
    {SortColumn::best_speed, "Лучшая"},
    {SortColumn::accuracy, "Точность, %"},
    {SortColumn::trend, "Ход"},
    {SortColumn::name, "Слабые клавиши", false},
    {SortColumn::records, "Записей"},
};

// The table's first row: every column's heading, those that sort linking to
// the table sorted by them, the one it is sorted by marked.
std::string headings_html(SortColumn column) {
    std::string cells;
    for (const Heading& heading : HEADINGS) {
        // Skipped before the comparison below: the weak keys column carries SortColumn::name as a
        // filler and would otherwise get the ▼ whenever the table is sorted by name.
        if (!heading.sorts) {
            cells += std::string("<th>") + heading.text + "</th>";
            continue;
        }
        cells += "<th><a href=\"teacher?sort=" + std::string(sort_key(heading.column)) + "\">" +
                 heading.text + (heading.column == column ? " ▼" : "") + "</a></th>";
    }
    return cells;
}

// One row of twelve cells: ten for HEADINGS, then the typing mark and the actions. A zero speed or
// a negative accuracy stands for no value and leaves its cell empty, while an accuracy of 0 is
// shown as "0,0". A new code is a POST with the csrf value; removal is a plain link, as the change
// itself is posted from confirm_remove_html.
std::string learner_row_html(const ClassRow& row, std::string_view csrf) {
    return std::string("<tr") + (row.typing_now ? " class=\"now\"" : "") + "><td><a href=\"" +
           "teacher/learner?id=" + row.id + "\">" + escape_html(row.name) + "</a></td><td>" +
           row.last_day + "</td><td class=\"n\">" + std::to_string(row.initial_done) +
           "/9</td><td class=\"n\">" + std::to_string(row.technique_done) +
           "/16</td><td class=\"n\">" + (row.latest_speed ? std::to_string(row.latest_speed) : "") +
           "</td><td class=\"n\">" + (row.best_speed ? std::to_string(row.best_speed) : "") +
           "</td><td class=\"n\">" + (row.accuracy_tenths >= 0 ? tenths(row.accuracy_tenths) : "") +
           "</td><td>" + row.trend + "</td><td>" + escape_html(row.weakest) +
           "</td><td class=\"n\">" + std::to_string(row.records) + "</td><td>" +
           (row.typing_now ? "печатает" : "") +
           "</td><td><form class=\"inline\" method=\"post\" action=\"teacher/reset-code\">" +
           hidden("csrf", csrf) + hidden("id", row.id) +
           "<button type=\"submit\">Новый код</button></form> <a href=\"teacher/remove?id=" +
           row.id + "\">Удалить</a></td></tr>\n";
}

}  // namespace

// Writes one table for each run of rows with the same group. The rows must therefore arrive with
// each group together: the order A, B, A would give two tables headed A. Inside a group they are
// shown as they come, and column only decides which heading is marked.
std::string table_html(const std::vector<ClassRow>& rows, SortColumn column,
                       std::string_view csrf) {
    std::string body =
        "<h1>Класс</h1>\n<p><a href=\"teacher/class.csv\" id=\"class-csv\">class.csv</a> · "
        "<a href=\"teacher/records.csv\" id=\"records-csv\">records.csv</a> · "
        "<form class=\"inline\" method=\"post\" action=\"teacher/logout\">" +
        hidden("csrf", csrf) + "<button type=\"submit\">Выйти</button></form></p>\n";
    std::string group;
    bool open = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ClassRow& row = rows[i];
        // The first row needs its own test: group starts empty, so a first learner without a group
        // would look like no change and get no table around the row.
        if (i == 0 || row.group != group) {
            if (open) {
                body += "</table>\n";
            }
            group = row.group;
            body += "<h2>" + (group.empty() ? std::string("Без группы") : escape_html(group)) +
                    "</h2>\n<table class=\"class\"><tr>";
            body += headings_html(column);
            body += "<th>Сейчас</th><th></th></tr>\n";
            open = true;
        }
        body += learner_row_html(row, csrf);
    }
    // The loop closes a table only when the next one begins, so the last is closed here; with no
    // rows none was opened.
    if (open) {
        body += "</table>\n";
    }
    if (rows.empty()) {
        body += "<p>В списке класса пока никого нет.</p>";
    }
    return page("Класс", body);
}

// The second step of a removal: this page changes nothing by itself, and only its button posts the
// id and the csrf value to teacher/remove. The way back is a plain link to the table.
std::string confirm_remove_html(const ClassRow& row, std::string_view csrf) {
    return page("Удалить ученика",
                "<h1>Удалить " + escape_html(row.name) +
                    "?</h1>\n<p>Ученик исчезнет из списка класса; его журнал останется в каталоге "
                    "класса.</p><form method=\"post\" action=\"teacher/remove\">" +
                    hidden("csrf", csrf) + hidden("id", row.id) +
                    "<button type=\"submit\" id=\"confirm\">Удалить</button> <a "
                    "href=\"teacher\">Отмена</a></form>");
}

// The code arrives as plain text and is put on the page as it is given, escaped like the name;
// nothing is stored here.
std::string new_code_html(std::string_view name, std::string_view code) {
    return page("Новый код", "<h1>Новый код: " + escape_html(name) +
                                 "</h1>\n<p class=\"code\" id=\"new-code\">" + escape_html(code) +
                                 "</p><p>Код показан один раз: запишите его.</p><p><a "
                                 "href=\"teacher\">К классу</a></p>");
}

}  // namespace classroom
