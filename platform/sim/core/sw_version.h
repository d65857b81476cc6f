// Version texts of the software device models: "M.NN" (major, a dot and
// two minor digits), as DOS, Windows and the resident programs print them.
#ifndef KORVANE_SIM_SW_VERSION_H
#define KORVANE_SIM_SW_VERSION_H

#include <cstdint>
#include <string>

#include "platform/sim/core/bcd.h"
#include "platform/sim/core/profile.h"
#include "platform/sim/core/text_forms.h"

namespace sim {

struct VersionText {
  uint8_t major = 0, minor = 0;
  // Major in the high byte, minor in the low byte, both binary.
  uint16_t word() const { return uint16_t(major << 8 | minor); }
  // The same digits as packed BCD (APM): "1.02" gives 0102h.
  uint16_t bcd() const { return uint16_t(to_bcd(major) << 8 | to_bcd(minor)); }
};

// Parses "M.NN": major 0-255 (0-99 when bcd), minor exactly two digits.
inline bool parse_version_text(const std::string &s, VersionText &v,
                               bool bcd = false) {
  return parse_version(s, bcd ? 99 : 255, &v.major, &v.minor);
}

// Reads key as a version text; an absent key gives def.
inline VersionText read_version(Table &t, const char *key,
                                const VersionText &def, bool bcd = false) {
  if (!t.has(key))
    return def;
  VersionText v;
  if (!parse_version_text(t.str(key, ""), v, bcd))
    t.fail(key, bcd ? "expected a version \"M.NN\" (major 0-99)"
                    : "expected a version \"M.NN\" (major 0-255)");
  return v;
}

} // namespace sim

#endif
