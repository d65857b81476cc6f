// A DPMI host (Windows in enhanced mode, a DOS extender, CWSDPMI and the
// like) at INT 2Fh: AX=1687h answers AX = 0, BX = flags (bit 0: 32-bit
// programs), CL = the processor (2 80286, 3 80386, 4 80486, ...),
// DH:DL = the version, SI = paragraphs of the host's private data and
// ES:DI = the mode switch entry. AX=1686h answers AX = 0 only when the
// caller runs in protected mode; a real-mode or V86-mode caller gets no
// answer (AX comes back as it went in).
//
// Profile table [dpmi] (present when the table has any key):
//   installed       false: no host
//   version         "0.90"
//   cpu             CL (default 3)
//   flags           BX (default 0x0001)
//   private_paras   SI (default 0)
//   entry           ES:DI (default 0D00:0000)
//   protected_mode  true: the program runs in protected mode (1686h
//                   answers AX = 0)
#include "platform/sim/core/device.h"
#include "platform/sim/core/sw_version.h"

namespace sim {
namespace {

class DpmiHost : public Device {
public:
  const char *section() const override { return "dpmi"; }

  void configure(Table &t) override {
    present_ = t.flag("installed", !t.keys().empty());
    version_ = read_version(t, "version", version_);
    cpu_ = t.u8("cpu", cpu_);
    flags_ = t.u16("flags", flags_);
    paras_ = t.u16("private_paras", paras_);
    entry_ = t.addr("entry", entry_);
    protected_ = t.flag("protected_mode", protected_);
  }

  void install(Machine &m) override {
    if (!present_)
      return;
    m.add_service(0x2F, [this](Machine &, Regs &r) {
      if (r.ax == 0x1686) {
        if (!protected_)
          return false;
        r.ax = 0;
        return true;
      }
      if (r.ax != 0x1687)
        return false;
      r.ax = 0;
      r.bx = flags_;
      r.set_cl(cpu_);
      r.dx = version_.word();
      r.si = paras_;
      r.es = entry_.seg;
      r.di = entry_.off;
      return true;
    });
  }

private:
  bool present_ = false;
  VersionText version_{0, 90};
  uint8_t cpu_ = 3;
  uint16_t flags_ = 0x0001, paras_ = 0;
  SegOff entry_{0x0D00, 0x0000};
  bool protected_ = false;
};

} // namespace

SIM_DEVICE(DpmiHost);

} // namespace sim
