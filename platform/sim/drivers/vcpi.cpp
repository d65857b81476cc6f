// The Virtual Control Program Interface of a V86-mode memory manager, at
// INT 67h AH=DEh: AL=00h, the installation check, answers AH = 0 and
// BX = the version (BH major, BL minor); AL=03h answers AH = 0 and EDX =
// the free 4 KB pages. A manager that cannot serve VCPI at the time (one
// not in V86 mode, as DOSBox's) refuses the check with an error in AH but
// still counts the free pages. Other VCPI functions go on to the
// expanded memory manager.
//
// Profile table [vcpi] (present when the table has any key):
//   installed   false: no VCPI
//   version     "1.00"
//   free_pages  DX of function DE03h
//   error       AH of the installation check (default 0; 84h: refused)
#include "platform/sim/core/device.h"
#include "platform/sim/core/sw_version.h"

namespace sim {
namespace {

class Vcpi : public Device {
public:
  const char *section() const override { return "vcpi"; }

  void configure(Table &t) override {
    present_ = t.flag("installed", !t.keys().empty());
    version_ = read_version(t, "version", version_);
    free_ = t.u16("free_pages", free_);
    error_ = t.u8("error", error_);
  }

  void install(Machine &m) override {
    if (!present_)
      return;
    m.add_service(0x67, [this](Machine &, Regs &r) {
      if (r.ax == 0xDE00) {
        r.set_ah(error_);
        if (error_ == 0)
          r.bx = version_.word();
        return true;
      }
      if (r.ax == 0xDE03) {
        r.set_ah(0);
        r.dx = free_;
        return true;
      }
      return false;
    });
  }

private:
  bool present_ = false;
  VersionText version_{1, 0};
  uint16_t free_ = 0;
  uint8_t error_ = 0;
};

} // namespace

SIM_DEVICE(Vcpi);

} // namespace sim
