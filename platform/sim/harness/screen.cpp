#include "platform/sim/harness/screen.h"

#include <cstdio>

#include "platform/sim/bios/video.h"
#include "platform/sim/core/machine.h"

namespace sim {

namespace {

const char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8,
    0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4,
    0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192,
    0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C,
    0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035,
    0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E,
    0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050,
    0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059,
    0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062,
    0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5,
    0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF,
    0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED,
    0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC,
    0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D,
    0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C,
    0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1,
    0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265,
    0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void append_utf8(std::string &s, char32_t u) {
  if (u < 0x80) {
    s.push_back(char(u));
  } else if (u < 0x800) {
    s.push_back(char(0xC0 | (u >> 6)));
    s.push_back(char(0x80 | (u & 0x3F)));
  } else {
    s.push_back(char(0xE0 | (u >> 12)));
    s.push_back(char(0x80 | ((u >> 6) & 0x3F)));
    s.push_back(char(0x80 | (u & 0x3F)));
  }
}

struct Utf8Table {
  std::string s[256];
  Utf8Table() {
    for (int i = 0; i < 256; ++i)
      append_utf8(s[i], kCp437[i]);
  }
};

const Utf8Table &utf8_table() {
  static const Utf8Table t;
  return t;
}

} // namespace

char32_t cp437_unicode(uint8_t c) { return kCp437[c]; }
const char *cp437_utf8(uint8_t c) { return utf8_table().s[c].c_str(); }

int unicode_cp437(char32_t u) {
  if (u >= 0x20 && u < 0x7F)
    return int(u);
  for (int i = 1; i < 256; ++i)
    if (kCp437[i] == u)
      return i;
  return -1;
}

bool utf8_to_cp437(const std::string &s, std::vector<uint8_t> *out) {
  out->clear();
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    int len = c < 0x80             ? 1
              : (c & 0xE0) == 0xC0 ? 2
              : (c & 0xF0) == 0xE0 ? 3
                                   : 4;
    char32_t u = len == 1 ? c : char32_t(c & (0x7F >> len));
    for (int k = 1; k < len; ++k) {
      if (i + k >= s.size())
        return false;
      u = (u << 6) | (s[i + k] & 0x3F);
    }
    i += len;
    // Control characters other than the glyph ones stand for themselves.
    int b = u < 0x80 ? int(u) : unicode_cp437(u);
    if (b < 0)
      return false;
    out->push_back(uint8_t(b));
  }
  return true;
}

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
