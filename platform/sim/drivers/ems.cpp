// An expanded memory manager (EMM386, QEMM and the like) at INT 67h. The
// vector points into the manager's device driver, whose header at offset
// 0000h of the vector's segment carries the device name "EMMXXXX0" at
// offset 000Ah: that is how programs tell a manager from a bare vector.
// Answered: function 40h (status), 41h (page frame segment), 42h (free
// and total 16 KB pages), 46h (version); any other function answers
// AH = 84h (not defined). With a status other than 0 every function
// answers AH = that status (80h internal error, 81h hardware malfunction).
//
// Profile table [ems] (present when the table has any key):
//   installed    false: no manager
//   version      AL of function 46h, BCD (default 0x40: 4.0)
//   frame        BX of function 41h (default 0xE000)
//   total_pages  DX of function 42h
//   free_pages   BX of function 42h
//   status       AH of every function (default 0)
//   at           the INT 67h handler (default 0CA0:0040); the driver
//                header is at its segment, offset 0000h
//   name         the header's 8-byte device name (default "EMMXXXX0")
#include "platform/sim/core/device.h"

namespace sim {
namespace {

class ExpandedMemory : public Device {
public:
  const char *section() const override { return "ems"; }

  void configure(Table &t) override {
    present_ = t.flag("installed", !t.keys().empty());
    version_ = t.u8("version", version_);
    frame_ = t.u16("frame", frame_);
    total_ = t.u16("total_pages", total_);
    free_ = t.u16("free_pages", free_);
    if (free_ > total_)
      t.fail_pair("free_pages", "more free pages than total_pages",
                  "total_pages", "fewer pages than the free pages");
    status_ = t.u8("status", status_);
    at_ = t.addr("at", at_);
    place_ = t.place("at");
    if (t.has("name")) {
      name_ = t.bytes("name");
      if (name_.size() != 8)
        t.fail("name", "a device name is 8 characters");
    }
  }

  void install(Machine &m) override {
    if (!present_)
      return;
    // The character device's header: no next driver, attribute C000h.
    check_device_data(place_, SegOff{at_.seg, 0}, 0x12, m);
    if (at_.off >= 0x12)
      check_device_data(place_, at_, 1, m);
    m.wr16(at_.seg, 0x00, 0xFFFF);
    m.wr16(at_.seg, 0x02, 0xFFFF);
    m.wr16(at_.seg, 0x04, 0xC000);
    m.write_bytes(at_.seg, 0x0A, name_.data(), name_.size());
    if (at_.off >= 0x12)
      m.wr8(at_.seg, at_.off, 0xCF);
    m.set_vector(0x67, at_.seg, at_.off);
    m.add_service(0x67, [this](Machine &, Regs &r) {
      if (status_ != 0) {
        r.set_ah(status_);
        return true;
      }
      switch (r.ah()) {
      case 0x40:
        break;
      case 0x41:
        r.bx = frame_;
        break;
      case 0x42:
        r.bx = free_;
        r.dx = total_;
        break;
      case 0x46:
        r.set_al(version_);
        break;
      default:
        r.set_ah(0x84);
        return true;
      }
      r.set_ah(0x00);
      return true;
    });
  }

private:
  bool present_ = false;
  uint8_t version_ = 0x40, status_ = 0;
  uint16_t frame_ = 0xE000, total_ = 0, free_ = 0;
  SegOff at_{0x0CA0, 0x0040};
  KeyPlace place_;
  std::vector<uint8_t> name_{'E', 'M', 'M', 'X', 'X', 'X', 'X', '0'};
};

} // namespace

SIM_DEVICE(ExpandedMemory);

} // namespace sim
