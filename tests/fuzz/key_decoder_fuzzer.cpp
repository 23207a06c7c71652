// Fuzzes the key decoder: the input is terminal bytes with pauses between them
// (a byte 0xFF followed by a length of time). Whatever it is fed, the decoder
// hands out keys and, given time with no input, has nothing left waiting.
#include <cstddef>
#include <cstdint>

#include "console/keyboard.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::check;

void drain(console::KeyDecoder& decoder) {
    while (decoder.has_key()) {
        check(decoder.take().has_value());
    }
    check(!decoder.take().has_value());
}

void run(console::KeyDecoder& decoder, const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && i + 1 < size) {
            decoder.elapse(data[++i]);
        } else {
            decoder.feed(data[i]);
        }
        if (i % 7 == 0) {
            drain(decoder);
        }
    }
    // Given long enough, every half-read sequence has become keys or nothing.
    for (int i = 0; i < 4 && decoder.flush_delay_ms() >= 0; ++i) {
        decoder.elapse(decoder.flush_delay_ms() + 1);
    }
    check(decoder.flush_delay_ms() == -1);
    drain(decoder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    console::KeyDecoder utf8;
    run(utf8, data, size);

    // A terminal in a single-byte character set: every high byte means a letter.
    console::HighByteTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<std::uint8_t>(128 + (i * 37) % 128);
    }
    console::KeyDecoder single_byte(table);
    run(single_byte, data, size);
    return 0;
}
