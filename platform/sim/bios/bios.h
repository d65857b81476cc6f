#ifndef KORVANE_SIM_BIOS_H
#define KORVANE_SIM_BIOS_H

#include <vector>

#include "platform/sim/core/device.h"

namespace sim {

class Bios : public Device {
public:
  const char *section() const override { return "bios"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  // Floppy, coprocessor, 80x25 colour, two serial ports, one printer.
  uint16_t equipment = 0x4423;
  uint16_t memory_kb = 640;
  std::vector<uint8_t> date = {'0', '2', '/', '1', '0', '/', '9', '8'};
  uint8_t model = 0xFC;
  // The byte after the model byte (F000h:FFFFh), the ROM's checksum byte
  // on most machines.
  uint8_t submodel_byte = 0x00;
  std::vector<uint16_t> com = {0x3F8, 0x2F8};
  std::vector<uint16_t> lpt = {0x378};
};

} // namespace sim

#endif
