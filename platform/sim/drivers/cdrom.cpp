// The CD-ROM extension (MSCDEX or CORELCDX) at the multiplex interrupt:
// its installation checks and version, over the "cdrom" drives of [disk].
//
// Profile table [cdrom]:
//   extension  "none"  "none", "mscdex" or "corelcdx"
//   version    "2.23"  INT 2Fh AX=150Ch: BH major, BL minor
//
// Installed, it answers INT 2Fh AX=1100h with AL = FFh (as the redirector
// it is), AX=1500h with BX = the number of CD-ROM drives and CX = the first
// (0 = A:; left as it was without one), AX=150Bh with BX = ADADh and AX
// non-zero for a CD-ROM drive, and AX=150Ch with the version; CORELCDX
// also answers AX=15FFh BX=0000h with BX = ABCDh. Without an extension
// nobody answers: AL of AX=1100h stays 00h.
#include "platform/sim/core/device.h"
#include "platform/sim/core/sw_version.h"
#include "platform/sim/dos/disk.h"

namespace sim {
namespace {

class CdromExtension : public Device {
public:
  const char *section() const override { return "cdrom"; }

  void configure(Table &t) override {
    const std::string e = t.str("extension", "none");
    if (e == "none")
      kind_ = Kind::None;
    else if (e == "mscdex")
      kind_ = Kind::Mscdex;
    else if (e == "corelcdx")
      kind_ = Kind::Corelcdx;
    else
      t.fail("extension", "expected \"none\", \"mscdex\" or \"corelcdx\"");
    version_ = read_version(t, "version", version_);
  }

  void install(Machine &m) override {
    if (kind_ == Kind::None)
      return;
    m.add_service(0x2F,
                  [this](Machine &mm, Regs &r) { return service(mm, r); });
  }

private:
  enum class Kind { None, Mscdex, Corelcdx };

  bool service(Machine &m, Regs &r) {
    const DiskDrives *disks = m.find<DiskDrives>();
    std::vector<char> cd;
    for (const Drive &d : disks->drives())
      if (d.kind == Drive::Kind::Cdrom)
        cd.push_back(d.letter);
    switch (r.ax) {
    case 0x1100:
      r.set_al(0xFF);
      return true;
    case 0x1500:
      r.bx = uint16_t(cd.size());
      if (!cd.empty())
        r.cx = uint16_t(cd[0] - 'A');
      r.set_al(0xFF);
      return true;
    case 0x150B: {
      const Drive *d = r.cx < 26 ? disks->drive(char('A' + r.cx)) : nullptr;
      r.ax = d && d->kind == Drive::Kind::Cdrom ? 0x5AD8 : 0x0000;
      r.bx = 0xADAD;
      return true;
    }
    case 0x150C:
      r.bx = version_.word();
      return true;
    case 0x15FF:
      if (kind_ != Kind::Corelcdx || r.bx != 0x0000)
        return false;
      r.bx = 0xABCD;
      return true;
    default:
      return false;
    }
  }

  Kind kind_ = Kind::None;
  VersionText version_{2, 23};
};

} // namespace

SIM_DEVICE(CdromExtension);

} // namespace sim
