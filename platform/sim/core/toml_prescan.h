// Checks of a TOML text made before it is parsed, for inputs the TOML
// parser does not survive:
// - nesting: the parser and the profile loader recurse once per level, so
//   a header such as [a.a.a....] tens of thousands of levels deep would
//   overflow the stack;
// - a character beyond ASCII outside a text or comment, where TOML allows
//   none: the parser's whitespace test reaches an unreachable branch for
//   some of them (undefined behaviour).
#ifndef KORVANE_SIM_TOML_PRESCAN_H
#define KORVANE_SIM_TOML_PRESCAN_H

#include <string>

namespace sim {

// Deepest nesting a profile may have: header and dotted key parts plus
// inline tables and arrays. Real profiles nest three or four levels.
constexpr int kMaxTomlDepth = 64;

struct TomlProblem {
  int line = 0;        // 1-based; 0: none found
  std::string message; // the error to report
};

// Scans text as TOML (texts and comments skipped) and returns the first
// problem. The nesting count is an upper bound: every part of a key and
// every open bracket counts as a level.
TomlProblem toml_prescan(const std::string &text,
                         int max_depth = kMaxTomlDepth);

} // namespace sim

#endif
