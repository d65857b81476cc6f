// An XMS driver (HIMEM.SYS and the like): INT 2Fh AX=4300h answers
// AL = 80h, AX=4310h gives the driver's entry point in ES:BX, and far calls
// there answer function 00h (version), 07h (A20 state) and 08h (free
// extended memory). Other functions answer AX = 0 with BL = 80h (not
// implemented), as the driver does for a function it lacks.
//
// Profile table [xms] (present when the table has any key):
//   installed   false: no driver, whatever else the table says
//   version     "3.00": the XMS version (AX of function 00h, BCD)
//   revision    "3.10": the driver's revision (BX of function 00h, BCD)
//   hma         true: the HMA exists (DX of function 00h)
//   a20         false: the A20 line is on (AX of function 07h)
//   free_kb     total free extended memory (DX of function 08h)
//   largest_kb  the largest free block (AX of function 08h)
//   error       BL of function 08h (0; 80h, 81h or A0h for its errors)
//   entry       the entry point (default 0C80:0010); five hook bytes
//               (a short jump over three NOPs) are placed there
//   entry_query false: AX=4310h is not answered (comes back unchanged), a
//               driver that answers the installation check only
#include "platform/sim/core/device.h"
#include "platform/sim/core/sw_version.h"

namespace sim {
namespace {

class XmsDriver : public Device {
public:
  const char *section() const override { return "xms"; }

  void configure(Table &t) override {
    present_ = t.flag("installed", !t.keys().empty());
    version_ = read_version(t, "version", version_, true);
    revision_ = read_version(t, "revision", revision_, true);
    hma_ = t.flag("hma", hma_);
    a20_ = t.flag("a20", a20_);
    free_kb_ = t.u16("free_kb", free_kb_);
    largest_kb_ = t.u16("largest_kb", largest_kb_);
    error_ = t.u8("error", error_);
    entry_ = t.addr("entry", entry_);
    place_ = t.place("entry");
    entry_query_ = t.flag("entry_query", entry_query_);
  }

  void install(Machine &m) override {
    if (!present_)
      return;
    m.add_service(0x2F, [this](Machine &, Regs &r) {
      if (r.ax == 0x4300) {
        r.set_al(0x80);
        return true;
      }
      if (r.ax == 0x4310 && entry_query_) {
        r.es = entry_.seg;
        r.bx = entry_.off;
        return true;
      }
      return false;
    });
    // A driver that gives no entry point has none to place.
    if (!entry_query_)
      return;
    const uint8_t hook[5] = {0xEB, 0x03, 0x90, 0x90, 0x90};
    check_device_data(place_, entry_, sizeof hook, m);
    m.write_bytes(entry_.seg, entry_.off, hook, sizeof hook);
    m.add_far_entry(entry_.seg, entry_.off,
                    [this](Machine &, Regs &r) { call(r); });
  }

private:
  void call(Regs &r) {
    switch (r.ah()) {
    case 0x00:
      r.ax = version_.bcd();
      r.bx = revision_.bcd();
      r.dx = hma_ ? 1 : 0;
      return;
    case 0x07:
      r.ax = a20_ ? 1 : 0;
      r.set_bl(0);
      return;
    case 0x08:
      r.ax = largest_kb_;
      r.dx = free_kb_;
      r.set_bl(error_);
      return;
    default:
      r.ax = 0;
      r.set_bl(0x80);
      return;
    }
  }

  bool present_ = false;
  KeyPlace place_;
  VersionText version_{3, 0}, revision_{3, 10};
  bool hma_ = true, a20_ = false, entry_query_ = true;
  uint16_t free_kb_ = 0, largest_kb_ = 0;
  uint8_t error_ = 0;
  SegOff entry_{0x0C80, 0x0010};
};

} // namespace

SIM_DEVICE(XmsDriver);

} // namespace sim
