// Resident programs of the simulated PC modelled as devices (SmartDrive,
// pcANYWHERE III, PC-CACHE) and the power management of DOS and the BIOS
// (POWER.EXE, APM). The Software page's other installation checks are
// scripted [[answer]] rows.
//
// [resident] keys (absent: the program is not loaded):
//   smartdrv         "5.00"  SmartDrive: INT 2Fh AX=4A10h BX=0000h answers
//                            AX = BABEh and its version in BP
//   pcanywhere3      0xFFFE  pcANYWHERE III: AX of INT 16h AH=79h
//   pccache          "8.00"  PC-CACHE: INT 25h AL=FFh SI=4358h answers
//                            SI = 6378h, DX = version (DH major, DL minor)
//   pccache_segment  0xC800  ... and CX = its segment
// [power] keys:
//   power_exe        "1.00"  POWER.EXE: INT 2Fh AX=5400h answers AX =
//                            version, BX = 504Dh
//   apm              "1.02"  APM BIOS: INT 15h AX=5300h BX=0000h answers
//                            AX = version in BCD, BX = 504Dh, carry clear;
//                            without it the call fails with carry and
//                            AH = 86h
//   apm_flags        0x0003  CX of that answer
#include <cstdint>
#include <string>

#include "platform/sim/core/defaults.h"
#include "platform/sim/core/device.h"
#include "platform/sim/core/sw_version.h"

namespace sim {
namespace {

class ResidentSoft : public Device {
public:
  const char *section() const override { return "resident"; }

  void configure(Table &t) override {
    smartdrv_ = t.has("smartdrv");
    smartdrv_ver_ = read_version(t, "smartdrv", smartdrv_ver_);
    pca3_ = t.has("pcanywhere3");
    pca3_ax_ = t.u16("pcanywhere3", 0);
    pccache_ = t.has("pccache");
    pccache_ver_ = read_version(t, "pccache", pccache_ver_);
    pccache_seg_ = t.u16("pccache_segment", pccache_seg_);
  }

  void install(Machine &m) override {
    if (smartdrv_)
      m.add_service(0x2F, [this](Machine &, Regs &r) {
        if (r.ax != 0x4A10 || r.bx != 0x0000)
          return false;
        r.ax = 0xBABE;
        r.bp = smartdrv_ver_.word();
        r.bx = 0; // no dirty cache elements
        return true;
      });
    if (pca3_)
      m.add_service(0x16, [this](Machine &, Regs &r) {
        if (r.ah() != 0x79)
          return false;
        r.ax = pca3_ax_;
        return true;
      });
    if (pccache_)
      m.add_service(0x25, [this](Machine &, Regs &r) {
        if (r.al() != 0xFF || r.si != 0x4358)
          return false;
        r.si = 0x6378;
        r.cx = pccache_seg_;
        r.dx = pccache_ver_.word();
        r.cf = false;
        return true;
      });
  }

private:
  bool smartdrv_ = false;
  VersionText smartdrv_ver_{5, 0};
  bool pca3_ = false;
  uint16_t pca3_ax_ = 0;
  bool pccache_ = false;
  VersionText pccache_ver_{8, 0};
  uint16_t pccache_seg_ = 0xC800;
};

class PowerMan : public Device {
public:
  const char *section() const override { return "power"; }

  void configure(Table &t) override {
    power_ = t.has("power_exe");
    power_ver_ = read_version(t, "power_exe", power_ver_);
    apm_ = t.has("apm");
    apm_ver_ = read_version(t, "apm", apm_ver_, true);
    apm_flags_ = t.u16("apm_flags", apm_flags_);
  }

  void install(Machine &m) override {
    if (power_)
      m.add_service(0x2F, [this](Machine &, Regs &r) {
        if (r.ax != 0x5400)
          return false;
        r.ax = power_ver_.word();
        r.bx = 0x504D;
        return true;
      });
    m.add_service(0x15, [this](Machine &, Regs &r) {
      if (r.ax != 0x5300)
        return false;
      if (!apm_ || r.bx != 0x0000) {
        r.set_ah(kApmMissing); // function not supported / no such device
        r.cf = true;
        return true;
      }
      r.ax = apm_ver_.bcd();
      r.bx = 0x504D;
      r.cx = apm_flags_;
      r.cf = false;
      return true;
    });
  }

private:
  bool power_ = false;
  VersionText power_ver_{1, 0};
  bool apm_ = false;
  VersionText apm_ver_{1, 2};
  uint16_t apm_flags_ = 0x0003;
};

} // namespace

SIM_DEVICE(ResidentSoft);
SIM_DEVICE(PowerMan);

} // namespace sim
