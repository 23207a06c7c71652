// Fifty sessions at once, each a client of its own in a thread of its own:
// all reach the initial course's first frame, type their own number of right
// keys at the same time, and each must see exactly its own keys on its own
// screen: none lost, none from another session.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/web/web_client.h"

namespace webtest {
namespace {

constexpr int SESSIONS = 50;
constexpr int MODEL_ROW = 13;  // the frame's model line
constexpr int TYPED_ROW = 14;  // where the typed keys show
constexpr int BOX_FIRST = 26;  // the typing box's columns
constexpr int BOX_LAST = 55;

// The model line's characters and the column of the first.
struct Model {
    std::vector<std::string> characters;
    int column = 0;
};

Model model_line(const WebClient& client) {
    Model model;
    for (int column = BOX_FIRST; column <= BOX_LAST; ++column) {
        const std::string shown = client.text(MODEL_ROW, column, 1);
        if (shown != " " && model.column == 0) {
            model.column = column;
        }
        if (model.column != 0) {
            model.characters.push_back(shown);
        }
    }
    while (!model.characters.empty() && model.characters.back() == " ") {
        model.characters.pop_back();
    }
    return model;
}

// From the title to the first frame of exercise 2, in Russian or Latin letters.
std::string open_first_frame(WebClient& client, bool russian) {
    const auto step = [&](std::string_view key, std::string_view then_shown) {
        client.send(key);
        return client.wait_for([&] { return client.has_text(then_shown); });
    };
    if (!client.wait_for([&] { return client.has_text("Нажмите пробел или Enter"); })) {
        return "no title";
    }
    if (!step(" ", "НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ") || !step("\r", "Латинcкий шpифт")) {
        return "no alphabet choice";
    }
    if (russian) {
        if (!step("\r", "НАЖМИТЕ ПРОБЕЛ") || !step(" ", "девять упpажнений")) {
            return "no exercise menu";
        }
    } else if (!step(DOWN, "Латинcкий шpифт") || !step("\r", "девять упpажнений")) {
        return "no exercise menu";
    }
    client.send(DOWN);
    if (!step("\r", "НАЖМИТЕ ПРОБЕЛ")) {
        return "no instructions";
    }
    client.send(" ");
    // Drawn once the cursor waits under the model line's first character.
    if (!client.wait_for([&] {
            const Model model = model_line(client);
            return client.has_text("ЧИСЛО КАДРОВ ДО КОНЦА") && model.characters.size() >= 10 &&
                   client.cursor().row == TYPED_ROW - 1 &&
                   client.cursor().column == model.column - 1;
        })) {
        return "no frame";
    }
    return {};
}

TEST(WebLoad, FiftySessionsTypeAtOnceAndEachSeesItsOwnKeys) {
    ServerProcess server({"--max-sessions", std::to_string(SESSIONS)});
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
                        "typed " + expected + " (" + std::to_string(keys) + " keys), bells " +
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
    for (int i = 0; i < SESSIONS; ++i) {
        EXPECT_EQ(failures[static_cast<std::size_t>(i)], "") << "session " << i;
    }
}

}  // namespace
}  // namespace webtest
