// The web server under typing sessions on loopback: key-to-update latency
// (p50, p99) with 1 and with 50 sessions typing at once, bytes on the wire per
// right key, the server's own memory per session and its CPU time per key.
// The server and every session's programs run on two cores (sched_setaffinity);
// each session's client types the first frame's model line of the initial
// course key by key, a key every --interval-ms (100: ten keys a second, beyond
// the fastest typists) or at once after the last key's update (0).
// With --class, every session is a learner of a classroom (a roster of them
// in a scratch class directory), signed in, typing with a journal of its own;
// each leaves the exercise with ESC at the end, so that a record is written.
// Usage: web_bench [--sessions N ...] [--cores N] [--interval-ms N] [--class]

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/course_road.h"
#include "tests/support/process_info.h"
#include "tests/support/web_client.h"

namespace {

using namespace std::chrono_literals;
using webtest::WebClient;

// Each round starts its own server process, opens one client thread per session, holds the threads
// until every one has its first frame or has failed, and then lets them type together. A thread
// writes to its own result slot, while three atomics (ready, go, done) order the phases between
// threads. The round then pools the slots, reads memory and CPU from the server process alone, and
// main turns that into one table row and a verdict.
struct SessionResult {
    std::vector<double> latencies_us;
    std::size_t keys = 0;
    std::size_t wire_bytes = 0;
    std::string failure;
};

struct RoundResult {
    std::vector<double> latencies_us;
    std::size_t keys = 0;
    std::size_t wire_bytes = 0;
    double memory_kb_per_session = 0;
    double cpu_us_per_key = 0;
    int failures = 0;
};

// Picks the nearest rank from a sorted copy, so the caller's order is kept. With 100 values and p
// = 0.99, 0.99 * 99 + 0.5 = 98.51 selects index 98, the second largest; with two values the median
// is the upper one. An empty input gives 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// Adds to the result key by key, so keys finished before a failure stay counted. A key is sent
// only after the previous one has appeared, so at most one is outstanding per session.
void type_model_line(WebClient& client, bool russian, std::chrono::milliseconds interval,
                     SessionResult& result) {
    const webtest::Model model = webtest::model_line(client);
    // The last key would end the frame: everything before it stays on this screen.
    const std::size_t keys = model.characters.size() - 1;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t k = 0; k < keys; ++k) {
        // Due times count from the common start, not from the previous key, so delays don't
        // accumulate: at 100 ms, key 3 is due at 300 ms. A key that is already late goes out at
        // once.
        const auto due = start + interval * static_cast<int>(k);
        while (std::chrono::steady_clock::now() < due) {
            // The cast drops fractions of a millisecond, so the added 1 ms avoids spinning on zero
            // timeouts: 0.4 ms left becomes a poll of 1 ms.
            client.poll(std::chrono::duration_cast<std::chrono::milliseconds>(
                            due - std::chrono::steady_clock::now()) +
                        1ms);
        }
        const std::string& c = model.characters[k];
        const int column = model.column + static_cast<int>(k);
        const std::size_t bytes_before = client.wire_bytes();
        const auto sent = std::chrono::steady_clock::now();
        // A Russian session sends the Cyrillic letter where the model holds a Latin "p", yet the
        // check below still expects the model's own character on screen.
        client.send(c == "p" && russian ? "р" : c);
        // Both the character and the cursor must have arrived before the key counts as shown.
        if (!client.wait_for([&] {
                return client.text(webtest::TYPED_ROW, column, 1) == c &&
                       client.cursor().column == column;
            })) {
            result.failure = "key " + std::to_string(k) + " not shown";
            return;
        }
        // Taken before the 2 ms poll below, which therefore adds to the byte count but not to the
        // latency. With an interval of 0 that poll still separates the keys.
        const auto shown = std::chrono::steady_clock::now();
        result.latencies_us.push_back(
            std::chrono::duration<double, std::micro>(shown - sent).count());
        client.poll(2ms);  // anything else this key caused
        result.wire_bytes += client.wire_bytes() - bytes_before;
        ++result.keys;
    }
}

// A scratch class directory with a roster of `sessions` learners without codes.
std::string class_directory(int sessions) {
    std::string directory = std::filesystem::temp_directory_path() / "web-bench-class-XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    std::ofstream roster(directory + "/roster.csv");
    roster << "name,group,code\n";
    for (int i = 0; i < sessions; ++i) {
        roster << "learner " << i << ",,\n";
    }
    return directory;
}

RoundResult run_round(int sessions, int cores, std::chrono::milliseconds interval, bool in_class) {
    const std::string directory = in_class ? class_directory(sessions) : std::string();
    // Every session comes from this machine's one address.
    std::vector<std::string> arguments = {"--max-sessions", std::to_string(sessions),
                                          "--max-sessions-per-address", std::to_string(sessions)};
    if (in_class) {
        arguments.insert(arguments.end(), {"--class", directory});
    }
    webtest::ServerProcess server(arguments);
    if (cores > 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int core = 0; core < cores; ++core) {
            CPU_SET(core, &set);
        }
        sched_setaffinity(server.pid(), sizeof set, &set);  // its sessions' programs inherit it
    }
    std::this_thread::sleep_for(200ms);
    const std::uint64_t memory_before = test_support::process_figures(server.pid()).resident_kb;

    std::vector<SessionResult> results(static_cast<std::size_t>(sessions));
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    std::atomic<int> done = 0;
    std::atomic<std::uint64_t> cpu_at_start = 0;
    std::atomic<std::uint64_t> memory_with_sessions = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < sessions; ++i) {
        threads.emplace_back([&, i] {
            SessionResult& result = results[static_cast<std::size_t>(i)];
            const bool russian = i % 2 == 0;
            try {
                const std::string cookie =
                    in_class
                        ? webtest::class_sign_in(server.port(), "learner " + std::to_string(i), "")
                        : std::string();
                WebClient client(server.port(), {}, {}, {}, cookie);
                result.failure = webtest::open_first_frame(client, russian);
                ++ready;
                while (!go.load()) {
                    client.poll(5ms);
                }
                if (result.failure.empty()) {
                    type_model_line(client, russian, interval, result);
                    if (in_class) {
                        client.send("\x1b");  // the exercise left: its record in the journal
                        if (!client.wait_for(
                                [&] { return client.has_text("девять упpажнений"); })) {
                            result.failure = "no exercise menu after ESC";
                        }
                    }
                }
                ++done;
                while (done.load() < sessions) {
                    client.poll(5ms);  // the session stays open until all have typed
                }
            } catch (const std::exception& error) {
                result.failure = error.what();
                ++ready;
                ++done;
            }
        });
    }
    while (ready.load() < sessions) {
        std::this_thread::sleep_for(10ms);
    }
    memory_with_sessions = test_support::process_figures(server.pid()).resident_kb;
    cpu_at_start = test_support::process_figures(server.pid()).cpu_ns;
    go = true;
    while (done.load() < sessions) {
        std::this_thread::sleep_for(5ms);
    }
    const std::uint64_t cpu_after = test_support::process_figures(server.pid()).cpu_ns;
    for (std::thread& thread : threads) {
        thread.join();
    }

    RoundResult round;
    for (const SessionResult& result : results) {
        round.latencies_us.insert(round.latencies_us.end(), result.latencies_us.begin(),
                                  result.latencies_us.end());
        round.keys += result.keys;
        round.wire_bytes += result.wire_bytes;
        if (!result.failure.empty()) {
            ++round.failures;
            std::fprintf(stderr, "a session failed: %s\n", result.failure.c_str());
        }
    }
    round.memory_kb_per_session =
        static_cast<double>(memory_with_sessions.load() -
                            std::min(memory_before, memory_with_sessions.load())) /
        sessions;
    if (in_class) {
        int journals = 0;
        webtest::wait_until(
            [&] {
                journals = 0;
                for (const auto& entry :
                     std::filesystem::directory_iterator(directory + "/journals")) {
                    journals += entry.file_size() > 0 ? 1 : 0;
                }
                return journals == sessions;
            },
            5s, 50ms);
        if (journals != sessions) {
            std::fprintf(stderr, "%d journals of %d learners written\n", journals, sessions);
            ++round.failures;
        }
        std::filesystem::remove_all(directory);
    }
    round.cpu_us_per_key = round.keys == 0 ? 0
                                           : static_cast<double>(cpu_after - cpu_at_start.load()) /
                                                 1000.0 / static_cast<double>(round.keys);
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> rounds;
    int cores = 2;
    int interval_ms = 100;
    bool in_class = false;
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--class") == 0) {
            in_class = true;
        } else if (has_value && std::strcmp(argv[i], "--sessions") == 0) {
            rounds.push_back(std::atoi(argv[++i]));
        } else if (has_value && std::strcmp(argv[i], "--cores") == 0) {
            cores = std::atoi(argv[++i]);
        } else if (has_value && std::strcmp(argv[i], "--interval-ms") == 0) {
            interval_ms = std::atoi(argv[++i]);
        }
    }
    if (rounds.empty()) {
        rounds = {1, 50};
    }
    std::printf(
        "| sessions | keys | latency p50, ms | latency p99, ms | wire bytes per right key | "
        "server kB per session | server CPU us per key |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
    bool met = true;
    for (const int sessions : rounds) {
        const RoundResult round =
            run_round(sessions, cores, std::chrono::milliseconds(interval_ms), in_class);
        const double p50 = percentile(round.latencies_us, 0.50) / 1000.0;
        const double p99 = percentile(round.latencies_us, 0.99) / 1000.0;
        const double bytes = round.keys == 0 ? 0
                                             : static_cast<double>(round.wire_bytes) /
                                                   static_cast<double>(round.keys);
        std::printf("| %d | %zu | %.2f | %.2f | %.1f | %.0f | %.1f |\n", sessions, round.keys, p50,
                    p99, bytes, round.memory_kb_per_session, round.cpu_us_per_key);
        // One session's figure holds the server's one-time growth (allocator
        // arenas, the first buffers): memory per session counts with many.
        met = met && round.failures == 0 && bytes <= 16.0 &&
              (sessions < 50 || (p99 < 10.0 && round.memory_kb_per_session < 1024.0));
    }
    std::printf(
        "%sA key every %d ms in each session. Targets (p99 < 10 ms with 50 sessions on %d cores, "
        "<= 16 bytes per right key, < 1 MB of server memory per session): %s\n",
        in_class ? "Learners of a classroom, signed in, journals on. " : "", interval_ms, cores,
        met ? "met" : "MISSED");
    return met ? 0 : 1;
}
