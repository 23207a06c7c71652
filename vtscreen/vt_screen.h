// A terminal screen kept by libvterm: fed what a program writes, it holds the
// cells as PC cells, the cursor and the bells, and which rows changed since the
// last look, so that only those need comparing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vtscreen/pc_cell.h"

struct VTerm;
struct VTermScreen;

namespace vtscreen {

class VtScreen {
  public:
    // `answer` takes the emulator's replies to the program's queries (they go
    // back to the program as input).
    VtScreen(int rows, int columns, std::function<void(std::string_view)> answer);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void feed(std::string_view bytes);
    void resize(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // 0-based here; the callers that count from 1 convert.
    PcCell cell(int row, int column) const;
    // The UTF-8 of `length` cells from (row, column), 0-based.
    std::string text(int row, int column, int length) const;
    int cursor_row() const;
    int cursor_column() const;
    bool cursor_visible() const { return cursor_visible_; }
    int bells() const { return bells_; }

    // Rows touched since the last call (a row may be touched and look the same).
    std::vector<bool> take_changed_rows();

  private:
    struct Hooks;
    friend struct Hooks;
    static VTerm* utf8_vterm(int rows, int columns, VtScreen* owner);

    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int rows_ = 25;
    int columns_ = 80;
    int bells_ = 0;
    bool cursor_visible_ = true;
    std::vector<bool> changed_rows_;
    std::function<void(std::string_view)> answer_;
};

void append_utf8(std::string& out, char32_t code_point);

}  // namespace vtscreen
