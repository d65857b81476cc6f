// Snapshots of the simulated text screen, as plain text and as exact cells.
#ifndef KORVANE_SIM_SCREEN_H
#define KORVANE_SIM_SCREEN_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/core/cp437_text.h"

namespace sim {

class Machine;

struct Cell {
  uint8_t ch = 0x20, attr = 0x07;
  bool operator==(const Cell &o) const { return ch == o.ch && attr == o.attr; }
};

struct Snapshot {
  static constexpr int kRows = 25, kCols = 80;
  Cell cells[kRows][kCols];
  int cursor_row = 0, cursor_col = 0; // 0-based
  bool cursor_hidden = false;
  uint16_t cursor_shape = 0x0607; // start and end scan line (0040h:0060h)
  uint8_t mode = 3;               // the BIOS video mode (0040h:0049h)

  // Cell at 1-based column x, row y.
  const Cell &at(int x, int y) const { return cells[y - 1][x - 1]; }
  // Raw code page 437 bytes of row y (1-based), columns x .. x+len-1.
  std::string raw(int y, int x = 1, int len = kCols) const;
  // Row y as UTF-8 text.
  std::string line(int y) const;
  // The whole screen as UTF-8, 25 lines, trailing blanks kept.
  std::string text() const;
  // Exact cells: 25 lines of 80 "CCAA" groups (character, attribute in
  // hexadecimal) separated by blanks.
  std::string cells_dump() const;
  bool operator==(const Snapshot &o) const;
};

Snapshot snapshot(const Machine &m);

} // namespace sim

#endif
