// The teacher's class table: 40 learners with a year of records each (2,500,
// 100,000 in all, every one with the statistics of its keys), the table at
// /teacher and /teacher/class.csv made by the classroom as the server makes
// them, first from cold journals and then again with nothing changed and with
// one learner's journal grown. Prints medians; no test asserts any of these.
// Usage: class_bench [--learners N] [--records N]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/year_of_records.h"
#include "console/cp866.h"
#include "journal/record.h"
#include "web/classroom/classroom.h"
#include "web/classroom/html.h"
#include "web/classroom/roster.h"
#include "web/classroom/secrets.h"

namespace {

namespace fs = std::filesystem;
namespace http = boost::beast::http;
using bench::Clock;
using bench::median;
using bench::milliseconds_since;

// A record of each kind in turn, each with some 300 keys typed.
journal::Record sample_record(int i, std::uint32_t& state) {
    using namespace journal;
    // Cases 2 and 3 both fall to the default branch, so half of the records are speed tests and a
    // quarter each are of the other two kinds.
    Record record;
    record.time = bench::year_time(i);
    switch (i % 4) {
        case 0:
            record.entry = InitialExercise{
                Alphabet::russian, 1 + i % INITIAL_EXERCISES, 40, 0, i % 17, 0, 0, 200 + i % 500};
            break;
        case 1:
            // The fourth value follows from the third by whole-number division: i = 17 gives 17
            // and 170 / 12 = 14.
            record.entry = TechniqueExercise{1 + i % TECHNIQUE_EXERCISES, 12, i % 30,
                                             (i % 30) * 10 / 12, 150 + i % 300};
            break;
        default:
            // The fifth value is computed from the second and third so that the three agree: i = 2
            // gives 363, 92 and 21780 / 92 = 236. The divisor is at least 90, so it cannot be
            // zero.
            record.entry = SpeedTest{FIRST_SPEED_TEXT + i % 6, 363, 90 + i % 90, i % 20,
                                     363 * 60 / (90 + i % 90), 950};
    }
    // Static, so the conversion to CP866 is done on the first call and not paid again for each
    // record.
    static const std::string text = console::to_cp866(
        "съешь же ещё этих мягких французских булок да выпей чаю. Широкая электрификация "
        "южных губерний даст мощный толчок подъёму сельского хозяйства");
    record.keys = bench::typed_keys(text, state);
    return record;
}

classroom::Request request(http::verb verb, std::string target, std::string cookie,
                           std::string body = {}) {
    // 11 is how Beast writes HTTP/1.1. No payload length is set, because the request goes straight
    // to the classroom and is not sent over a connection.
    classroom::Request made{verb, target, 11};
    made.set(http::field::host, "127.0.0.1:8866");
    made.set(http::field::cookie, cookie);
    made.body() = std::move(body);
    return made;
}

}  // namespace

int main(int argc, char** argv) {
    int learners = 40;
    int records = 2500;
    // Options are read as name and value pairs. A last name with no value after it is ignored, and
    // so is a pair with an unknown name.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--learners") == 0) {
            learners = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--records") == 0) {
            records = std::atoi(argv[i + 1]);
        }
    }
    std::string directory = fs::temp_directory_path() / "class-bench-XXXXXX";
    // mkdtemp replaces the six X's inside the string itself, so from here on directory holds the
    // real folder name.
    if (mkdtemp(directory.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::create_directories(fs::path(directory) / "journals");
    // One journal text is built and written for every learner, so each journal costs the same to
    // read. The fixed state makes runs repeat.
    std::string journal_text = journal::header_line();
    std::uint32_t state = 7;
    for (int i = 0; i < records; ++i) {
        journal_text += journal::format_record(sample_record(i, state));
    }
    std::vector<classroom::Learner> roster;
    for (int i = 0; i < learners; ++i) {
        const std::string name = "Ученик " + std::to_string(i + 1);
        roster.push_back({name, i % 2 == 0 ? "5А" : "5Б", ""});
        // The stream is a temporary, closed at the end of the statement, so the journal is
        // complete on disk before the classroom is made.
        std::ofstream(fs::path(directory) / "journals" / classroom::learner_id(name),
                      std::ios::binary)
            << journal_text;
    }
    std::ofstream(fs::path(directory) / "roster.csv") << classroom::format_roster(roster);
    std::ofstream(fs::path(directory) / "teacher.pass")
        << *classroom::hash_password("bench") << '\n';

    classroom::Classroom room(directory, "<html><head></head><body></body></html>");
    // The login has to come before any timing: the cookie it sets is carried by every table
    // request below.
    const auto login =
        room.answer(request(http::verb::post, "/teacher/login", "", "password=bench"), true, false);
    const std::string set_cookie(login->at(http::field::set_cookie));
    // Keeps only the name=value part. The attributes after the first semicolon are for a browser
    // and are not sent back.
    const std::string cookie = set_cookie.substr(0, set_cookie.find(';'));

    const auto timed = [&](const std::string& target) {
        const auto start = Clock::now();
        const auto answer = room.answer(request(http::verb::get, target, cookie), true, false);
        const double ms = milliseconds_since(start);
        // Checked after the clock has stopped. An answer other than 200 ends the run, so the time
        // of an error page never enters a median.
        if (!answer || answer->result() != http::status::ok) {
            std::fprintf(stderr, "no table at %s\n", target.c_str());
            std::exit(1);
        }
        return ms;
    };
    // This must be the first table request, since any earlier one would have read the journals
    // already. It can happen once only, hence a single figure and no median.
    const double cold = timed("/teacher");
    std::vector<double> table_ms;
    std::vector<double> csv_ms;
    std::vector<double> grown_ms;
    const fs::path first = fs::path(directory) / "journals" / classroom::learner_id(roster[0].name);
    for (int run = 0; run < 5; ++run) {
        table_ms.push_back(timed("/teacher?sort=speed"));
        csv_ms.push_back(timed("/teacher/class.csv"));
        // The append is finished and closed before the next request starts its clock. That request
        // also takes in the growth, so the next round's first two timings again see unchanged
        // journals.
        std::ofstream(first, std::ios::app) << journal::format_record(sample_record(run, state));
        grown_ms.push_back(timed("/teacher"));
    }
    std::printf(
        "| learners | records each | journal MB each | table cold, ms | table, ms | "
        "class.csv, ms | table after one journal grew, ms |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
    std::printf("| %d | %d | %.2f | %.1f | %.1f | %.1f | %.1f |\n", learners, records,
                static_cast<double>(journal_text.size()) / 1e6, cold, median(table_ms),
                median(csv_ms), median(grown_ms));
    // The CSV time is printed but is not part of the target, and a missed target does not change
    // the exit code.
    std::printf(
        "Target: the class table in under 200 ms: %s\n",
        cold < 200.0 && median(table_ms) < 200.0 && median(grown_ms) < 200.0 ? "met" : "MISSED");
    fs::remove_all(directory);
    return 0;
}
