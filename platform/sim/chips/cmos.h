// The CMOS RAM and real-time clock of an AT-class machine (an MC146818 or
// a compatible chipset clock) at index port 70h and data port 71h.
#ifndef KORVANE_SIM_CMOS_H
#define KORVANE_SIM_CMOS_H

#include <vector>

#include "platform/sim/core/device.h"

namespace sim {

class Cmos : public Device {
public:
  const char *section() const override { return "cmos"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  // One access to port 70h (the index written) or 71h (the byte read or
  // written), and whether maskable interrupts were masked at that moment.
  // The log keeps the latest accesses (at least 32768).
  struct Access {
    uint16_t port;
    bool write;
    uint8_t index; // the register selected
    uint8_t value;
    bool masked;
  };
  const std::vector<Access> &accesses() const { return log_; }
  // Bit 7 of the last index written: NMI masked.
  bool nmi_masked() const { return nmi_masked_; }

private:
  uint8_t read(Machine &m, uint8_t index);
  void write(Machine &m, uint8_t index, uint8_t v);
  void record(const Machine &m, uint16_t port, bool write, uint8_t v);
  void catch_up(const Machine &m);
  void tick();
  bool running() const;

  bool present_ = true;
  unsigned size_ = 64;
  bool ps2_ = false;
  bool battery_ = true;
  int checksum_ = -1; // the stored checksum; -1: the right one
  std::vector<std::pair<uint8_t, uint8_t>> set_;
  uint8_t reg_[128] = {};
  uint8_t index_ = 0;
  bool nmi_masked_ = false;
  uint64_t next_update_us_ = 1000000;
  uint64_t last_c_read_us_ = 0;
  uint8_t flags_ = 0; // register C's update and alarm flags
  std::vector<Access> log_;
};

} // namespace sim

#endif
