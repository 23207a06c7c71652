// The PC's key codes, and the decoder that turns the bytes a terminal sends
// (UTF-8 or a single-byte character set, escape sequences) into them. Pure: fed
// bytes and the milliseconds that pass, it does no I/O and reads no clock.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "console/console.h"

namespace console {

// PC scan codes of the keys without a character.
namespace scan {
inline constexpr std::uint8_t SHIFT_TAB = 15;
inline constexpr std::uint8_t F1 = 59;
inline constexpr std::uint8_t F2 = 60;
inline constexpr std::uint8_t F3 = 61;
inline constexpr std::uint8_t F4 = 62;
inline constexpr std::uint8_t F5 = 63;
inline constexpr std::uint8_t F6 = 64;
inline constexpr std::uint8_t F7 = 65;
inline constexpr std::uint8_t F8 = 66;
inline constexpr std::uint8_t F9 = 67;
inline constexpr std::uint8_t F10 = 68;
inline constexpr std::uint8_t HOME = 71;
inline constexpr std::uint8_t UP = 72;
inline constexpr std::uint8_t PAGE_UP = 73;
inline constexpr std::uint8_t LEFT = 75;
inline constexpr std::uint8_t RIGHT = 77;
inline constexpr std::uint8_t END = 79;
inline constexpr std::uint8_t DOWN = 80;
inline constexpr std::uint8_t PAGE_DOWN = 81;
inline constexpr std::uint8_t INSERT = 82;
inline constexpr std::uint8_t DELETE = 83;
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
}  // namespace scan

// How long an escape sequence waits for its next byte: a lone ESC is the Esc key
// once this much time has passed with nothing after it. Terminals send a whole
// sequence in one write, but a slow remote link may hand it over byte by byte.
inline constexpr int ESC_TIMEOUT_MS = 100;
// A key that follows ESC sooner than this came in the same write: ESC was the
// Alt prefix. One that comes later was typed after the Esc key.
inline constexpr int ALT_PREFIX_GAP_MS = 10;
// A paste whose end mark never comes ends after this long with no input, or at a
// lone ESC (the Esc key), so that a lost end mark cannot swallow the keyboard.
inline constexpr int PASTE_TIMEOUT_MS = 1000;

// For a terminal in a single-byte character set (KOI8-R, CP1251, CP866...): the
// code page 866 byte of each byte 128-255 of that set, 0 where it has none.
using HighByteTable = std::array<std::uint8_t, 128>;

// Decodes terminal input into keys.
// - Characters become their code page 866 byte; characters the code page lacks,
//   ill-formed UTF-8 and NUL are dropped, never eating the input that follows.
// - CR and LF are Enter (13), DEL and BS are Backspace (8); other control bytes
//   (Ctrl+letters) pass as they are.
// - Cursor, editing and function keys arrive as escape sequences (ESC [ ... and
//   ESC O ..., with or without modifiers; the Linux console's ESC [ [ A for F1)
//   and become their scan codes; a modifier is dropped (Ctrl+Up is Up).
// - ESC is the Esc key when nothing follows it within ESC_TIMEOUT_MS, or when the
//   next byte comes later than ALT_PREFIX_GAP_MS and starts no sequence. An ESC
//   followed at once by another key is the Alt (Meta) prefix: the key comes alone,
//   so Alt+X gives "X" and Alt+[ gives "[", and Alt never acts as Esc.
// - The bytes of a sequence form one key as long as each comes within
//   ESC_TIMEOUT_MS of the one before.
// - What the terminal reports rather than what is typed gives no key: a sequence
//   of no known key is swallowed whole, and so are mouse reports (X10, UTF-8,
//   SGR, urxvt), focus reports, device replies, cursor position reports (in row 1
//   too, where they look like a modified F3 but carry a column),
//   control strings (DCS, OSC, APC, PM, SOS, up to ST or BEL), and everything
//   pasted between the bracketed-paste marks ESC [ 200 ~ and ESC [ 201 ~.
class KeyDecoder {
  public:
    KeyDecoder() = default;  // UTF-8
    explicit KeyDecoder(const HighByteTable& high_bytes);

    void feed(std::uint8_t byte);
    void feed(std::string_view bytes);
    // Time passed with no input since the last byte or the last call.
    void elapse(int milliseconds);

    bool has_key() const { return !keys_.empty(); }
    std::optional<Key> take();
    // How long to wait for more input before calling elapse() can change
    // anything: -1 when nothing waits on a timeout.
    int flush_delay_ms() const;
    // Forgets everything decoded and half-decoded.
    void reset();

  private:
    enum class State : std::uint8_t {
        ground,
        utf8,         // inside a multi-byte UTF-8 character
        escape,       // after ESC
        csi,          // after ESC [
        linux_fkey,   // after ESC [ [
        ss3,          // after ESC O
        mouse,        // the three bytes after ESC [ M
        text,         // a control string, up to ST or BEL
        text_escape,  // ESC inside a control string
        paste,        // between the bracketed-paste marks
    };

    void ground_byte(std::uint8_t byte);
    void utf8_byte(std::uint8_t byte);
    void escape_byte(std::uint8_t byte);
    void csi_byte(std::uint8_t byte);
    void linux_fkey_byte(std::uint8_t byte);
    void ss3_byte(std::uint8_t byte);
    void finish_csi(std::uint8_t final_byte);
    void finish_ss3(std::uint8_t final_byte);
    void mouse_byte(std::uint8_t byte);
    void text_byte(std::uint8_t byte);
    void text_escape_byte(std::uint8_t byte);
    void paste_byte(std::uint8_t byte);
    void time_out();
    int timeout_ms() const;
    void character(char32_t code_point);
    void push(std::uint8_t code) { keys_.push_back(Key{code, false}); }
    void push_scan(std::uint8_t scan) { keys_.push_back(Key{scan, true}); }
    void to_ground() { state_ = State::ground; }
    void start_sequence(State state);
    bool in_escape() const;

    std::deque<Key> keys_;
    std::optional<HighByteTable> high_bytes_;
    State state_ = State::ground;
    int idle_ms_ = 0;
    // The time between the last byte and the one before it, while in a sequence.
    int gap_ms_ = 0;
    // ESC [ or ESC O came later than ALT_PREFIX_GAP_MS after its ESC.
    bool late_introducer_ = false;
    // A mouse report: bytes still to come (a UTF-8 coordinate counts once).
    int mouse_bytes_left_ = 0;
    bool mouse_continuation_ = false;
    // A control string: its introducer, and whether anything followed it.
    std::uint8_t text_introducer_ = 0;
    bool text_started_ = false;
    // How much of the paste's end mark has come.
    std::size_t paste_end_matched_ = 0;
    // A UTF-8 character in progress.
    char32_t code_point_ = 0;
    char32_t minimum_ = 0;
    int continuation_bytes_ = 0;
    // A CSI or SS3 sequence in progress: the first two parameters.
    std::array<int, 2> parameters_{};
    int parameter_index_ = 0;
    bool any_parameter_ = false;
    bool odd_sequence_ = false;  // private markers or intermediate bytes
};

}  // namespace console
