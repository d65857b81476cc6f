// The NetWare shell's IPX driver, asked at INT 2Fh AX=7A00h: AL = FFh,
// ES:DI its far entry point (ES:0000h here) and CX = ES; an IPXODI driver
// also points ES:BX at two version bytes (major, minor), an older one
// leaves BX as it was. Without it the call comes back unchanged.
//
// Profile table [ipx]:
//   version    "3.12": an IPXODI driver with that version at ES:BX
//   installed  true without a version: an older driver (BX unchanged);
//              false: none, whatever the version says
//   at         ES:BX of the version bytes (default 0D80:0010); at xxxx:FFFF
//              the minor byte is at xxxx:0000
#include "platform/sim/core/defaults.h"
#include "platform/sim/core/device.h"
#include "platform/sim/core/sw_version.h"

namespace sim {
namespace {

class IpxDriver : public Device {
public:
  const char *section() const override { return "ipx"; }

  void configure(Table &t) override {
    if (t.has("version")) {
      const VersionText v = read_version(t, "version", VersionText{});
      odi_ = true;
      major_ = v.major;
      minor_ = v.minor;
    }
    present_ = t.flag("installed", odi_);
    at_ = t.addr("at", at_);
    place_ = t.place("at");
  }

  void install(Machine &m) override {
    if (!present_)
      return;
    if (odi_) {
      // Byte by byte: at xxxx:FFFF the minor byte wraps to xxxx:0000, as
      // the page reads it.
      check_device_data(place_, at_, 1, m);
      check_device_data(place_, SegOff{at_.seg, uint16_t(at_.off + 1)}, 1, m);
      m.wr8(at_.seg, at_.off, major_);
      m.wr8(at_.seg, uint16_t(at_.off + 1), minor_);
    }
    m.add_service(0x2F, [this](Machine &, Regs &r) {
      if (r.ax != 0x7A00)
        return false;
      r.set_al(0xFF);
      r.es = at_.seg;
      r.di = 0x0000;
      r.cx = at_.seg;
      if (odi_)
        r.bx = at_.off;
      return true;
    });
  }

private:
  bool present_ = false, odi_ = false;
  uint8_t major_ = 0, minor_ = 0;
  SegOff at_{kIpxSegment, kIpxOffset};
  KeyPlace place_;
};

} // namespace

SIM_DEVICE(IpxDriver);

} // namespace sim
