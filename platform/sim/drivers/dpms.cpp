// A DOS Protected Mode Services server (Novell DOS 7's DPMS.EXE) at
// INT 2Fh AX=43E0h BX=0000h CX=4450h DX=4D53h ("DPMS"): it answers AX = 0
// with the carry clear and its 19-byte record at ES:DI: "DPMS", the
// version word (major in the high byte), the OEM name (8 bytes, zero
// after a shorter name), the OEM version word, the flags word and the
// processor byte. The record is written into the caller's buffer at ES:DI,
// or, with record_at, the server leaves it where it keeps it and answers
// ES:DI pointing there.
//
// Profile table [dpms] (present when the table has any key):
//   installed    false: no server
//   version      "1.00"
//   oem          the OEM name, up to 8 bytes (default "NOVELL")
//   oem_version  "1.00"
//   flags        the flags word (default 0x0002: server enabled)
//   cpu          the processor byte (default 3)
//   record_at    where the server keeps its record (default: none, it
//                fills the caller's)
//   record       bytes written instead of the record, any number of them
//                (a server that answers more than the record)
#include "platform/sim/core/device.h"
#include "platform/sim/core/sw_version.h"

namespace sim {
namespace {

class DpmsServer : public Device {
public:
  const char *section() const override { return "dpms"; }

  void configure(Table &t) override {
    present_ = t.flag("installed", !t.keys().empty());
    VersionText version = read_version(t, "version", {1, 0});
    std::vector<uint8_t> oem{'N', 'O', 'V', 'E', 'L', 'L'};
    if (t.has("oem")) {
      oem = t.bytes("oem");
      if (oem.size() > 8)
        t.fail("oem", "an OEM name is at most 8 characters");
    }
    VersionText oem_version = read_version(t, "oem_version", {1, 0});
    uint16_t flags = t.u16("flags", 0x0002);
    uint8_t cpu = t.u8("cpu", 3);
    own_ = t.has("record_at");
    at_ = t.addr("record_at", at_);
    place_ = t.place("record_at");

    record_ = {'D',
               'P',
               'M',
               'S',
               uint8_t(version.word()),
               uint8_t(version.word() >> 8)};
    oem.resize(8, 0);
    record_.insert(record_.end(), oem.begin(), oem.end());
    for (uint16_t w : {oem_version.word(), flags}) {
      record_.push_back(uint8_t(w));
      record_.push_back(uint8_t(w >> 8));
    }
    record_.push_back(cpu);
    if (t.has("record"))
      record_ = t.bytes("record");
  }

  void install(Machine &m) override {
    if (!present_)
      return;
    if (own_) {
      check_device_data(place_, at_, record_.size(), m);
      m.write_bytes(at_.seg, at_.off, record_.data(), record_.size());
    }
    m.add_service(0x2F, [this](Machine &mm, Regs &r) {
      if (r.ax != 0x43E0 || r.bx != 0x0000 || r.cx != 0x4450 || r.dx != 0x4D53)
        return false;
      if (own_) {
        r.es = at_.seg;
        r.di = at_.off;
      } else {
        mm.write_bytes(r.es, r.di, record_.data(), record_.size());
      }
      r.ax = 0;
      r.cf = false;
      return true;
    });
  }

private:
  bool present_ = false, own_ = false;
  SegOff at_{0x0D40, 0x0000};
  KeyPlace place_;
  std::vector<uint8_t> record_;
};

} // namespace

SIM_DEVICE(DpmsServer);

} // namespace sim
