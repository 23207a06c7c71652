// The road from the launcher's title to the first frame of the initial
// course's exercise 2, through a web client: shared by the load test and the
// web benchmark, which both type the frame's model line.
#pragma once

#include <string>
#include <vector>

#include "tests/support/web_client.h"

namespace webtest {

constexpr int MODEL_ROW = 13;  // the frame's model line
constexpr int TYPED_ROW = 14;  // where the typed keys show
constexpr int BOX_FIRST = 26;  // the typing box's columns
constexpr int BOX_LAST = 55;

// The model line's characters and the column of the first.
struct Model {
    std::vector<std::string> characters;
    int column = 0;
};

inline Model model_line(const WebClient& client) {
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
inline std::string open_first_frame(WebClient& client, bool russian) {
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

}  // namespace webtest
