#include "platform/sim/harness/screen.h"

#include <cstdio>

#include "platform/sim/bios/video.h"
#include "platform/sim/core/simulated_pc.h"

namespace sim {

std::string Snapshot::raw(int y, int x, int len) const {
  std::string s;
  for (int c = x; c < x + len && c <= kCols; ++c)
    s.push_back(char(cells[y - 1][c - 1].ch));
  return s;
}

std::string Snapshot::line(int y) const {
  std::string s;
  for (int c = 0; c < kCols; ++c)
    s += cp437_utf8(cells[y - 1][c].ch);
  return s;
}

std::string Snapshot::text() const {
  std::string s;
  for (int r = 1; r <= kRows; ++r) {
    s += line(r);
    s.push_back('\n');
  }
  return s;
}

std::string Snapshot::cells_dump() const {
  std::string s;
  char buf[8];
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      std::snprintf(buf, sizeof buf, c ? " %02X%02X" : "%02X%02X",
                    cells[r][c].ch, cells[r][c].attr);
      s += buf;
    }
    s.push_back('\n');
  }
  return s;
}

bool Snapshot::operator==(const Snapshot &o) const {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (!(cells[r][c] == o.cells[r][c]))
        return false;
  return cursor_row == o.cursor_row && cursor_col == o.cursor_col &&
         cursor_hidden == o.cursor_hidden;
}

Snapshot snapshot(const Machine &m) {
  Snapshot s;
  Video *v = m.find<Video>();
  uint16_t seg = v ? v->segment(m) : 0xB800;
  for (int r = 0; r < Snapshot::kRows; ++r)
    for (int c = 0; c < Snapshot::kCols; ++c) {
      uint16_t off = uint16_t((r * Snapshot::kCols + c) * 2);
      s.cells[r][c].ch = m.rd8(seg, off);
      s.cells[r][c].attr = m.rd8(seg, uint16_t(off + 1));
    }
  if (v) {
    s.cursor_col = v->cursor_col(m);
    s.cursor_row = v->cursor_row(m);
    s.cursor_hidden = v->cursor_hidden(m);
    s.cursor_shape = m.rd16(0x40, 0x60);
    s.mode = m.rd8(0x40, 0x49);
  }
  return s;
}

} // namespace sim
