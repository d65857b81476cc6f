// System BIOS: the interrupt table, the BIOS data area, the ROM date and
// model byte, equipment (INT 11h) and memory size (INT 12h).
#include "platform/sim/bios/bios.h"

#include "platform/sim/core/defaults.h"

namespace sim {

namespace {
// Where the BIOS of an AT-class machine keeps its handlers (F000h:offset).
struct RomVector {
  uint8_t n;
  uint16_t off;
};
const RomVector kRomVectors[] = {
    {0x00, 0xFF53}, {0x05, 0xFF54}, {0x08, 0xFEA5}, {0x09, 0xE987},
    {0x0E, 0xEF57}, {0x11, 0xF84D}, {0x12, 0xF841}, {0x13, 0xEC59},
    {0x14, 0xE739}, {0x15, 0xF859}, {0x16, 0xE82E}, {0x17, 0xEFD2},
    {0x19, 0xE6F2}, {0x1A, 0xFE6E}, {0x1E, 0xEFC7}, {0x70, 0xFE6E},
};
} // namespace

void Bios::configure(Table &t) {
  equipment = t.u16("equipment", equipment);
  memory_kb = t.u16("memory_kb", memory_kb);
  if (t.has("date")) {
    date = t.bytes("date");
    if (date.size() != 8)
      t.fail("date", "the BIOS date is 8 characters, MM/DD/YY");
  }
  model = t.u8("model", model);
  submodel_byte = t.u8("submodel", submodel_byte);
  if (t.has("com")) {
    auto v = t.integers("com", 0, 0xFFFF);
    if (v.size() > 4)
      t.fail("com", "at most four serial port addresses");
    com.assign(v.begin(), v.end());
  }
  if (t.has("lpt")) {
    auto v = t.integers("lpt", 0, 0xFFFF);
    if (v.size() > 3)
      t.fail("lpt", "at most three parallel port addresses");
    lpt.assign(v.begin(), v.end());
  }
}

void Bios::install(Machine &m) {
  // Unused vectors point at an IRET in the system ROM.
  m.wr8(0xF000, 0xFF53, 0xCF);
  for (int n = 0; n < 256; ++n)
    m.set_vector(uint8_t(n), 0xF000, 0xFF53);
  for (const RomVector &v : kRomVectors)
    m.set_vector(v.n, 0xF000, v.off);

  m.wr16(0x40, 0x10, equipment);
  m.wr16(0x40, 0x13, memory_kb);
  for (size_t i = 0; i < 4; ++i)
    m.wr16(0x40, uint16_t(i * 2), i < com.size() ? uint16_t(com[i]) : 0);
  for (size_t i = 0; i < 3; ++i)
    m.wr16(0x40, uint16_t(8 + i * 2), i < lpt.size() ? uint16_t(lpt[i]) : 0);
  for (size_t i = 0; i < 4; ++i)
    m.wr8(0x40, uint16_t(0x7C + i), kSerialTimeout);
  for (size_t i = 0; i < 3; ++i)
    m.wr8(0x40, uint16_t(0x78 + i), kPrinterTimeout);

  m.write_bytes(0xF000, 0xFFF5, date.data(), date.size());
  m.wr8(0xF000, 0xFFFE, model);
  m.wr8(0xF000, 0xFFFF, submodel_byte);
  // The reset jump at FFFFh:0000h.
  const uint8_t jump[5] = {0xEA, 0x5B, 0xE0, 0x00, 0xF0};
  m.write_bytes(0xF000, 0xFFF0, jump, sizeof jump);

  m.add_service(0x11, [](Machine &mm, Regs &r) {
    r.ax = mm.rd16(0x40, 0x10);
    return true;
  });
  m.add_service(0x12, [](Machine &mm, Regs &r) {
    r.ax = mm.rd16(0x40, 0x13);
    return true;
  });
}

SIM_DEVICE(Bios);

} // namespace sim
