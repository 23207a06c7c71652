// libvterm behind VtScreen: its screen layer with the alternate screen, UTF-8
// input, and callbacks for the bell, the cursor's visibility and damage.

#include "vtscreen/vt_screen.h"

#include <vterm.h>

#include <algorithm>
#include <utility>

namespace vtscreen {

// Keeps a libvterm terminal and records what changes in it. Bytes given to feed are parsed by
// libvterm, which calls the static functions here; they get the VtScreen back from the user
// pointer and mark rows, count bells, note the cursor's visibility or pass replies to answer_.
// Cells and the cursor's position are not copied but asked of libvterm at each query. Callbacks
// can run inside feed, resize and the constructor's reset, so the members they use must be ready
// before those calls.
struct VtScreen::Hooks {
    static int damage(VTermRect rect, void* user) {
        auto* self = static_cast<VtScreen*>(user);
        // end_row is one past the last row. Clamped to the flags, a rectangle of rows 20 to 30 on
        // a 25-row screen marks 20 to 24.
        const int end = std::min(rect.end_row, static_cast<int>(self->changed_rows_.size()));
        for (int row = std::max(rect.start_row, 0); row < end; ++row) {
            self->changed_rows_[static_cast<std::size_t>(row)] = true;
        }
        return 1;
    }
    static int bell(void* user) {
        ++static_cast<VtScreen*>(user)->bells_;
        return 1;
    }
    static int property(VTermProp property, VTermValue* value, void* user) {
        if (property == VTERM_PROP_CURSORVISIBLE) {
            static_cast<VtScreen*>(user)->cursor_visible_ = value->boolean != 0;
        }
        return 1;
    }
    static void output(const char* bytes, std::size_t length, void* user) {
        auto* self = static_cast<VtScreen*>(user);
        // Calling an empty std::function throws, so without a receiver the reply is dropped.
        if (self->answer_) {
            self->answer_(std::string_view(bytes, length));
        }
    }
};

// A terminal of that size that takes UTF-8 and hands its answers to `owner`.
VTerm* VtScreen::utf8_vterm(int rows, int columns, VtScreen* owner) {
    VTerm* const vterm = vterm_new(rows, columns);
    vterm_set_utf8(vterm, 1);
    vterm_output_set_callback(vterm, Hooks::output, owner);
    return vterm;
}

// Members start in the order the class declares them, so vterm_ exists when screen_ is taken from
// it. All rows start as changed: the first look compares the whole screen.
VtScreen::VtScreen(int rows, int columns, std::function<void(std::string_view)> answer)
    : vterm_(utf8_vterm(rows, columns, this)),
      screen_(vterm_obtain_screen(vterm_)),
      rows_(rows),
      columns_(columns),
      changed_rows_(static_cast<std::size_t>(rows), true),
      answer_(std::move(answer)) {
    // Static because libvterm keeps the pointer, not a copy. With no entry for moved rectangles it
    // reports a scroll as damage, so scrolled rows are marked as well.
    static const VTermScreenCallbacks callbacks = {
        Hooks::damage, nullptr, nullptr, Hooks::property, Hooks::bell, nullptr, nullptr, nullptr,
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
    vterm_free(vterm_);
}

void VtScreen::feed(std::string_view bytes) {
    vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void VtScreen::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    // Sized before libvterm is told, because its damage callbacks during the resize index these
    // flags.
    changed_rows_.assign(static_cast<std::size_t>(rows), true);
    vterm_set_size(vterm_, rows, columns);
}

PcCell VtScreen::cell(int row, int column) const {
    // Zeroed, so a position libvterm does not fill in reads as a space.
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return pc_cell(cell);
}

std::string VtScreen::text(int row, int column, int length) const {
    std::string out;
    // Stops at the right edge: column 78 with length 5 on 80 columns reads cells 78 and 79.
    for (int c = column; c < column + length && c < columns_; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, c}, &cell);
        if (cell.chars[0] == static_cast<std::uint32_t>(-1)) {
            continue;  // the right half of a wide character
        }
        append_utf8(out, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
    }
    return out;
}

int VtScreen::cursor_row() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row;
}

int VtScreen::cursor_column() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col;
}

std::vector<bool> VtScreen::take_changed_rows() {
    std::vector<bool> changed(static_cast<std::size_t>(rows_), false);
    // The swap hands out the old flags and leaves all rows unmarked, so two callers would take
    // marks from each other.
    changed.swap(changed_rows_);
    return changed;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+0416 is split into 0x10 and 0x16, giving the bytes D0 96.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace vtscreen
