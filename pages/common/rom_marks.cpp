#include "pages/common/rom_marks.h"

constexpr ROMMARK RomMarks[kRomMarks] = {{0xE076, 4}, {0xE845, 1}, {0x00F8, 2},
                                         {0xFFEA, 6}, {0xC000, 1}, {0xE710, 22},
                                         {0xE010, 9}};

namespace {

constexpr bool Fit() {
  for (const ROMMARK &m : RomMarks)
    if (m.len > kLongestMark)
      return false;
  return true;
}
static_assert(Fit(), "every mark within kLongestMark bytes");

} // namespace
