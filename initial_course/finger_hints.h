// The finger hint at the top of the frame screen: hand, two red key boxes and
// the fingers; and the rule that brings a switched-off hint back.
#pragma once

#include <cstdint>

namespace ud6 {

void show_finger_hint(std::int16_t k);

}  // namespace ud6
