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
#include <cstdio>

#include "platform/sim/device.h"

namespace sim {
namespace {

class IpxDriver : public Device {
public:
  const char *section() const override { return "ipx"; }

  void configure(Table &t) override {
    if (t.has("version")) {
      const std::string v = t.str("version", "");
      unsigned maj = 0, min = 0;
      char end = 0;
      if (std::sscanf(v.c_str(), "%u.%2u%c", &maj, &min, &end) != 2 ||
          maj > 255 || v.size() < 4 || v[v.size() - 3] != '.')
        t.fail("version", "expected a version like \"3.12\"");
      odi_ = true;
      major_ = uint8_t(maj);
      minor_ = uint8_t(min);
    }
    present_ = t.flag("installed", odi_);
    at_ = t.addr("at", at_);
  }

  void install(Machine &m) override {
    if (!present_)
      return;
    if (odi_) {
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
  SegOff at_{0x0D80, 0x0010};
};

} // namespace

SIM_DEVICE(IpxDriver, 650);

} // namespace sim
