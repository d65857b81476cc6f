#ifndef KORVANE_SIM_VIDEO_H
#define KORVANE_SIM_VIDEO_H

#include <string>
#include <vector>

#include "platform/sim/core/device.h"

namespace sim {

// Video BIOS (INT 10h) of a VGA, EGA, CGA or MDA on an 80x25 text screen
// kept in video memory (B800h, or B000h in monochrome mode 7; characters
// written in a graphics mode land there too), its part of the BIOS data
// area for the mode it is in, and the initial DOS screen.
//
// Profile table [video]:
//   mode         3      the mode at start: text 0-3 and 7, graphics 4-6 and
//                       0Dh-13h, as far as the adapter has it
//   adapter      "vga"  "vga", "ega", "cga" or "mda"
//   rows         screen rows (0040h:0084h holds rows - 1) and
//   char_height  character height (0040h:0085h): by default what the
//                adapter's BIOS keeps for the mode; the CGA and MDA BIOS
//                keep neither (both 0)
class Video : public Device {
public:
  const char *section() const override { return "video"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  enum class Adapter { Vga, Ega, Cga, Mda };
  Adapter adapter = Adapter::Vga;

  uint16_t segment(const Machine &m) const;
  // Teletype output of one character (CR, LF, BS, BEL, scrolling).
  void teletype(Machine &m, uint8_t c);
  int cursor_col(const Machine &m) const { return m.rd8(0x40, 0x50); }
  int cursor_row(const Machine &m) const { return m.rd8(0x40, 0x51); }
  void set_cursor(Machine &m, int col, int row);
  bool cursor_hidden(const Machine &m) const {
    return (m.rd16(0x40, 0x60) & 0x2000) != 0;
  }

  uint8_t mode = 3;
  unsigned bells = 0; // beeps sounded so far

private:
  bool service(Machine &m, Regs &r);
  // The BIOS data area of mode md, as setting the mode leaves it.
  void set_mode_data(Machine &m, uint8_t md);
  int rows_ = -1, char_height_ = -1; // -1: as the adapter's BIOS has it
  void scroll_window(Machine &m, int lines, uint8_t attr, int top, int left,
                     int bottom, int right, bool up);
};

// The DOS screen the program is started from: its lines, attribute and
// cursor.
class DosScreen : public Device {
public:
  const char *section() const override { return "screen"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  std::vector<std::vector<uint8_t>> lines;
  uint8_t attr = 0x07;
  int start_row = -1, start_col = 0; // 0-based; -1: below the last line
};

} // namespace sim

#endif
