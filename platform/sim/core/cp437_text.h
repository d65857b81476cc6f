// Code page 437, the text screen's characters, and UTF-8, the host's: the
// conversions the profile loader, the devices and the screen snapshots
// share.
#ifndef KORVANE_SIM_CP437_TEXT_H
#define KORVANE_SIM_CP437_TEXT_H

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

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
