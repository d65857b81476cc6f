// Who the interrupt vectors point at once DOS has loaded the program:
// COMMAND.COM's handlers (INT 22h-24h), resident programs that hooked
// vectors, and handlers inside the program's own segment ([dos] psp). The
// BIOS and DOS devices set the ROM and DOS vectors before this; [[vector]]
// rows may still change any of them afterwards.
//
// Profile table [ivt]:
//   command_com  segment of COMMAND.COM's resident part: INT 22h, 23h and
//                24h point into it (absent: left as the BIOS set them)
//   program      vectors that point into the program's own segment, at
//                offset 0100h + 4 * vector
//   [[ivt.resident]]  a resident program: segment (required), hooks (the
//                vectors it took; each points at segment:0100h + 4 *
//                vector), note
#include "platform/sim/core/device.h"

#include <vector>

namespace sim {
namespace {

class VectorOwners : public Device {
public:
  const char *section() const override { return "ivt"; }

  void configure(Table &t) override {
    if (t.has("command_com")) {
      command_com_ = t.u16("command_com", 0);
      if (command_com_ == 0)
        t.fail("command_com", "a segment above 0000h");
    }
    for (int64_t n : t.integers("program", 0, 0xFF))
      program_.push_back(uint8_t(n));
    for (Table &r : t.tables("resident")) {
      if (!r.has("segment"))
        r.fail("hooks", "a resident program needs its segment");
      Resident p;
      p.seg = r.u16("segment", 0);
      if (p.seg == 0)
        r.fail("segment", "a segment above 0000h");
      for (int64_t n : r.integers("hooks", 0, 0xFF))
        p.hooks.push_back(uint8_t(n));
      r.str("note", "");
      residents_.push_back(p);
    }
  }

  void install(Machine &m) override {
    if (command_com_) {
      m.set_vector(0x22, command_com_, 0x0130);
      m.set_vector(0x23, command_com_, 0x0140);
      m.set_vector(0x24, command_com_, 0x0110);
    }
    for (const Resident &p : residents_)
      for (uint8_t n : p.hooks)
        m.set_vector(n, p.seg, Offset(n));
    for (uint8_t n : program_)
      m.set_vector(n, m.psp_seg, Offset(n));
  }

private:
  static uint16_t Offset(uint8_t n) { return uint16_t(0x0100 + 4 * n); }
  struct Resident {
    uint16_t seg = 0;
    std::vector<uint8_t> hooks;
  };
  uint16_t command_com_ = 0;
  std::vector<uint8_t> program_;
  std::vector<Resident> residents_;
};

} // namespace

SIM_DEVICE(VectorOwners);

} // namespace sim
