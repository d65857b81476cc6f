// The EGA Register Interface, asked for at INT 10h with AH=FAh and
// BX=0: when present, ES:BX gives the far address of its version bytes
// (major, minor, packed BCD). Without it the call comes back with BX
// unchanged, as from a video BIOS that ignores the request. Every other
// INT 10h call goes on to the video BIOS.
//
// Profile table [egari]:
//   version  "2.00" (absent: no EGA Register Interface)
//   installed  false: none, whatever the version says; true without a
//            version: the call answers with `at` but places no bytes
//            there, so the version shown is whatever memory holds at
//            that address (a ROM, another driver's data, a [[memory]]
//            row), as on machines whose video BIOS answers the call with
//            an address it has no version bytes at
//   at       where the version bytes lie (default 0E00:00A0; offset
//            not 0000h)
#include "platform/sim/core/bcd.h"
#include "platform/sim/core/device.h"
#include "platform/sim/core/text_forms.h"

namespace sim {
namespace {

class EgaRegisterInterface : public Device {
public:
  const char *section() const override { return "egari"; }

  void configure(Table &t) override {
    if (t.has("version")) {
      uint8_t maj = 0, min = 0;
      if (!parse_version(t.str("version", ""), 99, &maj, &min))
        t.fail("version", "expected a version like \"2.00\"");
      present_ = own_ = true;
      major_ = to_bcd(maj);
      minor_ = to_bcd(min);
    }
    present_ = t.flag("installed", present_);
    at_ = t.addr("at", at_);
    if (at_.off == 0) // BX = 0 means absent
      t.fail("at", "the offset must not be 0000h");
    place_ = t.place("at");
  }

  void install(Machine &m) override {
    if (present_ && own_) {
      check_device_data(place_, at_, 2, m);
      m.wr8(at_.seg, at_.off, major_);
      m.wr8(at_.seg, at_.off + 1, minor_);
    }
    m.add_service(0x10, [this](Machine &, Regs &r) {
      if (r.ah() != 0xFA)
        return false;
      if (present_) {
        r.es = at_.seg;
        r.bx = at_.off;
      }
      return true;
    });
  }

private:
  bool present_ = false, own_ = false; // own_: the version bytes are ours
  uint8_t major_ = 0, minor_ = 0;
  SegOff at_{0x0E00, 0x00A0}; // after the mouse driver's longest data
  KeyPlace place_;
};

} // namespace

SIM_DEVICE(EgaRegisterInterface);

} // namespace sim
