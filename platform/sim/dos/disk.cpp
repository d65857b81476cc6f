// DOS disk services of the simulated PC over the drives of the profile.
//
// Profile table [disk]:
//   boot         "C"    INT 21h AX=3305h: DL = the boot drive (1 = A:);
//                       "none": a DOS before 4.0, which answers AL = FFh
//                       (the default when the machine's DOS reports a
//                       version below 4, [dos] version)
//   current      "C"    the current drive (INT 21h AH=19h, 0 = A:)
//   fixed_disks  1      the BIOS count of fixed disks at 0040h:0075h
//   media_call   "yes"  INT 21h AX=6900h: "yes" fills the caller's record;
//                       "carry" fails with the carry set and AX unchanged
//                       (DOSBox 0.74); "none" is a DOS before 4.0 without
//                       the function (AL = 00h, carry clear; the default
//                       when the machine's DOS reports a version below 4)
// and one [[disk.drive]] row per drive (a later row for the same letter
// replaces an earlier one; without rows: A: a 1.44 MB diskette and C: a
// 200 MB FAT16 disk, neither labelled):
//   letter               "C"
//   kind                 "floppy", "fixed" or "cdrom"
//   bytes_per_sector     512 (2048 for "cdrom")
//   sectors_per_cluster  1 for "floppy" and "cdrom", else 8
//   clusters             2847 for "floppy", else 0
//   free_clusters        all for "floppy", 0 for "cdrom", else 0
//   label                "NO NAME" (formatted without a label); up to 11
//                        characters, blank-filled; "" is 11 blanks
//   file_system          "FAT12", "FAT16" or "CD001" by kind; up to 8
//                        characters, blank-filled
//   serial               0       the volume serial number
//   directory            ""      the current directory, without drive and
//                        leading backslash ("DOS\\UTIL"); up to 64
//                        characters (64 fill AH=47h's buffer without its
//                        zero byte)
//   media_error          0       non-zero: AX=6900h fails with the carry
//                        set and this error code in AX
//   ready                true    false: a drive with no disk in it (a
//                        diskette taken out). Free space (AH=36h) and
//                        media information meet a critical error "not
//                        ready" (INT 24h, Retry and Fail allowed): Fail
//                        gives AX = FFFFh and carry with AX =
//                        not_ready_error
//   not_ready_error      0x0053  what the media call fails with there
//                        (MS-DOS: 0053h, failed at the critical error;
//                        FreeDOS: 0005h)
#include "platform/sim/dos/disk.h"

#include <algorithm>

#include "platform/sim/dos/dos.h"

namespace sim {

namespace {

char read_letter(Table &t, const char *key, char def) {
  if (!t.has(key))
    return def;
  std::string s = t.str(key, "");
  if (s.size() != 1 || s[0] < 'A' || s[0] > 'Z')
    t.fail(key, "a drive letter A to Z");
  return s[0];
}

template <size_t N>
void blank_filled(Table &t, const char *key, const std::string &def,
                  std::array<uint8_t, N> &out) {
  std::vector<uint8_t> b =
      t.has(key) ? t.bytes(key) : std::vector<uint8_t>(def.begin(), def.end());
  if (b.size() > N)
    t.fail(key, "at most " + std::to_string(N) + " characters");
  out.fill(' ');
  std::copy(b.begin(), b.end(), out.begin());
}

Drive read_drive(Table &t) {
  Drive d;
  if (!t.has("letter"))
    t.fail("letter", "a drive needs its letter (letter = \"C\")");
  d.letter = read_letter(t, "letter", 'C');
  const std::string kind = t.str("kind", "fixed");
  if (kind == "floppy")
    d.kind = Drive::Kind::Floppy;
  else if (kind == "fixed")
    d.kind = Drive::Kind::Fixed;
  else if (kind == "cdrom")
    d.kind = Drive::Kind::Cdrom;
  else
    t.fail("kind", "expected \"floppy\", \"fixed\" or \"cdrom\"");
  const bool floppy = d.kind == Drive::Kind::Floppy;
  const bool cdrom = d.kind == Drive::Kind::Cdrom;
  d.bytes_per_sector = t.u16("bytes_per_sector", cdrom ? 2048 : 512);
  d.sectors_per_cluster = t.u16("sectors_per_cluster", floppy || cdrom ? 1 : 8);
  d.clusters = t.u16("clusters", floppy ? 2847 : 0);
  d.free_clusters = t.u16("free_clusters", floppy ? d.clusters : 0);
  if (d.free_clusters > d.clusters)
    t.fail("free_clusters", "more free clusters than clusters");
  blank_filled(t, "label", "NO NAME", d.label);
  blank_filled(t, "file_system",
               floppy  ? "FAT12"
               : cdrom ? "CD001"
                       : "FAT16",
               d.file_system);
  d.serial = t.u32("serial", 0);
  if (t.has("directory")) {
    d.directory = t.bytes("directory");
    if (d.directory.size() > 64)
      t.fail("directory", "at most 64 characters");
    if (!d.directory.empty() && d.directory[0] == '\\')
      t.fail("directory", "without the leading backslash");
  }
  d.media_error = t.u16("media_error", 0);
  d.ready = t.flag("ready", true);
  d.not_ready_error = t.u16("not_ready_error", d.not_ready_error);
  return d;
}

} // namespace

void DiskDrives::configure(Table &t) {
  for (Table &row : t.tables("drive")) {
    Drive d = read_drive(row);
    auto same = [&](const Drive &e) { return e.letter == d.letter; };
    drives_.erase(std::remove_if(drives_.begin(), drives_.end(), same),
                  drives_.end());
    drives_.push_back(d);
  }
  if (drives_.empty()) {
    // Without drive rows: a 1.44 MB diskette A: and a 200 MB hard disk C:.
    Drive a;
    a.letter = 'A';
    a.kind = Drive::Kind::Floppy;
    a.sectors_per_cluster = 1;
    a.clusters = a.free_clusters = 2847;
    Drive c;
    c.clusters = 50000;
    c.free_clusters = 20000;
    for (Drive *d : {&a, &c}) {
      std::copy_n("NO NAME    ", 11, d->label.begin());
      std::copy_n(d == &a ? "FAT12   " : "FAT16   ", 8, d->file_system.begin());
      drives_.push_back(*d);
    }
  }
  std::sort(drives_.begin(), drives_.end(),
            [](const Drive &a, const Drive &b) { return a.letter < b.letter; });
  boot_given_ = t.has("boot");
  media_given_ = t.has("media_call");
  if (t.has("boot") && t.str("boot", "") == "none")
    boot_ = 0;
  else
    boot_ = read_letter(t, "boot", boot_);
  current_ = read_letter(t, "current", current_);
  if (!drive(current_))
    t.fail("current", "no [[disk.drive]] of this letter");
  fixed_disks_ = t.u8("fixed_disks", fixed_disks_);
  const std::string media = t.str("media_call", "yes");
  if (media == "yes")
    media_ = MediaCall::Yes;
  else if (media == "carry")
    media_ = MediaCall::Carry;
  else if (media == "none")
    media_ = MediaCall::None;
  else
    t.fail("media_call", "expected \"yes\", \"carry\" or \"none\"");
}

const Drive *DiskDrives::drive(char c) const {
  for (const Drive &d : drives_)
    if (d.letter == c)
      return &d;
  return nullptr;
}

bool DiskDrives::ready(Machine &m, const Drive &d, uint8_t area) const {
  // Retry asks again as long as the drive stays empty.
  while (!d.ready)
    if (critical_error(m, uint8_t(0x18 | area << 1), uint8_t(d.letter - 'A'),
                       0x02) == 3)
      return false;
  return true;
}

const Drive *DiskDrives::by_number(uint8_t n) const {
  if (n == 0)
    return drive(current_);
  return n <= 26 ? drive(char('A' + n - 1)) : nullptr;
}

bool DiskDrives::service(Machine &m, Regs &r) {
  switch (r.ah()) {
  case 0x0E: { // select disk: AL = the number of drive letters
    if (by_number(uint8_t(r.dl() + 1)))
      current_ = char('A' + r.dl());
    char last = drives_.empty() ? 'E' : std::max('E', drives_.back().letter);
    r.set_al(uint8_t(last - 'A' + 1));
    return true;
  }
  case 0x19:
    r.set_al(uint8_t(current_ - 'A'));
    return true;
  case 0x33:
    if (r.al() != 0x05)
      return false;
    if (boot_ == 0)
      r.set_al(0xFF);
    else
      r.set_dl(uint8_t(boot_ - 'A' + 1));
    return true;
  case 0x36: {
    const Drive *d = by_number(r.dl());
    if (!d || !ready(m, *d, 1)) { // the FAT
      r.ax = 0xFFFF;              // invalid drive
      return true;
    }
    r.ax = d->sectors_per_cluster;
    r.bx = d->free_clusters;
    // Standard output as a file on this drive: its clusters so far.
    const Dos *dos = m.find<Dos>();
    const uint32_t cluster =
        uint32_t(d->sectors_per_cluster) * d->bytes_per_sector;
    if (dos && dos->redirected && dos->output_drive == d->letter && cluster) {
      const uint32_t used =
          uint32_t((dos->captured.size() + cluster - 1) / cluster);
      r.bx = uint16_t(used < r.bx ? r.bx - used : 0);
    }
    r.cx = d->bytes_per_sector;
    r.dx = d->clusters;
    return true;
  }
  case 0x47: {
    const Drive *d = by_number(r.dl());
    if (!d) {
      r.ax = 0x000F;
      r.cf = true;
      return true;
    }
    std::vector<uint8_t> path = d->directory;
    if (path.size() < 64)
      path.push_back(0);
    m.write_bytes(r.ds, r.si, path.data(), path.size());
    r.ax = 0x0100;
    r.cf = false;
    return true;
  }
  case 0x69: {
    if (r.al() != 0x00)
      return false;
    if (media_ == MediaCall::None) {
      r.set_al(0x00);
      return true;
    }
    if (media_ == MediaCall::Carry) {
      r.cf = true;
      return true;
    }
    const Drive *d = by_number(r.bl());
    if (d && !ready(m, *d, 0)) { // the boot sector
      r.ax = d->not_ready_error; // failed at the critical error
      r.cf = true;
      return true;
    }
    if (!d || d->media_error) {
      r.ax = d ? d->media_error : 0x000F;
      r.cf = true;
      return true;
    }
    uint8_t rec[25] = {};
    for (int i = 0; i < 4; ++i)
      rec[2 + i] = uint8_t(d->serial >> (8 * i));
    std::copy(d->label.begin(), d->label.end(), rec + 6);
    std::copy(d->file_system.begin(), d->file_system.end(), rec + 17);
    m.write_bytes(r.ds, r.dx, rec, sizeof rec);
    r.cf = false;
    return true;
  }
  default:
    return false;
  }
}

void DiskDrives::install(Machine &m) {
  // A DOS before 4.0 has neither the boot-drive call nor media information.
  Regs v;
  v.ax = 0x3000;
  m.interrupt(0x21, v);
  if (v.al() < 4) {
    if (!boot_given_)
      boot_ = 0;
    if (!media_given_)
      media_ = MediaCall::None;
  }
  m.wr8(0x40, 0x75, fixed_disks_);
  m.add_service(0x21, [this](Machine &mm, Regs &r) { return service(mm, r); });
}

SIM_DEVICE(DiskDrives);

} // namespace sim
