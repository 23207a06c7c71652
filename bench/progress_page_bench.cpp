// A learner's own progress page (/class/progress) over a year of records
// (2,500, every one with the statistics of its keys), made by the classroom
// on the server's one thread as the server makes it: the first time, again
// with the journal unchanged (a page reloaded over and over), and after the
// journal grew by a record. Prints medians; no test asserts any of these.
// Usage: progress_page_bench [--records N]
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
#include "web/classroom/roster.h"

namespace {

namespace fs = std::filesystem;
namespace http = boost::beast::http;
using bench::Clock;
using bench::median;
using bench::milliseconds_since;

// A speed test or an exercise of the initial course in turn, some 300 keys each.
journal::Record a_record(int i, std::uint32_t& state) {
    using namespace journal;
    Record record;
    record.time = bench::year_time(i);
    if (i % 2 == 0) {
        record.entry = InitialExercise{
            Alphabet::russian, 1 + i % INITIAL_EXERCISES, 40, 0, i % 17, 0, 0, 200 + i % 500};
    } else {
        record.entry = SpeedTest{FIRST_SPEED_TEXT + i % 6, 363, 90 + i % 90, i % 20,
                                 363 * 60 / (90 + i % 90), 950};
    }
    static const std::string text =
        console::to_cp866("съешь же ещё этих мягких французских булок да выпей чаю");
    record.keys = bench::typed_keys(text, state);
    return record;
}

classroom::Request request(std::string target, std::string cookie, std::string body = {}) {
    classroom::Request made{body.empty() ? http::verb::get : http::verb::post, target, 11};
    made.set(http::field::host, "127.0.0.1:8866");
    made.set(http::field::cookie, cookie);
    made.body() = std::move(body);
    return made;
}

}  // namespace

int main(int argc, char** argv) {
    int records = 2500;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0) {
            records = std::atoi(argv[i + 1]);
        }
    }
    std::string directory = fs::temp_directory_path() / "progress-page-bench-XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::create_directories(fs::path(directory) / "journals");
    const std::string name = "Ученик";
    const fs::path journal = fs::path(directory) / "journals" / classroom::learner_id(name);
    std::uint32_t state = 7;
    {
        std::ofstream out(journal, std::ios::binary);
        out << journal::header_line();
        for (int i = 0; i < records; ++i) {
            out << journal::format_record(a_record(i, state));
        }
    }
    std::ofstream(fs::path(directory) / "roster.csv") << classroom::format_roster({{name, "", ""}});

    classroom::Classroom room(directory, "<html><head></head><body></body></html>");
    const auto signed_in = room.answer(
        request("/class/sign-in", "", "name=%D0%A3%D1%87%D0%B5%D0%BD%D0%B8%D0%BA"), true, false);
    const std::string set_cookie(signed_in->at(http::field::set_cookie));
    const std::string cookie = set_cookie.substr(0, set_cookie.find(';'));
    const auto timed = [&] {
        const auto start = Clock::now();
        const auto answer = room.answer(request("/class/progress", cookie), true, false);
        const double ms = milliseconds_since(start);
        if (!answer || answer->result() != http::status::ok) {
            std::fprintf(stderr, "no progress page\n");
            std::exit(1);
        }
        return ms;
    };
    const double first = timed();
    std::vector<double> again_ms;
    std::vector<double> grown_ms;
    for (int run = 0; run < 9; ++run) {
        again_ms.push_back(timed());
        std::ofstream(journal, std::ios::app | std::ios::binary)
            << journal::format_record(a_record(run, state));
        grown_ms.push_back(timed());
    }
    std::printf("| records | first, ms | again, journal unchanged, ms | after a record, ms |\n");
    std::printf("|---:|---:|---:|---:|\n");
    std::printf("| %d | %.2f | %.3f | %.2f |\n", records, first, median(again_ms),
                median(grown_ms));
    fs::remove_all(directory);
    return 0;
}
