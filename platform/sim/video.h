#ifndef KORVANE_SIM_VIDEO_H
#define KORVANE_SIM_VIDEO_H

#include <string>
#include <vector>

#include "platform/sim/device.h"

namespace sim {

// Video BIOS (INT 10h) on an 80x25 text screen kept in video memory
// (B800h, or B000h in monochrome mode 7), and the initial DOS screen.
class Video : public Device {
public:
  const char *section() const override { return "video"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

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
