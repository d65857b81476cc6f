// The drives DOS knows on the simulated PC and its disk services.
#ifndef KORVANE_SIM_DISK_H
#define KORVANE_SIM_DISK_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/core/device.h"

namespace sim {

struct Drive {
  enum class Kind { Floppy, Fixed, Cdrom };
  char letter = 'C';
  Kind kind = Kind::Fixed;
  uint16_t bytes_per_sector = 512, sectors_per_cluster = 8;
  uint16_t clusters = 0, free_clusters = 0;
  std::array<uint8_t, 11> label{};      // blank-filled
  std::array<uint8_t, 8> file_system{}; // blank-filled
  uint32_t serial = 0;
  std::vector<uint8_t> directory;    // without drive and leading backslash
  uint16_t media_error = 0;          // non-zero: media information fails
  bool ready = true;                 // false: no disk in the drive
  uint16_t not_ready_error = 0x0053; // the media call's error then
};

// DOS disk services (INT 21h): boot drive (AX=3305h), current drive (19h,
// 0Eh), free space (36h), current directory (47h), media information
// (AX=6900h); and the BIOS count of fixed disks (0040h:0075h). See
// docs/profiles.md, [disk].
class DiskDrives : public Device {
public:
  const char *section() const override { return "disk"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  // The drive of letter c, or nullptr.
  const Drive *drive(char c) const;
  // Drive numbers count from 1 = A:; 0 is the current drive.
  const Drive *by_number(uint8_t n) const;
  const std::vector<Drive> &drives() const { return drives_; }

private:
  enum class MediaCall { Yes, Carry, None };
  bool service(Machine &m, Regs &r);
  // False when d is not ready and the critical error (INT 24h, at disk
  // area 0 DOS, 1 FAT) ends in Fail.
  bool ready(Machine &m, const Drive &d, uint8_t area) const;

  std::vector<Drive> drives_; // in letter order
  char current_ = 'C';
  char boot_ = 'C'; // 0: DOS without AX=3305h
  uint8_t fixed_disks_ = 1;
  MediaCall media_ = MediaCall::Yes;
  bool boot_given_ = false, media_given_ = false; // else by the DOS version
};

} // namespace sim

#endif
