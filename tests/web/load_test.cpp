// Fifty sessions at once, each a client of its own in a thread of its own:
// all reach the initial course's first frame, type their own number of right
// keys at the same time, and each must see exactly its own keys on its own
// screen: none lost, none from another session.

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/course_road.h"
#include "tests/support/web_client.h"

namespace webtest {
namespace {

constexpr int SESSIONS = 50;

TEST(WebLoad, FiftySessionsTypeAtOnceAndEachSeesItsOwnKeys) {
    ServerProcess server({"--max-sessions", std::to_string(SESSIONS), "--max-sessions-per-address",
                          std::to_string(SESSIONS)});
    ASSERT_NE(server.port(), 0);
    std::vector<std::string> failures(SESSIONS);
    std::atomic<int> at_frame = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < SESSIONS; ++i) {
        threads.emplace_back([&, i] {
            const bool russian = i % 2 == 0;
            const int keys = 3 + i % 8;
            try {
                WebClient client(server.port());
                if (std::string failure = open_first_frame(client, russian); !failure.empty()) {
                    failures[static_cast<std::size_t>(i)] = failure + "\n" + client.dump();
                    ++at_frame;
                    return;
                }
                const Model model = model_line(client);
                // Everyone types together, once every session is at its frame.
                ++at_frame;
                while (at_frame.load() < SESSIONS) {
                    client.poll(std::chrono::milliseconds(5));
                }
                std::string expected;
                for (int k = 0; k < keys; ++k) {
                    const std::string& c = model.characters.at(static_cast<std::size_t>(k));
                    client.send(c == "p" && russian ? "р" : c);  // the Latin p stands for er
                    expected += c;
                }
                const bool typed = client.wait_for([&] {
                    return client.text(TYPED_ROW, model.column, keys) == expected &&
                           client.cursor().column == model.column - 1 + keys;
                });
                client.poll(std::chrono::milliseconds(200));  // nothing more may come
                if (!typed || client.text(TYPED_ROW, model.column + keys, 1) != " " ||
                    client.bells() != 0) {
                    failures[static_cast<std::size_t>(i)] =
                        "typed \"" + expected + "\" (" + std::to_string(keys) +
                        " keys), the typed line shows \"" +
                        client.text(TYPED_ROW, model.column, keys + 1) + "\", cursor in column " +
                        std::to_string(client.cursor().column + 1) + " (" +
                        std::to_string(model.column + keys) + " expected), bells " +
                        std::to_string(client.bells()) + "\n" + client.dump();
                }
            } catch (const std::exception& error) {
                failures[static_cast<std::size_t>(i)] = error.what();
                ++at_frame;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // As text, not as a compared string: the screens stay readable.
    bool failed = false;
    for (int i = 0; i < SESSIONS; ++i) {
        if (const std::string& failure = failures[static_cast<std::size_t>(i)]; !failure.empty()) {
            ADD_FAILURE() << "session " << i << (i % 2 == 0 ? " (Russian)" : " (Latin)") << ": "
                          << failure;
            failed = true;
        }
    }
    if (failed) {
        std::cerr << "The server's log:\n" << server.error_output();
    }
}

}  // namespace
}  // namespace webtest
