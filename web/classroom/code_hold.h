// Wrong codes in a row per name: the fifth holds the name for a minute, in
// which no code, right or wrong, signs it in. A right code starts the count
// again. The clock is the caller's, so that tests need no waiting.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>

namespace classroom {

class CodeHold {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int WRONG_IN_A_ROW = 5;
    static constexpr std::chrono::seconds HOLD{60};

    // Whether the name is held now; how long still, when it is.
    std::chrono::seconds held_for(std::string_view name, Clock::time_point now) const;
    void wrong(std::string_view name, Clock::time_point now);
    void right(std::string_view name);

  private:
    struct Count {
        int wrong = 0;
        Clock::time_point held_until{};
    };
    std::map<std::string, Count, std::less<>> counts_;
};

}  // namespace classroom
