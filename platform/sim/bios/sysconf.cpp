// The BIOS system configuration service, INT 15h AH=C0h: ES:BX gives the
// far address of the configuration table, which lies in the ROM.
//
// Profile table [sysconf]:
//   supported  false: the BIOS lacks the function (carry set, AH = error)
//   error      AH when the function is missing (default 86h)
//   at         where the table lies ("F000:E6F5")
//   length     the table's byte count word (default 8)
//   model, submodel, revision   identification bytes
//   features   feature bytes 1-5 (array of up to five bytes)
//   tail       bytes from offset 10 on (vendor data, text or byte array)
// Without a [sysconf] table the BIOS lacks the function, as the PC and
// the PC XT BIOS did.
#include <vector>

#include "platform/sim/core/defaults.h"
#include "platform/sim/core/device.h"

namespace sim {
namespace {

class SysConfig : public Device {
public:
  const char *section() const override { return "sysconf"; }

  void configure(Table &t) override {
    // An empty table configures nothing, like an absent one.
    present_ = !t.keys().empty();
    supported_ = t.flag("supported", true);
    error_ = t.u8("error", kSysconfMissing);
    at_ = t.addr("at", at_);
    length_ = t.u16("length", 8);
    model_ = t.u8("model", 0xFC);
    submodel_ = t.u8("submodel", 0x00);
    revision_ = t.u8("revision", 0x00);
    if (t.has("features")) {
      std::vector<int64_t> f = t.integers("features", 0, 0xFF);
      if (f.size() > 5)
        t.fail("features", "at most five feature bytes");
      for (size_t i = 0; i < f.size(); ++i)
        features_[i] = static_cast<uint8_t>(f[i]);
    }
    if (t.has("tail"))
      tail_ = t.bytes("tail");
    // A long tail is the usual way out of place; the error names it.
    place_ = t.place(t.has("tail") ? "tail" : "at");
  }

  void install(Machine &m) override {
    if (!present_)
      supported_ = false;
    if (supported_) {
      std::vector<uint8_t> table;
      table.push_back(length_ & 0xFF);
      table.push_back(length_ >> 8);
      table.push_back(model_);
      table.push_back(submodel_);
      table.push_back(revision_);
      table.insert(table.end(), features_, features_ + 5);
      table.insert(table.end(), tail_.begin(), tail_.end());
      check_device_data(place_, at_, table.size(), m);
      m.write_bytes(at_.seg, at_.off, table.data(), table.size());
    }
    m.add_service(0x15, [this](Machine &, Regs &r) {
      if (r.ah() != 0xC0)
        return false;
      if (supported_) {
        r.es = at_.seg;
        r.bx = at_.off;
        r.set_ah(0x00);
        r.cf = false;
      } else {
        r.set_ah(error_);
        r.cf = true;
      }
      return true;
    });
  }

private:
  bool present_ = false, supported_ = false;
  uint8_t error_ = kSysconfMissing;
  SegOff at_{0xF000, 0xE6F5};
  uint16_t length_ = 8;
  uint8_t model_ = 0xFC, submodel_ = 0, revision_ = 0;
  uint8_t features_[5] = {0, 0, 0, 0, 0};
  std::vector<uint8_t> tail_;
  KeyPlace place_;
};

} // namespace

SIM_DEVICE(SysConfig);

} // namespace sim
