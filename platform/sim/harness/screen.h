// Snapshots of the simulated text screen, as plain text and as exact cells.
#ifndef KORVANE_SIM_SCREEN_H
#define KORVANE_SIM_SCREEN_H

#include <cstdint>
#include <string>
#include <vector>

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

// The Unicode character of a code page 437 byte, as UTF-8 (control
// codes 01h-1Fh show their glyphs, 00h shows as a blank).
const char *cp437_utf8(uint8_t c);
char32_t cp437_unicode(uint8_t c);
// The code page 437 byte for a Unicode character, or -1.
int unicode_cp437(char32_t u);
// UTF-8 text to code page 437 bytes (ASCII as it stands); false when a
// character has no code page 437 byte.
bool utf8_to_cp437(const std::string &s, std::vector<uint8_t> *out);

} // namespace sim

#endif
