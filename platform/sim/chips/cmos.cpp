// The CMOS RAM and real-time clock at ports 70h (index; bit 7 masks the
// NMI) and 71h (data), as an MC146818 keeps them.
//
// The clock has its own time registers (00h-09h: seconds, alarm seconds,
// minutes, alarm minutes, hours, alarm hours, day of week, date, month,
// year), set from the machine's wall clock at power-on and moved on by an
// update cycle at every second of machine time, in the mode status
// register B gives: BCD or binary (bit 2), 24- or 12-hour (bit 1; in
// 12-hour mode bit 7 of the hour marks the afternoon); none while B's SET
// bit (7) is on or A's divider (bits 4-6) is not 010b. Status register A
// shows an update in progress (bit 7) from 244 us before an update to
// 1984 us after it; for those 1984 us of the update itself the time
// registers (00h-09h) read FFh, as undefined bytes of a chip may. C
// collects the periodic, alarm and update-ended flags (bits 6, 5, 4, and 7
// for any of them enabled in B) until it is read; D's bit 7 says whether
// the battery is good. C and D are read-only. The century byte is plain
// RAM, as on the real chip. The index wraps at the CMOS's size.
//
// Every access is logged with whether maskable interrupts were masked at
// that moment (accesses()): the clock interrupt shares the index.
//
// Profile table [cmos] (the bytes the BIOS setup stores):
//   present      false: no CMOS, ports 70h/71h unconnected (read FFh)
//   size         64 or 128 bytes
//   layout       "at": century 32h, checksum 2Eh (high)/2Fh over 10h-2Dh;
//                "ps2": century 37h, checksum 32h (low)/33h over 10h-31h,
//                hard disk types in 11h and 12h
//   hour_mode    24 or 12
//   battery      false: status register D bit 7 clear
//   diagnostics  byte 0Eh
//   floppy       byte 10h (high nibble drive A, low nibble drive B)
//   hard_disks   [first, second] types: on the AT layout nibbles of 12h,
//                types 15 and above as Fh with the type in 19h/1Ah
//   user_disk_1, user_disk_2   { cylinders, heads, precomp, landing,
//                sectors }: user-defined geometry at 20h-27h / 35h-3Ch
//   equipment    byte 14h
//   base_kb, extended_kb   15h/16h, 17h/18h (and 30h/31h)
//   checksum     the stored checksum (absent: the right one)
//   [cmos.set]   any byte, "0xNN" = value, written over all of the above
//                (before the checksum is computed)
#include "platform/sim/chips/cmos.h"

#include <cstdlib>

#include "platform/sim/core/bcd.h"
#include "platform/sim/core/defaults.h"
#include "platform/sim/core/wall_time.h"

namespace sim {
namespace {

const uint8_t kRegA = 0x0A, kRegB = 0x0B, kRegC = 0x0C, kRegD = 0x0D;

void PutWord(uint8_t *reg, int at, unsigned v) {
  reg[at] = uint8_t(v & 0xFF);
  reg[at + 1] = uint8_t(v >> 8);
}

// User-defined geometry, 8 bytes from at on.
void PutGeometry(Table &t, const char *key, uint8_t *reg, int at) {
  if (!t.has(key))
    return;
  Table g = t.sub(key);
  PutWord(reg, at, g.u16("cylinders", 0));
  reg[at + 2] = g.u8("heads", 0);
  PutWord(reg, at + 3, g.u16("precomp", 0));
  PutWord(reg, at + 5, g.u16("landing", 0));
  reg[at + 7] = g.u8("sectors", 0);
}

} // namespace

void Cmos::configure(Table &t) {
  present_ = t.flag("present", true);
  size_ = unsigned(t.integer("size", 64, 64, 128));
  if (size_ != 64 && size_ != 128)
    t.fail("size", "64 or 128 bytes");
  const std::string layout = t.str("layout", "at");
  if (layout != "at" && layout != "ps2")
    t.fail("layout", "\"at\" or \"ps2\"");
  ps2_ = layout == "ps2";
  const int64_t hours = t.integer("hour_mode", 24, 12, 24);
  if (hours != 12 && hours != 24)
    t.fail("hour_mode", "12 or 24");
  battery_ = t.flag("battery", true);

  reg_[kRegA] = kCmosRegA;
  reg_[kRegB] = hours == 24 ? kCmosRegB24 : kCmosRegB12;
  reg_[0x0E] = t.u8("diagnostics", 0x00);
  reg_[0x10] = t.u8("floppy", 0x40);
  if (t.has("hard_disks")) {
    std::vector<int64_t> hd = t.integers("hard_disks", 0, 255);
    if (hd.size() > 2)
      t.fail("hard_disks", "at most two hard disks");
    hd.resize(2, 0);
    if (ps2_) {
      reg_[0x11] = uint8_t(hd[0]);
      reg_[0x12] = uint8_t(hd[1]);
    } else {
      uint8_t nib[2];
      for (int i = 0; i < 2; ++i) {
        nib[i] = hd[i] < 15 ? uint8_t(hd[i]) : 0x0F;
        if (hd[i] >= 15)
          reg_[0x19 + i] = uint8_t(hd[i]);
      }
      reg_[0x12] = uint8_t(nib[0] << 4 | nib[1]);
    }
  }
  PutGeometry(t, "user_disk_1", reg_, 0x20);
  PutGeometry(t, "user_disk_2", reg_, 0x35);
  reg_[0x14] = t.u8("equipment", 0x03);
  PutWord(reg_, 0x15, t.u16("base_kb", 640));
  const uint16_t ext = t.u16("extended_kb", 0);
  PutWord(reg_, 0x17, ext);
  PutWord(reg_, kCmosExtendedCopy, ext);
  if (t.has("checksum"))
    checksum_ = t.u16("checksum", 0);

  Table set = t.sub("set");
  for (const std::string &k : set.keys()) {
    char *end = nullptr;
    const long a = std::strtol(k.c_str(), &end, 0);
    if (k.empty() || *end || a < 0 || a >= long(size_))
      set.fail(k.c_str(), "expected a CMOS address below the size, \"0x0E\"");
    if (a == kRegC || a == kRegD)
      set.fail(k.c_str(), "status registers C and D are read-only");
    set_.emplace_back(uint8_t(a), set.u8(k.c_str(), 0));
  }
}

void Cmos::install(Machine &m) {
  if (!present_)
    return;
  for (auto &[a, v] : set_)
    reg_[a] = v;
  // The time registers in the mode register B now gives.
  const WallTime w = wall_time(m);
  const bool bcd = !(reg_[kRegB] & 0x04);
  auto enc = [bcd](int v) { return bcd ? to_bcd(unsigned(v)) : uint8_t(v); };
  reg_[0x00] = enc(w.sec);
  reg_[0x02] = enc(w.min);
  if (reg_[kRegB] & 0x02)
    reg_[0x04] = enc(w.hour);
  else
    reg_[0x04] = uint8_t(enc(w.hour % 12 ? w.hour % 12 : 12) |
                         (w.hour >= 12 ? 0x80 : 0));
  reg_[0x06] = enc(w.wday + 1);
  reg_[0x07] = enc(w.day);
  reg_[0x08] = enc(w.month);
  reg_[0x09] = enc(w.year % 100);
  const CmosLayout &l = ps2_ ? kCmosPs2 : kCmosAt;
  reg_[l.century] = to_bcd(unsigned(w.year / 100));
  // Bytes set explicitly win over the clock's.
  for (auto &[a, v] : set_)
    reg_[a] = v;
  unsigned sum = 0;
  for (int a = 0x10; a <= l.sum_last; ++a)
    sum += reg_[a];
  const uint16_t stored = checksum_ >= 0 ? uint16_t(checksum_) : uint16_t(sum);
  reg_[l.sum_high] = uint8_t(stored >> 8);
  reg_[l.sum_low] = uint8_t(stored & 0xFF);
  for (auto &[a, v] : set_)
    if (a == l.sum_high || a == l.sum_low)
      reg_[a] = v;

  next_update_us_ = (m.now_us() / 1000000 + 1) * 1000000;
  last_c_read_us_ = m.now_us();
  m.add_port(0x70, nullptr, [this](Machine &mm, uint16_t, uint8_t v) {
    index_ = uint8_t(v & 0x7F & (size_ - 1));
    nmi_masked_ = (v & 0x80) != 0;
    record(mm, 0x70, true, v);
  });
  m.add_port(
      0x71,
      [this](Machine &mm, uint16_t) {
        const uint8_t v = read(mm, index_);
        record(mm, 0x71, false, v);
        return v;
      },
      [this](Machine &mm, uint16_t, uint8_t v) {
        record(mm, 0x71, true, v);
        write(mm, index_, v);
      });
}

bool Cmos::running() const {
  return !(reg_[kRegB] & 0x80) && (reg_[kRegA] & 0x70) == 0x20;
}

void Cmos::catch_up(const Machine &m) {
  while (next_update_us_ <= m.now_us()) {
    if (running()) {
      tick();
      flags_ |= 0x10;
      // Alarm: each alarm byte matches its time byte, or is a "don't
      // care" value (C0h-FFh).
      bool alarm = true;
      for (int a = 0; a < 6; a += 2)
        if (reg_[a + 1] < 0xC0 && reg_[a + 1] != reg_[a])
          alarm = false;
      if (alarm)
        flags_ |= 0x20;
    }
    next_update_us_ += 1000000;
  }
}

// One second on, carried through minutes, hours, day of week, date, month
// and year (every fourth year a leap year, as the chip counts).
void Cmos::tick() {
  const bool bcd = !(reg_[kRegB] & 0x04);
  auto get = [&](int a) { return bcd ? from_bcd(reg_[a]) : int(reg_[a]); };
  auto put = [&](int a, int v) {
    reg_[a] = bcd ? to_bcd(unsigned(v)) : uint8_t(v);
  };
  int v = get(0x00) + 1;
  if (v < 60)
    return put(0x00, v);
  put(0x00, 0);
  v = get(0x02) + 1;
  if (v < 60)
    return put(0x02, v);
  put(0x02, 0);
  if (reg_[kRegB] & 0x02) {
    v = get(0x04) + 1;
    if (v < 24)
      return put(0x04, v);
    put(0x04, 0);
  } else {
    // 12-hour: 11 goes to 12 and turns AM into PM and back; 12 goes to 1;
    // the day changes at 12 AM.
    const uint8_t pm = reg_[0x04] & 0x80;
    reg_[0x04] &= 0x7F;
    v = get(0x04);
    if (v != 11) {
      put(0x04, v == 12 ? 1 : v + 1);
      reg_[0x04] |= pm;
      return;
    }
    put(0x04, 12);
    if (!pm) {
      reg_[0x04] |= 0x80;
      return;
    }
  }
  v = get(0x06) + 1;
  put(0x06, v > 7 ? 1 : v);
  const int month = get(0x08), year = get(0x09);
  static const int kDays[13] = {31, 31, 28, 31, 30, 31, 30,
                                31, 31, 30, 31, 30, 31};
  int days = month >= 1 && month <= 12 ? kDays[month] : 31;
  if (month == 2 && year % 4 == 0)
    days = 29;
  v = get(0x07) + 1;
  if (v <= days)
    return put(0x07, v);
  put(0x07, 1);
  if (month + 1 <= 12)
    return put(0x08, month + 1);
  put(0x08, 1);
  put(0x09, (year + 1) % 100);
}

void Cmos::record(const Machine &m, uint16_t port, bool write, uint8_t v) {
  if (log_.size() >= 65536)
    log_.erase(log_.begin(), log_.begin() + 32768);
  log_.push_back({port, write, index_, v, !m.interrupts_enabled});
}

uint8_t Cmos::read(Machine &m, uint8_t index) {
  catch_up(m);
  const uint64_t now = m.now_us();
  const uint64_t in_second = now % 1000000;
  const bool updating = running() && in_second < 1984 && now >= 1000000;
  if (index <= 0x09 && updating)
    return 0xFF;
  switch (index) {
  case kRegA: {
    const bool uip = updating || (running() && in_second >= 1000000 - 244);
    return uint8_t((reg_[kRegA] & 0x7F) | (uip ? 0x80 : 0));
  }
  case kRegC: {
    // Periodic flag: a period of the rate in A's bits 0-3 has ended since
    // the last read (rates 1 and 2 repeat 8 and 9).
    int rate = reg_[kRegA] & 0x0F;
    uint8_t v = flags_;
    if (rate) {
      if (rate < 3)
        rate += 7;
      const double period = double(1u << (rate - 1)) * 1e6 / 32768;
      if (uint64_t(double(now) / period) >
          uint64_t(double(last_c_read_us_) / period))
        v |= 0x40;
    }
    if (v & reg_[kRegB] & 0x70)
      v |= 0x80;
    flags_ = 0;
    last_c_read_us_ = now;
    return v;
  }
  case kRegD:
    return battery_ ? 0x80 : 0x00;
  default:
    return reg_[index];
  }
}

void Cmos::write(Machine &m, uint8_t index, uint8_t v) {
  catch_up(m);
  if (index == kRegC || index == kRegD)
    return;
  if (index == kRegA)
    v &= 0x7F; // the update-in-progress bit is read-only
  reg_[index] = v;
}

SIM_DEVICE(Cmos);

} // namespace sim
