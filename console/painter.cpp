// The terminal painter: a record of the terminal's cells, attributes and cursor,
// and the diff that writes only the cells that changed, with the shortest of the
// moves, attribute changes and erases the terminal's description allows.

#include "console/painter.h"

#include <algorithm>
#include <utility>

#include "console/cp866.h"

namespace console {

namespace {

// Repeating a one-step move (cuf1, cud1...) more often than this never wins.
constexpr int MOST_REPEATED_STEPS = 8;
// Cells the painter writes again instead of moving over them.
constexpr int MOST_REWRITTEN_CELLS = 3;

std::string repeated(const std::string& step, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += step;
    }
    return out;
}

void keep_shorter(std::optional<std::string>& best, std::optional<std::string> candidate) {
    if (candidate && (!best || candidate->size() < best->size())) {
        best = std::move(candidate);
    }
}

bool has_attributes(const TerminalStyle& style) {
    return style.bold || style.blink || style.reverse || style.underline;
}

// Parameters one SGR may carry: terminals keep at least sixteen (libvterm,
// the VT100), and each colon-separated part counts as one.
constexpr std::size_t MOST_SGR_PARAMETERS = 16;

// Where an SGR sequence (CSI, parameters, m) that ends `sequence` begins.
std::optional<std::size_t> trailing_sgr(std::string_view sequence) {
    const std::size_t start = sequence.rfind("\x1b[");
    if (start == std::string_view::npos || sequence.size() < start + 3 || sequence.back() != 'm') {
        return std::nullopt;
    }
    const std::string_view parameters = sequence.substr(start + 2, sequence.size() - start - 3);
    if (parameters.find_first_not_of("0123456789;:") != std::string_view::npos) {
        return std::nullopt;
    }
    return start;
}

std::size_t parameter_count(std::string_view parameters) {
    return 1 + static_cast<std::size_t>(std::count_if(parameters.begin(), parameters.end(),
                                                      [](char c) { return c == ';' || c == ':'; }));
}

// The blank the screen shows most, counted by text colour (with the blink bit)
// and background; of equal counts, the first to reach it. None on a screen
// without blanks.
std::optional<Cell> commonest_blank(const Screen& screen) {
    std::optional<Cell> blank;
    std::array<int, std::size_t{32} * 8> blanks{};
    int most = 0;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = screen.cell(row, column);
            if (cell.ch != ' ') {
                continue;
            }
            const std::size_t look = std::size_t{cell.colour & 31u} * 8 + (cell.background & 7u);
            const int count = ++blanks[look];
            if (count > most) {
                most = count;
                blank = cell;
            }
        }
    }
    return blank;
}

}  // namespace

Painter::Painter(TerminalCaps caps, const std::array<std::string, 256>& glyph_bytes)
    : caps_(std::move(caps)), glyph_bytes_(glyph_bytes) {
    if (!caps_.foreground.empty() && !caps_.background.empty()) {
        colours_ = usable_colours(caps_.colours, caps_.direct_colour);
    }
    resize(SCREEN_ROWS, SCREEN_COLUMNS);
}

void Painter::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    top_ = std::max(0, (rows - SCREEN_ROWS) / 2);
    left_ = std::max(0, (columns - SCREEN_COLUMNS) / 2);
    invalidate();
}

void Painter::invalidate() {
    full_paint_ = true;
    style_.reset();
    cursor_row_ = -1;
    cursor_column_ = -1;
    cursor_visible_ = -1;
}

void Painter::begin_output() {
    out_.clear();
    sgr_tail_ = std::string::npos;
}

std::string Painter::paint(const Screen& screen) {
    begin_output();
    if (rows_ < SCREEN_ROWS || columns_ < SCREEN_COLUMNS) {
        return out_;  // the terminal cannot hold the screen: the notice stands in
    }
    const bool every_row = full_paint_;
    if (full_paint_) {
        start_full_paint(screen);
    }
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        // Only rows changed since the last paint can hold a cell that differs.
        const std::uint64_t stamp = screen.row_stamp(row + 1);
        std::uint64_t& painted = painted_stamps_[static_cast<std::size_t>(row)];
        if (!every_row && stamp == painted) {
            continue;
        }
        painted = stamp;
        paint_row(screen, row);
    }
    const int row = screen.cursor_row();
    const int column = screen.cursor_column();
    // As on the PC, the cursor vanishes in a full block.
    const bool visible = screen.cell(row, column).ch != FULL_BLOCK;
    if (!visible) {
        show_cursor(false);
    }
    move_cursor(top_ + row - 1, left_ + column - 1);
    if (visible) {
        show_cursor(true);
    }
    return std::move(out_);
}

std::string Painter::paint_notice(const std::vector<PlacedText>& lines) {
    begin_output();
    reset_attributes();
    if (!caps_.clear_screen.empty()) {
        out_ += caps_.clear_screen;
        cursor_row_ = 0;
        cursor_column_ = 0;
    }
    for (const PlacedText& line : lines) {
        move_cursor(line.row, line.column);
        out_ += line.text;
        cursor_row_ = -1;  // the line's width in cells is not known here
        cursor_column_ = -1;
    }
    show_cursor(false);
    full_paint_ = true;
    return std::move(out_);
}

std::string Painter::enter() {
    invalidate();
    return caps_.enter_ca_mode;
}

std::string Painter::exit_sequence() const {
    std::string sequence = format_capability(caps_.cursor_address, rows_ > 0 ? rows_ - 1 : 0, 0);
    sequence += caps_.attributes_off;
    sequence += caps_.original_pair;
    sequence += caps_.cursor_normal;
    sequence += caps_.exit_ca_mode;
    return sequence;
}

// Clears the terminal; where the screen fills it and erasing paints the current
// background, in the screen's commonest blank, which then needs no writing.
void Painter::start_full_paint(const Screen& screen) {
    reset_attributes();
    for (auto& row : shown_) {
        row.fill(Shown{});
    }
    full_paint_ = false;
    if (caps_.clear_screen.empty()) {
        return;
    }
    std::optional<Cell> blank;
    if (caps_.back_colour_erase && colours_ >= EIGHT_COLOURS && rows_ == SCREEN_ROWS &&
        columns_ == SCREEN_COLUMNS) {
        blank = commonest_blank(screen);
    }
    if (blank) {
        set_style(*blank);
    }
    out_ += caps_.clear_screen;
    cursor_row_ = 0;
    cursor_column_ = 0;
    if (blank) {
        for (auto& row : shown_) {
            row.fill(Shown{*blank, true});
        }
    }
}

void Painter::paint_row(const Screen& screen, int row) {
    auto& shown = shown_[static_cast<std::size_t>(row)];
    int tail = -1;  // found at the first change
    bool erase_tried = false;
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
        const Cell& cell = screen.cell(row + 1, column + 1);
        const Shown& now = shown[static_cast<std::size_t>(column)];
        if (now.known && looks_the_same(now.cell, cell)) {
            continue;
        }
        if (tail < 0) {
            tail = blank_tail(screen, row);
        }
        // Past the first change in the blank tail an erase only gets dearer.
        if (column >= tail && !erase_tried) {
            erase_tried = true;
            if (erase_rest_of_row(screen, row, column)) {
                return;
            }
        }
        const int erased = erase_blanks(screen, row, column);
        if (erased > 0) {
            column += erased - 1;
            continue;
        }
        rewrite_gap(screen, row, column);
        column += put_cells(screen, row, column) - 1;
    }
}

// Where the row's run of blanks of one look up to its end begins (the row's
// length when it ends in no blank).
int Painter::blank_tail(const Screen& screen, int row) const {
    const Cell& last = screen.cell(row + 1, SCREEN_COLUMNS);
    if (last.ch != ' ') {
        return SCREEN_COLUMNS;
    }
    int start = SCREEN_COLUMNS - 1;
    while (start > 0) {
        const Cell& cell = screen.cell(row + 1, start);
        if (cell.ch != ' ' || !looks_the_same(cell, last)) {
            break;
        }
        --start;
    }
    return start;
}

// Erases from `column`, which lies in the row's blank tail, to the end of the
// row where that is shorter than writing the blanks.
bool Painter::erase_rest_of_row(const Screen& screen, int row, int column) {
    if (caps_.clear_to_eol.empty() || !caps_.back_colour_erase ||
        left_ + SCREEN_COLUMNS != columns_) {
        return false;  // the erase would reach beyond the screen or paint no colour
    }
    const Cell& blank = screen.cell(row + 1, column + 1);
    if (!erases_in(blank)) {
        return false;
    }
    const auto& shown = shown_[static_cast<std::size_t>(row)];
    std::size_t to_write = 0;
    for (int rest = column; rest < SCREEN_COLUMNS; ++rest) {
        const Cell& cell = screen.cell(row + 1, rest + 1);
        const Shown& now = shown[static_cast<std::size_t>(rest)];
        if (!now.known || !looks_the_same(now.cell, cell)) {
            ++to_write;
        }
    }
    if (to_write <= caps_.clear_to_eol.size()) {
        return false;
    }
    move_cursor(top_ + row, left_ + column);
    if (!style_ || !shows_in_current_style(blank)) {
        set_style(blank);
    }
    out_ += caps_.clear_to_eol;
    auto& changed = shown_[static_cast<std::size_t>(row)];
    for (int rest = column; rest < SCREEN_COLUMNS; ++rest) {
        changed[static_cast<std::size_t>(rest)] = Shown{blank, true};
    }
    return true;
}

// Whether an erase shows `blank` as it is: a blank whose background the erase
// paints, neither reversed nor underlined.
bool Painter::erases_in(const Cell& blank) const {
    if (blank.ch != ' ' || !caps_.back_colour_erase) {
        return false;
    }
    const TerminalStyle style = effective_style(blank);
    return !style.reverse && !style.underline;
}

// Blanks a stretch of changed blanks from `column` on by erasing characters
// (ech), where that is shorter than writing them; blanks of the same look that
// already show in between are erased with them. The cursor stays at `column`,
// so the next move starts from there. Returns how many cells it erased, 0 where
// it wrote nothing.
int Painter::erase_blanks(const Screen& screen, int row, int column) {
    if (caps_.erase_chars.empty()) {
        return 0;
    }
    const Cell& blank = screen.cell(row + 1, column + 1);
    if (!erases_in(blank)) {
        return 0;
    }
    const auto& shown = shown_[static_cast<std::size_t>(row)];
    // What writing the stretch would cost at least: each changed blank, and
    // the shorter of writing the unchanged ones between again or a move.
    std::size_t written = 0;
    std::size_t unchanged = 0;
    int end = column;  // past the stretch's last changed cell
    for (int at = column; at < SCREEN_COLUMNS; ++at) {
        const Cell& cell = screen.cell(row + 1, at + 1);
        if (cell.ch != ' ' || !looks_the_same(cell, blank)) {
            break;
        }
        const Shown& now = shown[static_cast<std::size_t>(at)];
        if (now.known && looks_the_same(now.cell, cell)) {
            ++unchanged;
            continue;
        }
        if (unchanged > 0) {
            const std::optional<std::string> move =
                horizontal_move(left_ + at - static_cast<int>(unchanged), left_ + at);
            written += move ? std::min(unchanged, move->size()) : unchanged;
            unchanged = 0;
        }
        ++written;
        end = at + 1;
    }
    const int count = end - column;
    const std::string& erase = format(caps_.erase_chars, count);
    // The next move starts `count` cells further back: a relative one may cost
    // a byte more.
    if (erase.empty() || erase.size() + 1 >= written) {
        return 0;
    }
    move_cursor(top_ + row, left_ + column);
    if (!style_ || !shows_in_current_style(blank)) {
        set_style(blank);
    }
    out_ += erase;
    auto& changed = shown_[static_cast<std::size_t>(row)];
    for (int at = column; at < end; ++at) {
        changed[static_cast<std::size_t>(at)] = Shown{blank, true};
    }
    return count;
}

// A cursor a cell or two short of the next change on its row gets there by
// writing the cells in between again, where they need no other attributes and
// that is shorter than a move.
void Painter::rewrite_gap(const Screen& screen, int row, int column) {
    const int gap_start = cursor_column_ - left_;
    if (cursor_row_ != top_ + row || gap_start < 0 || gap_start >= column ||
        column - gap_start > MOST_REWRITTEN_CELLS || !style_) {
        return;
    }
    std::string glyphs;
    const auto& shown = shown_[static_cast<std::size_t>(row)];
    for (int between = gap_start; between < column; ++between) {
        const Cell& cell = screen.cell(row + 1, between + 1);
        const Shown& now = shown[static_cast<std::size_t>(between)];
        if (!now.known || now.cell != cell || !shows_in_current_style(cell)) {
            return;
        }
        glyphs += glyph_bytes_[cell.ch];
    }
    if (!caps_.moves_in_attributes && has_attributes(*style_)) {
        return;  // the move would cost an attribute reset besides
    }
    const std::optional<std::string> move = horizontal_move(cursor_column_, left_ + column);
    if (!move || glyphs.size() < move->size()) {
        out_ += glyphs;
        cursor_column_ = left_ + column;
    }
}

// Whether writing the cell again in the attributes in force shows it as it is:
// a blank needs only the same background (bold and blinking do not show on it).
bool Painter::shows_in_current_style(const Cell& cell) const {
    const TerminalStyle style = effective_style(cell);
    if (style == *style_) {
        return true;
    }
    return cell.ch == ' ' && colours_ >= EIGHT_COLOURS && style.background == style_->background &&
           !style.reverse && !style.underline && !style_->reverse && !style_->underline;
}

void Painter::put_cell(int row, int column, const Cell& cell) {
    const int terminal_row = top_ + row;
    const int terminal_column = left_ + column;
    // Without xenl, a glyph in the bottom-right cell scrolls the terminal unless
    // the margins are switched off around it.
    const bool guard_margin =
        bottom_right(terminal_row, terminal_column) && caps_.auto_margins && !caps_.late_wrap;
    if (guard_margin && (caps_.margins_off.empty() || caps_.margins_on.empty())) {
        return;
    }
    move_cursor(terminal_row, terminal_column);
    if (!style_ || !shows_in_current_style(cell)) {
        set_style(cell);
    }
    if (guard_margin) {
        out_ += caps_.margins_off;
    }
    out_ += glyph_bytes_[cell.ch];
    if (guard_margin) {
        out_ += caps_.margins_on;
    }
    shown_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = Shown{cell, true};
    ++cursor_column_;
    if (cursor_column_ >= columns_) {
        // Past the last column terminals differ: wrapped, waiting, or stuck.
        cursor_row_ = -1;
        cursor_column_ = -1;
    }
}

// Writes the cell at `column` and, where its glyph is one ASCII byte, the terminal
// repeats the character just written (rep) and that is shorter, the run of the
// same cell after it up to its last change. Returns how many cells it wrote.
int Painter::put_cells(const Screen& screen, int row, int column) {
    const Cell& cell = screen.cell(row + 1, column + 1);
    put_cell(row, column, cell);
    if (caps_.repeat_char.empty() || cursor_column_ != left_ + column + 1) {
        return 1;  // no rep, or the cursor's place is no longer known
    }
    // rep writes its character itself, as one byte; the glyph is already out,
    // so only the repeating part is sent. Terminals agree only on repeating a
    // printable ASCII character: tmux ignores a repeat after a glyph of several
    // bytes, an upper byte of an 8-bit character set becomes one on its way to
    // the terminal where a converter (luit) stands in between, and a control
    // byte (a character set shift) would change what repeats.
    const std::string& glyph = glyph_bytes_[cell.ch];
    if (glyph.size() != 1 || static_cast<unsigned char>(glyph[0]) < 0x20 ||
        static_cast<unsigned char>(glyph[0]) >= 0x7f) {
        return 1;
    }
    const auto& shown = shown_[static_cast<std::size_t>(row)];
    int last = column;
    // The terminal's last two columns stay out: past the last terminals
    // differ, and some emulators wrap early after a repeat that ends just
    // before it.
    for (int at = column + 1; at < SCREEN_COLUMNS && left_ + at < columns_ - 2; ++at) {
        if (screen.cell(row + 1, at + 1) != cell) {
            break;
        }
        const Shown& now = shown[static_cast<std::size_t>(at)];
        if (!now.known || !looks_the_same(now.cell, cell)) {
            last = at;
        }
    }
    const int repeats = last - column;
    if (repeats == 0) {
        return 1;
    }
    constexpr int PROBE = 'x';
    const std::string& repeat = format(caps_.repeat_char, PROBE, repeats + 1);
    if (repeat.size() < 2 || repeat[0] != PROBE ||
        repeat.size() - 1 >= static_cast<std::size_t>(repeats)) {
        return 1;
    }
    out_.append(repeat, 1);
    auto& changed = shown_[static_cast<std::size_t>(row)];
    for (int at = column + 1; at <= last; ++at) {
        changed[static_cast<std::size_t>(at)] = Shown{cell, true};
    }
    cursor_column_ += repeats;
    return repeats + 1;
}

void Painter::move_cursor(int row, int column) {
    if (cursor_row_ == row && cursor_column_ == column) {
        return;
    }
    if (!caps_.moves_in_attributes && style_ && has_attributes(*style_)) {
        reset_attributes();
    }
    // A one-byte move (a backspace, a line feed, a carriage return) has no
    // shorter rival: the commonest moves skip the search.
    if (const std::string* one_byte = one_byte_move(row, column)) {
        out_ += *one_byte;
        cursor_row_ = row;
        cursor_column_ = column;
        return;
    }
    std::optional<std::string> best;
    if (!caps_.cursor_address.empty()) {
        best = format(caps_.cursor_address, row, column);
    }
    if (row == 0 && column == 0 && !caps_.cursor_home.empty()) {
        keep_shorter(best, caps_.cursor_home);
    }
    if (cursor_row_ >= 0 && cursor_column_ >= 0) {
        keep_shorter_relative_move(best, row, column);
    }
    if (best) {
        out_ += *best;
        cursor_row_ = row;
        cursor_column_ = column;
    }
}

// Moves from the known cursor position: vertical then horizontal, or vertical,
// a carriage return and horizontal from the row's start.
void Painter::keep_shorter_relative_move(std::optional<std::string>& best, int row,
                                         int column) const {
    const std::optional<std::string> vertical = vertical_move(cursor_row_, row);
    if (!vertical) {
        return;
    }
    if (const auto horizontal = horizontal_move(cursor_column_, column)) {
        keep_shorter(best, *vertical + *horizontal);
    }
    if (!caps_.carriage_return.empty()) {
        if (const auto from_start = horizontal_move(0, column)) {
            keep_shorter(best, *vertical + caps_.carriage_return + *from_start);
        }
    }
}

// The one-step capability of one byte that moves the cursor to (row, column),
// where there is one.
const std::string* Painter::one_byte_move(int row, int column) const {
    if (cursor_row_ < 0 || cursor_column_ < 0) {
        return nullptr;
    }
    const std::string* step = nullptr;
    if (row == cursor_row_ && column == cursor_column_ - 1) {
        step = &caps_.cursor_left;
    } else if (row == cursor_row_ + 1 && column == cursor_column_) {
        step = &caps_.cursor_down;
    } else if (row == cursor_row_ && column == 0) {
        step = &caps_.carriage_return;
    }
    return step && step->size() == 1 ? step : nullptr;
}

// A move of `count` steps by a parameterised capability or by repeating a
// one-step one, whichever is shorter; nothing when the terminal has neither.
std::optional<std::string> Painter::steps(const std::string& parameterised, const std::string& one,
                                          int count) const {
    std::optional<std::string> best;
    if (!parameterised.empty()) {
        keep_shorter(best, format(parameterised, count));
    }
    if (!one.empty() && count <= MOST_REPEATED_STEPS) {
        keep_shorter(best, repeated(one, count));
    }
    return best;
}

// A capability of caps_ with its arguments filled in, kept once made: the same
// few moves and colours come again at every paint.
const std::string& Painter::format(const std::string& capability, int first, int second) const {
    const FormatKey key{&capability, first, second};
    const auto found = formatted_.find(key);
    if (found != formatted_.end()) {
        return found->second;
    }
    return formatted_.emplace(key, format_capability(capability, first, second)).first->second;
}

std::optional<std::string> Painter::horizontal_move(int from, int to) const {
    if (from == to) {
        return std::string();
    }
    std::optional<std::string> best;
    if (to > from) {
        best = steps(caps_.parm_right, caps_.cursor_right, to - from);
    } else {
        best = steps(caps_.parm_left, caps_.cursor_left, from - to);
    }
    if (!caps_.column_address.empty()) {
        keep_shorter(best, format(caps_.column_address, to));
    }
    return best;
}

std::optional<std::string> Painter::vertical_move(int from, int to) const {
    if (from == to) {
        return std::string();
    }
    if (to > from) {
        return steps(caps_.parm_down, caps_.cursor_down, to - from);
    }
    return steps(caps_.parm_up, caps_.cursor_up, from - to);
}

// The cell's style with what the terminal lacks left out or stood in for:
// blinking is underlined where the terminal cannot blink.
TerminalStyle Painter::effective_style(const Cell& cell) const {
    TerminalStyle style = terminal_style(cell, colours_);
    if (style.blink && caps_.blink.empty()) {
        style.blink = false;
        style.underline = true;
    }
    style.bold = style.bold && !caps_.bold.empty();
    style.reverse = style.reverse && !caps_.reverse.empty();
    style.underline = style.underline && !caps_.underline.empty();
    return style;
}

void Painter::set_style(const Cell& cell) {
    const TerminalStyle wanted = effective_style(cell);
    if (style_ && *style_ == wanted) {
        return;
    }
    // Attributes and the default colours come back only through sgr0, blink
    // alone where the terminal can end it by itself.
    const bool blink_ends = style_ && style_->blink && !wanted.blink;
    if (!style_ || (style_->bold && !wanted.bold) || (blink_ends && caps_.blink_off.empty()) ||
        (style_->reverse && !wanted.reverse) || (style_->underline && !wanted.underline) ||
        (wanted.foreground == DEFAULT_COLOUR && style_->foreground != DEFAULT_COLOUR) ||
        (wanted.background == DEFAULT_COLOUR && style_->background != DEFAULT_COLOUR)) {
        reset_attributes();
    }
    TerminalStyle& now = *style_;
    if (now.blink && !wanted.blink) {
        put_attributes(caps_.blink_off);
        now.blink = false;
    }
    if (wanted.bold && !now.bold) {
        put_attributes(caps_.bold);
    }
    if (wanted.blink && !now.blink) {
        put_attributes(caps_.blink);
    }
    if (wanted.reverse && !now.reverse) {
        put_attributes(caps_.reverse);
    }
    if (wanted.underline && !now.underline) {
        put_attributes(caps_.underline);
    }
    if (wanted.foreground != now.foreground) {
        put_attributes(format(caps_.foreground, wanted.foreground));
    }
    if (wanted.background != now.background) {
        put_attributes(format(caps_.background, wanted.background));
    }
    now = wanted;
}

// ECMA-48 applies the parameters of one SGR in order, as it would the same
// parameters in SGRs of their own, so an attribute change that follows another
// at once joins it: ESC[5m ESC[38;5;203m goes out as ESC[5;38;5;203m.
void Painter::put_attributes(std::string_view sequence) {
    const std::optional<std::size_t> own = trailing_sgr(sequence);
    if (own == 0 && sgr_tail_ != std::string::npos && sgr_end_ == out_.size()) {
        const std::string_view before =
            std::string_view(out_).substr(sgr_tail_ + 2, out_.size() - sgr_tail_ - 3);
        const std::string_view added = sequence.substr(2, sequence.size() - 3);
        if (!added.empty() &&
            parameter_count(before) + parameter_count(added) <= MOST_SGR_PARAMETERS) {
            out_.pop_back();
            if (before.empty()) {
                out_ += '0';  // ESC[m is ESC[0m
            }
            out_ += ';';
            out_ += added;
            out_ += 'm';
            sgr_end_ = out_.size();
            return;
        }
    }
    const std::size_t at = out_.size();
    out_ += sequence;
    sgr_tail_ = own ? at + *own : std::string::npos;
    sgr_end_ = out_.size();
}

void Painter::reset_attributes() {
    put_attributes(caps_.attributes_off);
    style_ = TerminalStyle{};
}

void Painter::show_cursor(bool visible) {
    const int wanted = visible ? 1 : 0;
    if (cursor_visible_ != wanted) {
        out_ += visible ? caps_.cursor_normal : caps_.cursor_invisible;
        cursor_visible_ = wanted;
    }
}

// Two blanks on one background look the same whatever their text colour, as
// long as the text colour shows nowhere (as reverse video or an underline does).
bool Painter::looks_the_same(const Cell& a, const Cell& b) const {
    if (a == b) {
        return true;
    }
    return colours_ >= EIGHT_COLOURS && a.ch == ' ' && b.ch == ' ' &&
           (a.background & 7) == (b.background & 7) && (a.colour & 16) == (b.colour & 16);
}

bool Painter::bottom_right(int row, int column) const {
    return row == rows_ - 1 && column == columns_ - 1;
}

}  // namespace console
