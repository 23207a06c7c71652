// The error count of a typed text by lining it up with its sample.
#pragma once

#include <cstdint>
#include <span>

namespace velta8 {

// Errors in the first `length` positions of `typed` against `sample`. The rules
// look up to two places past a compared position, so the length is held to two
// less than the shorter buffer; nothing outside the buffers is read.
std::int16_t count_errors(std::span<const char> sample, std::span<const char> typed,
                          std::int16_t length);

}  // namespace velta8
