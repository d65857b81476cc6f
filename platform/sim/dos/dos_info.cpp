// DOS identification of the simulated PC: the version calls (INT 21h 30h
// and 3306h), the MS-DOS 7 check (INT 2Fh 4A33h), the verify flag (INT 21h
// 54h), "set date" refusing invalid dates (INT 21h 2Bh, which several
// installation checks rely on), and the Windows identification call (INT
// 2Fh 160Ah).
//
// [dos] keys read here (the Ctrl-Break state `break` is read by the DOS
// core):
//   version       "6.22"   what INT 21h 30h reports (AL major, AH minor)
//   oem           0xFF     OEM number (BH of INT 21h 30h)
//   serial        0        24-bit user serial number (BL:CX)
//   true_version  "6.22"   INT 21h 3306h (BL major, BH minor); defaults to
//                          version; "none" for a DOS without the call,
//                          which answers AL = FFh and leaves BX alone
//   msdos7        false    INT 2Fh 4A33h answers AX = 0 (Windows 95's DOS)
//   verify        0        verify flag (AL of INT 21h 54h)
// [windows]:
//   mode          0        0 not running (no answer), 2 standard, 3
//                          enhanced; any other value is answered as it is
//   version       "3.10"   BH major, BL minor of INT 2Fh 160Ah
#include <cstdint>
#include <string>

#include "platform/sim/core/device.h"
#include "platform/sim/core/sw_version.h"
#include "platform/sim/core/text_forms.h"

namespace sim {
namespace {

bool valid_date(uint16_t year, uint8_t month, uint8_t day) {
  return year >= 1980 && year <= 2099 && civil_date_valid(year, month, day);
}

class DosInfo : public Device {
public:
  const char *section() const override { return "dos"; }

  void configure(Table &t) override {
    version_ = read_version(t, "version", version_);
    oem_ = t.u8("oem", oem_);
    serial_ = uint32_t(t.integer("serial", 0, 0, 0xFFFFFF));
    if (t.has("true_version") && t.str("true_version", "") == "none") {
      has_true_ = false;
    } else {
      true_ = read_version(t, "true_version", version_);
    }
    msdos7_ = t.flag("msdos7", false);
    verify_ = t.u8("verify", 0);
  }

  void install(Machine &m) override {
    m.add_service(0x21, [this](Machine &, Regs &r) { return int21(r); });
    m.add_service(0x2F, [this](Machine &, Regs &r) {
      if (r.ax != 0x4A33 || !msdos7_)
        return false;
      r.ax = 0x0000;
      return true;
    });
  }

private:
  bool int21(Regs &r) {
    switch (r.ah()) {
    case 0x30:
      r.set_al(version_.major);
      r.set_ah(version_.minor);
      r.set_bh(oem_);
      r.set_bl(uint8_t(serial_ >> 16));
      r.cx = uint16_t(serial_);
      return true;
    case 0x33:
      if (r.al() != 0x06)
        return false;
      if (!has_true_) {
        r.set_al(0xFF); // unknown subfunction; BX as it was
        return true;
      }
      r.set_bl(true_.major);
      r.set_bh(true_.minor);
      r.dx = 0x1000; // revision 0, DOS in the HMA
      return true;
    case 0x54:
      r.set_al(verify_);
      return true;
    case 0x2B:
      // Set date: this machine's clock is not set by the program; only
      // the refusal of an invalid date is modelled.
      if (valid_date(r.cx, r.dh(), r.dl()))
        return false;
      r.set_al(0xFF);
      return true;
    default:
      return false;
    }
  }

  VersionText version_{6, 22};
  VersionText true_{6, 22};
  bool has_true_ = true;
  uint8_t oem_ = 0xFF;
  uint32_t serial_ = 0;
  bool msdos7_ = false;
  uint8_t verify_ = 0;
};

class WindowsInfo : public Device {
public:
  const char *section() const override { return "windows"; }

  void configure(Table &t) override {
    mode_ = t.u16("mode", 0);
    version_ = read_version(t, "version", version_);
  }

  void install(Machine &m) override {
    m.add_service(0x2F, [this](Machine &, Regs &r) {
      if (r.ax != 0x160A || mode_ == 0)
        return false;
      r.ax = 0x0000;
      r.bx = version_.word();
      r.cx = mode_;
      return true;
    });
  }

private:
  uint16_t mode_ = 0;
  VersionText version_{3, 10};
};

} // namespace

SIM_DEVICE(DosInfo);
SIM_DEVICE(WindowsInfo);

} // namespace sim
