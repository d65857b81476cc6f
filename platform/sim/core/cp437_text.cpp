#include "platform/sim/core/cp437_text.h"

#include "console/cp437.h"

namespace sim {

namespace {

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
      append_utf8(s[i], Cp437Unicode(uint8_t(i)));
  }
};

const Utf8Table &utf8_table() {
  static const Utf8Table t;
  return t;
}

} // namespace

char32_t cp437_unicode(uint8_t c) { return Cp437Unicode(c); }
const char *cp437_utf8(uint8_t c) { return utf8_table().s[c].c_str(); }

int unicode_cp437(char32_t u) {
  if (u >= 0x20 && u < 0x7F)
    return int(u);
  for (int i = 1; i < 256; ++i)
    if (Cp437Unicode(uint8_t(i)) == u)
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

} // namespace sim
