#include "console/keyboard.h"

#include <algorithm>
#include <string_view>

#include "console/cp866.h"

namespace console {

namespace {

struct FinalKey {
    std::uint8_t final_byte = 0;
    std::uint8_t scan = 0;
};

// clang-format off
// ESC [ <final>, and ESC [ 1 ; <modifier> <final> (xterm, VTE, tmux, the Linux console).
constexpr FinalKey CSI_LETTER_KEYS[] = {
    {'A', scan::UP},
    {'B', scan::DOWN},
    {'C', scan::RIGHT},
    {'D', scan::LEFT},
    {'H', scan::HOME},
    {'F', scan::END},
    {'P', scan::F1},
    {'Q', scan::F2},
    {'R', scan::F3},
    {'S', scan::F4},
    {'Z', scan::SHIFT_TAB},
    {'a', scan::UP},     // rxvt's Shift+arrows
    {'b', scan::DOWN},
    {'c', scan::RIGHT},
    {'d', scan::LEFT},
};

// ESC O <final>: the cursor keys in application mode and F1-F4.
constexpr FinalKey SS3_KEYS[] = {
    {'A', scan::UP},
    {'B', scan::DOWN},
    {'C', scan::RIGHT},
    {'D', scan::LEFT},
    {'H', scan::HOME},
    {'F', scan::END},
    {'P', scan::F1},
    {'Q', scan::F2},
    {'R', scan::F3},
    {'S', scan::F4},
    {'a', scan::UP},     // rxvt's Ctrl+arrows
    {'b', scan::DOWN},
    {'c', scan::RIGHT},
    {'d', scan::LEFT},
};

// ESC O <final> of the numeric keypad in application mode: the character it types.
constexpr FinalKey SS3_KEYPAD_CHARACTERS[] = {
    {'M', key::ENTER},
    {'X', '='},
    {'j', '*'},
    {'k', '+'},
    {'l', ','},
    {'m', '-'},
    {'n', '.'},
    {'o', '/'},
    {'p', '0'},
    {'q', '1'},
    {'r', '2'},
    {'s', '3'},
    {'t', '4'},
    {'u', '5'},
    {'v', '6'},
    {'w', '7'},
    {'x', '8'},
    {'y', '9'},
};

struct NumberKey {
    int number = 0;
    std::uint8_t scan = 0;
};

// ESC [ <number> ~ (also with a modifier, and rxvt's ^ and @ endings).
constexpr NumberKey CSI_NUMBER_KEYS[] = {
    {1, scan::HOME},     // the Linux console, tmux
    {2, scan::INSERT},
    {3, scan::DELETE},
    {4, scan::END},      // the Linux console, tmux
    {5, scan::PAGE_UP},
    {6, scan::PAGE_DOWN},
    {7, scan::HOME},     // rxvt
    {8, scan::END},      // rxvt
    {11, scan::F1},
    {12, scan::F2},
    {13, scan::F3},
    {14, scan::F4},
    {15, scan::F5},
    {17, scan::F6},
    {18, scan::F7},
    {19, scan::F8},
    {20, scan::F9},
    {21, scan::F10},
    {23, scan::F11},
    {24, scan::F12},
};
// clang-format on

template <typename Table>
std::optional<std::uint8_t> find_final(const Table& table, std::uint8_t final_byte) {
    for (const FinalKey& row : table) {
        if (row.final_byte == final_byte) {
            return row.scan;
        }
    }
    return std::nullopt;
}

constexpr bool is_final_byte(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

constexpr bool is_digit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

constexpr int MAX_PARAMETER = 10000;

// What ends a bracketed paste.
constexpr std::string_view PASTE_END = "\x1b[201~";
// The first parameter of ESC [ <n> ~ that starts one.
constexpr int PASTE_START = 200;

// ESC followed by one of these starts a control string (DCS, SOS, OSC, PM, APC).
constexpr bool starts_control_string(std::uint8_t byte) {
    return byte == 'P' || byte == 'X' || byte == ']' || byte == '^' || byte == '_';
}

constexpr std::uint8_t BEL = 7;

}  // namespace

KeyDecoder::KeyDecoder(const HighByteTable& high_bytes) : high_bytes_(high_bytes) {}

void KeyDecoder::feed(std::string_view bytes) {
    for (const char c : bytes) {
        feed(static_cast<std::uint8_t>(c));
    }
}

void KeyDecoder::feed(std::uint8_t byte) {
    gap_ms_ = idle_ms_;
    idle_ms_ = 0;
    switch (state_) {
        case State::ground:
            ground_byte(byte);
            break;
        case State::utf8:
            utf8_byte(byte);
            break;
        case State::escape:
            escape_byte(byte);
            break;
        case State::csi:
            csi_byte(byte);
            break;
        case State::linux_fkey:
            linux_fkey_byte(byte);
            break;
        case State::ss3:
            ss3_byte(byte);
            break;
        case State::mouse:
            mouse_byte(byte);
            break;
        case State::text:
            text_byte(byte);
            break;
        case State::text_escape:
            text_escape_byte(byte);
            break;
        case State::paste:
            paste_byte(byte);
            break;
    }
}

bool KeyDecoder::in_escape() const {
    return state_ != State::ground && state_ != State::utf8;
}

int KeyDecoder::timeout_ms() const {
    // Within the end mark (or after an ESC) the usual wait applies.
    return state_ == State::paste && paste_end_matched_ == 0 ? PASTE_TIMEOUT_MS : ESC_TIMEOUT_MS;
}

void KeyDecoder::elapse(int milliseconds) {
    if (!in_escape() || milliseconds <= 0) {
        return;
    }
    idle_ms_ = std::min(idle_ms_ + milliseconds, timeout_ms());
    if (idle_ms_ >= timeout_ms()) {
        time_out();
    }
}

int KeyDecoder::flush_delay_ms() const {
    return in_escape() ? timeout_ms() - idle_ms_ : -1;
}

std::optional<Key> KeyDecoder::take() {
    if (keys_.empty()) {
        return std::nullopt;
    }
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void KeyDecoder::reset() {
    keys_.clear();
    to_ground();
    idle_ms_ = 0;
    gap_ms_ = 0;
}

// Nothing followed in time: a lone ESC is the Esc key; ESC [ and ESC O with
// nothing after them are Alt+[ and Alt+O (Esc and the key when they came apart),
// and so is a control string's introducer with nothing after it; a lone ESC ends
// a paste and is the Esc key; any longer unfinished sequence, and an unfinished
// paste, is dropped.
void KeyDecoder::time_out() {
    const bool bare = !any_parameter_ && !odd_sequence_ && parameter_index_ == 0;
    const auto alt_key = [&](std::uint8_t code) {
        if (late_introducer_) {
            push(key::ESC);
        }
        push(code);
    };
    // In a paste that lost its end mark, Esc gets out of it.
    const bool lone_escape =
        state_ == State::escape || (state_ == State::paste && paste_end_matched_ == 1);
    if (lone_escape) {
        push(key::ESC);
    } else if (state_ == State::csi && bare) {
        alt_key('[');
    } else if (state_ == State::ss3 && bare) {
        alt_key('O');
    } else if (state_ == State::text && !text_started_) {
        push(text_introducer_);
    }
    to_ground();
    idle_ms_ = 0;
}

void KeyDecoder::start_sequence(State state) {
    state_ = state;
    parameters_ = {};
    parameter_index_ = 0;
    any_parameter_ = false;
    odd_sequence_ = false;
    late_introducer_ = false;
}

void KeyDecoder::ground_byte(std::uint8_t byte) {
    if (byte == key::ESC) {
        state_ = State::escape;
        return;
    }
    if (byte >= 0x80) {
        if (high_bytes_) {
            if (const std::uint8_t code = (*high_bytes_)[byte - 0x80]; code != 0) {
                push(code);
            }
            return;
        }
        if ((byte & 0xE0) == 0xC0) {
            continuation_bytes_ = 1;
            code_point_ = byte & 0x1F;
            minimum_ = 0x80;
        } else if ((byte & 0xF0) == 0xE0) {
            continuation_bytes_ = 2;
            code_point_ = byte & 0x0F;
            minimum_ = 0x800;
        } else if ((byte & 0xF8) == 0xF0) {
            continuation_bytes_ = 3;
            code_point_ = byte & 0x07;
            minimum_ = 0x10000;
        } else {
            return;  // a stray continuation byte or no UTF-8 lead at all
        }
        state_ = State::utf8;
        return;
    }
    switch (byte) {
        case 0:
            return;  // Ctrl+Space: a 0 would read as the start of an extended key
        case '\n':
        case '\r':
            push(key::ENTER);
            return;
        case 127:
        case key::BACKSPACE:
            push(key::BACKSPACE);
            return;
        default:
            push(byte);
    }
}

void KeyDecoder::utf8_byte(std::uint8_t byte) {
    if ((byte & 0xC0) != 0x80) {
        // The character broke off: drop it and read this byte afresh.
        to_ground();
        ground_byte(byte);
        return;
    }
    code_point_ = (code_point_ << 6) | (byte & 0x3F);
    if (--continuation_bytes_ > 0) {
        return;
    }
    to_ground();
    const bool well_formed = code_point_ >= minimum_ && code_point_ <= 0x10FFFF &&
                             (code_point_ < 0xD800 || code_point_ > 0xDFFF);
    if (well_formed) {
        character(code_point_);
    }
}

void KeyDecoder::character(char32_t code_point) {
    if (const auto byte = cp866_byte(code_point)) {
        push(*byte);
    }
}

void KeyDecoder::escape_byte(std::uint8_t byte) {
    const bool at_once = gap_ms_ < ALT_PREFIX_GAP_MS;
    if (byte == '[' || byte == 'O') {
        // Even late: over a slow link a cursor key comes a byte at a time.
        start_sequence(byte == '[' ? State::csi : State::ss3);
        late_introducer_ = !at_once;
    } else if (!at_once) {
        // Typed after the Esc key, not with it.
        push(key::ESC);
        to_ground();
        ground_byte(byte);
    } else if (byte == key::ESC) {
        // The first ESC was an Alt prefix (Alt+Esc, or rxvt's Alt+arrow).
    } else if (starts_control_string(byte)) {
        state_ = State::text;
        text_introducer_ = byte;
        text_started_ = false;
    } else {
        // Alt+key: the key alone.
        to_ground();
        ground_byte(byte);
    }
}

void KeyDecoder::csi_byte(std::uint8_t byte) {
    if (is_digit(byte)) {
        any_parameter_ = true;
        if (parameter_index_ < static_cast<int>(parameters_.size())) {
            int& value = parameters_[static_cast<std::size_t>(parameter_index_)];
            value = std::min(value * 10 + (byte - '0'), MAX_PARAMETER);
        }
    } else if (byte == ';' || byte == ':') {
        parameter_index_ = std::min(parameter_index_ + 1, MAX_PARAMETER);
    } else if ((byte >= 0x3C && byte <= 0x3F) || (byte >= 0x20 && byte <= 0x2F)) {
        odd_sequence_ = true;  // private markers and intermediate bytes: no key has them
    } else if (is_final_byte(byte)) {
        const bool bare = !any_parameter_ && !odd_sequence_ && parameter_index_ == 0;
        if (byte == '[' && bare) {
            state_ = State::linux_fkey;
            return;
        }
        if (byte == 'M' && bare) {
            // A mouse report: button, column and row follow as single characters.
            state_ = State::mouse;
            mouse_bytes_left_ = 3;
            mouse_continuation_ = false;
            return;
        }
        to_ground();
        finish_csi(byte);
    } else if (byte == key::ESC) {
        state_ = State::escape;  // the sequence broke off; drop it
    } else {
        to_ground();
        ground_byte(byte);
    }
}

void KeyDecoder::finish_csi(std::uint8_t final_byte) {
    if (odd_sequence_) {
        return;
    }
    if (final_byte == '~' && parameter_index_ == 0 && parameters_[0] == PASTE_START) {
        state_ = State::paste;
        paste_end_matched_ = 0;
        return;
    }
    if (final_byte == '~' || final_byte == '^' || final_byte == '@') {
        for (const NumberKey& row : CSI_NUMBER_KEYS) {
            if (any_parameter_ && row.number == parameters_[0]) {
                push_scan(row.scan);
                return;
            }
        }
        return;
    }
    // A first parameter other than 1 is no key (a cursor position report, say).
    if (parameters_[0] > 1) {
        return;
    }
    // ESC [ 1 ; m R is F3 with modifier m (2 to 16), and the same bytes report the
    // cursor in row 1: a "modifier" of 1 or past 16 is a column.
    constexpr int LAST_MODIFIER = 16;
    if (final_byte == 'R' && parameter_index_ >= 1 &&
        (parameters_[1] <= 1 || parameters_[1] > LAST_MODIFIER)) {
        return;
    }
    if (const auto scan_code = find_final(CSI_LETTER_KEYS, final_byte)) {
        push_scan(*scan_code);
    }
}

// The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
void KeyDecoder::linux_fkey_byte(std::uint8_t byte) {
    if (is_final_byte(byte)) {
        to_ground();
        if (byte >= 'A' && byte <= 'E') {
            push_scan(static_cast<std::uint8_t>(scan::F1 + (byte - 'A')));
        }
    } else if (byte == key::ESC) {
        state_ = State::escape;
    } else {
        to_ground();
        ground_byte(byte);
    }
}

void KeyDecoder::ss3_byte(std::uint8_t byte) {
    if (is_digit(byte) || byte == ';') {
        any_parameter_ = true;  // a modifier, as old xterms send: ESC O 5 A
    } else if (is_final_byte(byte)) {
        to_ground();
        finish_ss3(byte);
    } else if (byte == key::ESC) {
        state_ = State::escape;
    } else {
        to_ground();
        ground_byte(byte);
    }
}

void KeyDecoder::finish_ss3(std::uint8_t final_byte) {
    if (const auto scan_code = find_final(SS3_KEYS, final_byte)) {
        push_scan(*scan_code);
    } else if (const auto character_code = find_final(SS3_KEYPAD_CHARACTERS, final_byte)) {
        push(*character_code);
    }
}

// In the UTF-8 mouse mode a coordinate past 95 comes as a two-byte character.
void KeyDecoder::mouse_byte(std::uint8_t byte) {
    if (!mouse_continuation_ && !high_bytes_ && byte >= 0xC2 && byte <= 0xDF) {
        mouse_continuation_ = true;
        return;
    }
    mouse_continuation_ = false;
    if (--mouse_bytes_left_ <= 0) {
        to_ground();
    }
}

void KeyDecoder::text_byte(std::uint8_t byte) {
    text_started_ = true;
    if (byte == BEL) {
        to_ground();
    } else if (byte == key::ESC) {
        state_ = State::text_escape;
    }
}

// ESC \ ends the string; ESC and anything else ends it too and starts a new
// sequence.
void KeyDecoder::text_escape_byte(std::uint8_t byte) {
    if (byte == '\\') {
        to_ground();
        return;
    }
    state_ = State::escape;
    escape_byte(byte);
}

// Pasted text is not typing: everything up to the end mark is dropped.
void KeyDecoder::paste_byte(std::uint8_t byte) {
    if (byte == static_cast<std::uint8_t>(PASTE_END[paste_end_matched_])) {
        if (++paste_end_matched_ == PASTE_END.size()) {
            to_ground();
        }
        return;
    }
    paste_end_matched_ = byte == key::ESC ? 1 : 0;
}

}  // namespace console
