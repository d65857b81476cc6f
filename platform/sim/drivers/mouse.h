// The resident mouse driver at INT 33h: the common mouse interface, and
// the identification calls of the Mouse Systems and Logitech drivers.
#ifndef KORVANE_SIM_MOUSE_H
#define KORVANE_SIM_MOUSE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/core/device.h"

namespace sim {

class MouseDriver : public Device {
public:
  enum class Family { None, MouseSystems, Logitech, Microsoft };

  const char *section() const override { return "mouse"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  // How often the driver has been reset (INT 33h AX=0000h) since install.
  int resets() const { return resets_; }
  Family family() const { return family_; }

private:
  bool answer(Machine &m, Regs &r);

  Family family_ = Family::None;
  int resets_ = 0;
  uint8_t major_ = 8, minor_ = 20;                   // driver version
  uint16_t buttons_ = 0xFFFF;                        // reset: BX
  uint8_t type_ = 4, irq_ = 12;                      // AX=0024h: CH, CL
  uint16_t language_ = 0;                            // AX=0023h: BX
  uint16_t hspeed_ = 50, vspeed_ = 50, dspeed_ = 50; // AX=001Bh
  bool ballpoint_ = false;                           // AX=0030h
  uint16_t flags_ = 0x0000;                          // AX=0025h: AX
  static constexpr size_t kPathAt = 0x20; // the path in the resident data
  static constexpr size_t kMaxPath = 128; // bytes, its zero included
  std::vector<uint8_t> ini_path_;         // AX=0034h: ES:DX, code page 437
  uint16_t ballistics_bx_ = 0, ballistics_cx_ = 0; // Logitech AX=1F6Ch
  uint16_t hand_ = 0;                              // Logitech AX=216Ch: BX
  SegOff data_{0x0E00, 0x0000};                    // the driver's resident data
  KeyPlace data_place_; // where data_at stands, for install
};

} // namespace sim

#endif
