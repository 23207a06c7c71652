// The count of wrong codes per name and the hold it leads to.

#include "web/classroom/code_hold.h"

namespace classroom {

std::chrono::seconds CodeHold::held_for(std::string_view name, Clock::time_point now) const {
    const auto found = counts_.find(name);
    if (found == counts_.end() || found->second.held_until <= now) {
        return std::chrono::seconds(0);
    }
    return std::chrono::ceil<std::chrono::seconds>(found->second.held_until - now);
}

void CodeHold::wrong(std::string_view name, Clock::time_point now) {
    auto found = counts_.find(name);
    if (found == counts_.end()) {
        found = counts_.emplace(std::string(name), Count{}).first;
    }
    Count& count = found->second;
    if (count.held_until > now) {
        return;  // held already: a try then is no new wrong code
    }
    if (++count.wrong >= WRONG_IN_A_ROW) {
        count.wrong = 0;
        count.held_until = now + HOLD;
    }
}

void CodeHold::right(std::string_view name) {
    const auto found = counts_.find(name);
    if (found != counts_.end()) {
        counts_.erase(found);
    }
}

}  // namespace classroom
