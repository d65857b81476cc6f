// The BIOS fixed disk parameter table in the system ROM, where AT-class
// BIOSes keep it: 16-byte entries, entry n (from 1) at E401h + 16 x (n - 1)
// in segment F000h. An entry holds the cylinders (word at +0), heads (byte
// at +2), write precompensation cylinder (word at +5; FFFFh for none),
// control byte (+8: bit 3 for more than eight heads), landing zone (word
// at +0Ch) and sectors per track (byte at +0Eh); the other bytes are 0.
//
// Profile table [disk_table]:
//   standard     true: types 1-23 as the IBM PC AT BIOS has them (type 15
//                reserved, all zeros); false: no standard types
//   at           where entry 1 lies (default F000:E401)
//   [[disk_table.type]]   n, cylinders, heads, precomp, landing, sectors:
//                an entry of its own (over a standard one)
#include <vector>

#include "platform/sim/core/device.h"

namespace sim {
namespace {

struct DiskType {
  unsigned n, cylinders, heads, precomp, landing, sectors;
};

const unsigned kNone = 0xFFFF;
const DiskType kStandard[] = {
    {1, 306, 4, 128, 305, 17},    {2, 615, 4, 300, 615, 17},
    {3, 615, 6, 300, 615, 17},    {4, 940, 8, 512, 940, 17},
    {5, 940, 6, 512, 940, 17},    {6, 615, 4, kNone, 615, 17},
    {7, 462, 8, 256, 511, 17},    {8, 733, 5, kNone, 733, 17},
    {9, 900, 15, kNone, 901, 17}, {10, 820, 3, kNone, 820, 17},
    {11, 855, 5, kNone, 855, 17}, {12, 855, 7, kNone, 855, 17},
    {13, 306, 8, 128, 319, 17},   {14, 733, 7, kNone, 733, 17},
    {16, 612, 4, 0, 663, 17},     {17, 977, 5, 300, 977, 17},
    {18, 977, 7, kNone, 977, 17}, {19, 1024, 7, 512, 1023, 17},
    {20, 733, 5, 300, 732, 17},   {21, 733, 7, 300, 732, 17},
    {22, 733, 5, 300, 733, 17},   {23, 306, 4, 0, 336, 17},
};

class FixedDiskTable : public Device {
public:
  const char *section() const override { return "disk_table"; }

  void configure(Table &t) override {
    if (t.flag("standard", true))
      types_.assign(std::begin(kStandard), std::end(kStandard));
    at_ = t.addr("at", at_);
    place_ = t.place("at");
    for (Table &r : t.tables("type")) {
      DiskType d;
      d.n = unsigned(r.integer("n", 0, 1, 255));
      if (!r.has("n"))
        r.fail("n", "an entry needs its type number (n = 48)");
      d.cylinders = r.u16("cylinders", 0);
      d.heads = r.u8("heads", 0);
      d.precomp = r.u16("precomp", 0);
      d.landing = r.u16("landing", 0);
      d.sectors = r.u8("sectors", 0);
      types_.push_back(d);
    }
  }

  void install(Machine &m) override {
    unsigned last = 0; // the table runs up to its highest type's entry
    for (const DiskType &d : types_)
      last = d.n > last ? d.n : last;
    if (last)
      check_device_data(place_, at_, 16 * last, m);
    for (const DiskType &d : types_) {
      const uint16_t e = uint16_t(at_.off + 16 * (d.n - 1));
      for (int i = 0; i < 16; ++i)
        m.wr8(at_.seg, uint16_t(e + i), 0);
      m.wr16(at_.seg, e, uint16_t(d.cylinders));
      m.wr8(at_.seg, uint16_t(e + 2), uint8_t(d.heads));
      m.wr16(at_.seg, uint16_t(e + 5), uint16_t(d.precomp));
      m.wr8(at_.seg, uint16_t(e + 8), d.heads > 8 ? 0x08 : 0x00);
      m.wr16(at_.seg, uint16_t(e + 0x0C), uint16_t(d.landing));
      m.wr8(at_.seg, uint16_t(e + 0x0E), uint8_t(d.sectors));
    }
  }

private:
  std::vector<DiskType> types_;
  SegOff at_{0xF000, 0xE401};
  KeyPlace place_;
};

} // namespace

SIM_DEVICE(FixedDiskTable);

} // namespace sim
