#include "platform/sim/chips/keyboard.h"

#include <cctype>
#include <cstring>

#include "platform/sim/core/escape.h"

namespace sim {

namespace {

const KeyDef kKeys[] = {
    {"Esc", 0x01, false, 0x1B, 0x1B},
    {"1", 0x02, false, '1', '!'},
    {"2", 0x03, false, '2', '@'},
    {"3", 0x04, false, '3', '#'},
    {"4", 0x05, false, '4', '$'},
    {"5", 0x06, false, '5', '%'},
    {"6", 0x07, false, '6', '^'},
    {"7", 0x08, false, '7', '&'},
    {"8", 0x09, false, '8', '*'},
    {"9", 0x0A, false, '9', '('},
    {"0", 0x0B, false, '0', ')'},
    {"Minus", 0x0C, false, '-', '_'},
    {"Equals", 0x0D, false, '=', '+'},
    {"Backspace", 0x0E, false, 0x08, 0x08},
    {"Tab", 0x0F, false, 0x09, 0x00},
    {"Q", 0x10, false, 'q', 'Q'},
    {"W", 0x11, false, 'w', 'W'},
    {"E", 0x12, false, 'e', 'E'},
    {"R", 0x13, false, 'r', 'R'},
    {"T", 0x14, false, 't', 'T'},
    {"Y", 0x15, false, 'y', 'Y'},
    {"U", 0x16, false, 'u', 'U'},
    {"I", 0x17, false, 'i', 'I'},
    {"O", 0x18, false, 'o', 'O'},
    {"P", 0x19, false, 'p', 'P'},
    {"Enter", 0x1C, false, 0x0D, 0x0D},
    {"Ctrl", 0x1D, false, 0, 0},
    {"A", 0x1E, false, 'a', 'A'},
    {"S", 0x1F, false, 's', 'S'},
    {"D", 0x20, false, 'd', 'D'},
    {"F", 0x21, false, 'f', 'F'},
    {"G", 0x22, false, 'g', 'G'},
    {"H", 0x23, false, 'h', 'H'},
    {"J", 0x24, false, 'j', 'J'},
    {"K", 0x25, false, 'k', 'K'},
    {"L", 0x26, false, 'l', 'L'},
    {"Shift", 0x2A, false, 0, 0},
    {"Z", 0x2C, false, 'z', 'Z'},
    {"X", 0x2D, false, 'x', 'X'},
    {"C", 0x2E, false, 'c', 'C'},
    {"V", 0x2F, false, 'v', 'V'},
    {"B", 0x30, false, 'b', 'B'},
    {"N", 0x31, false, 'n', 'N'},
    {"M", 0x32, false, 'm', 'M'},
    {"Comma", 0x33, false, ',', '<'},
    {"Period", 0x34, false, '.', '>'},
    {"Slash", 0x35, false, '/', '?'},
    {"RShift", 0x36, false, 0, 0},
    {"Alt", 0x38, false, 0, 0},
    {"Space", 0x39, false, ' ', ' '},
    {"CapsLock", 0x3A, false, 0, 0},
    {"F1", 0x3B, false, 0, 0},
    {"F2", 0x3C, false, 0, 0},
    {"F3", 0x3D, false, 0, 0},
    {"F4", 0x3E, false, 0, 0},
    {"F5", 0x3F, false, 0, 0},
    {"F6", 0x40, false, 0, 0},
    {"F7", 0x41, false, 0, 0},
    {"F8", 0x42, false, 0, 0},
    {"F9", 0x43, false, 0, 0},
    {"F10", 0x44, false, 0, 0},
    {"NumLock", 0x45, false, 0, 0},
    {"ScrollLock", 0x46, false, 0, 0},
    {"Home", 0x47, true, 0xE0, 0xE0},
    {"Up", 0x48, true, 0xE0, 0xE0},
    {"PgUp", 0x49, true, 0xE0, 0xE0},
    {"Left", 0x4B, true, 0xE0, 0xE0},
    {"Right", 0x4D, true, 0xE0, 0xE0},
    {"End", 0x4F, true, 0xE0, 0xE0},
    {"Down", 0x50, true, 0xE0, 0xE0},
    {"PgDn", 0x51, true, 0xE0, 0xE0},
    {"Ins", 0x52, true, 0xE0, 0xE0},
    {"Del", 0x53, true, 0xE0, 0xE0},
    {"Break", 0x46, true, 0, 0}, // Ctrl-Break
    {"F11", 0x57, false, 0, 0},
    {"F12", 0x58, false, 0, 0},
    // The same cursor keys on the numeric keypad (no prefix).
    {"KP8", 0x48, false, 0, '8'},
    {"KP2", 0x50, false, 0, '2'},
    {"KP3", 0x51, false, 0, '3'},
    {"KP7", 0x47, false, 0, '7'},
    {"KP9", 0x49, false, 0, '9'},
    {"KP4", 0x4B, false, 0, '4'},
    {"KP5", 0x4C, false, 0, '5'},
    {"KP6", 0x4D, false, 0, '6'},
    {"KP1", 0x4F, false, 0, '1'},
    {"KP0", 0x52, false, 0, '0'},
    {"KPPeriod", 0x53, false, 0, '.'},
};

bool same_name(const char *a, const std::string &b) {
  size_t n = std::strlen(a);
  if (n != b.size())
    return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
      return false;
  return true;
}

const uint16_t kBufStart = 0x1E, kBufEnd = 0x3E;

} // namespace

const KeyDef *key_by_name(const std::string &name) {
  for (const KeyDef &k : kKeys)
    if (same_name(k.name, name))
      return &k;
  if (same_name("PageDown", name))
    return key_by_name("PgDn");
  if (same_name("PageUp", name))
    return key_by_name("PgUp");
  return nullptr;
}

void Keyboard::configure(Table &t) {
  flags = t.u8("flags", flags);
  poll_us = uint32_t(t.integer("poll_us", poll_us, 1, 1000000));
  typematic_delay_ms =
      uint32_t(t.integer("typematic_delay_ms", typematic_delay_ms, 1, 10000));
  typematic_rate_ms =
      uint32_t(t.integer("typematic_rate_ms", typematic_rate_ms, 1, 10000));
  prefix_us = uint32_t(t.integer("prefix_us", prefix_us, 0, 1000000));
  const std::string p64 = t.str("port64", "8042");
  if (p64 == "8042")
    port64 = Port64::Status;
  else if (p64 == "ppi")
    port64 = Port64::Ppi;
  else if (p64 == "none")
    port64 = Port64::None;
  else
    t.fail("port64",
           "'" + shortened(p64) + "' is none of \"8042\", \"ppi\", \"none\"");
  for (int64_t b : t.integers("aux_bytes", 0, 255))
    aux_bytes.push_back(uint8_t(b));
  if (aux_bytes.size() % 3)
    t.fail("aux_bytes", "mouse packets are 3 bytes each; " +
                            std::to_string(aux_bytes.size()) + " bytes given");
  aux_every_ms = uint32_t(t.integer("aux_every_ms", aux_every_ms, 1, 60000));
  intercept = t.flag("intercept", intercept);
}

int Keyboard::buffered(const Machine &m) const {
  int head = m.rd16(0x40, 0x1A), tail = m.rd16(0x40, 0x1C);
  int n = (tail - head) / 2;
  return n < 0 ? n + (kBufEnd - kBufStart) / 2 : n;
}

void Keyboard::put_buffer(Machine &m, uint16_t w) {
  uint16_t tail = m.rd16(0x40, 0x1C);
  uint16_t next = uint16_t(tail + 2);
  if (next >= kBufEnd)
    next = kBufStart;
  if (next == m.rd16(0x40, 0x1A))
    return; // full: a real BIOS beeps and drops the key
  m.wr16(0x40, tail, w);
  m.wr16(0x40, 0x1C, next);
}

bool Keyboard::get_buffer(Machine &m, uint16_t *w) {
  uint16_t head = m.rd16(0x40, 0x1A);
  if (head == m.rd16(0x40, 0x1C))
    return false;
  *w = m.rd16(0x40, head);
  head = uint16_t(head + 2);
  if (head >= kBufEnd)
    head = kBufStart;
  m.wr16(0x40, 0x1A, head);
  return true;
}

void Keyboard::bios_handler(Machine &m, uint8_t byte) {
  if (byte == 0xE0) {
    e0_ = true;
    return;
  }
  bool ext = e0_;
  e0_ = false;
  bool up = byte & 0x80;
  uint8_t code = byte & 0x7F;
  uint8_t f = m.rd8(0x40, 0x17);
  auto shift_bit = [&](uint8_t bit) {
    f = up ? uint8_t(f & ~bit) : uint8_t(f | bit);
  };
  switch (code) {
  case 0x2A:
    shift_bit(0x02);
    break;
  case 0x36:
    shift_bit(0x01);
    break;
  case 0x1D:
    shift_bit(0x04);
    break;
  case 0x38:
    shift_bit(0x08);
    break;
  case 0x3A:
    if (!up)
      f ^= 0x40;
    break;
  case 0x45:
    if (!up)
      f ^= 0x20;
    break;
  case 0x46:
    if (!up)
      f ^= 0x10;
    break;
  case 0x52:
    if (!up)
      f ^= 0x80;
    break;
  default:
    break;
  }
  m.wr8(0x40, 0x17, f);
  if (up)
    return;
  // Ctrl-Break (Ctrl and Pause, sent as E0h 46h): the BIOS marks it at
  // 0040h:0071h bit 7, empties its buffer, stores 0000h and calls INT 1Bh.
  if (ext && code == 0x46) {
    m.wr8(0x40, 0x71, uint8_t(m.rd8(0x40, 0x71) | 0x80));
    m.wr16(0x40, 0x1C, m.rd16(0x40, 0x1A));
    put_buffer(m, 0);
    Regs r;
    m.interrupt(0x1B, r);
    return;
  }
  for (const KeyDef &k : kKeys) {
    if (k.scan != code || k.extended != ext)
      continue;
    if (code == 0x1D || code == 0x2A || code == 0x36 || code == 0x38 ||
        code == 0x3A || code == 0x45 || code == 0x46)
      return;
    bool shifted = (f & 0x03) != 0;
    uint8_t ch = k.ascii;
    if (ch >= 'a' && ch <= 'z' && ((f & 0x40) != 0) != shifted)
      ch = uint8_t(ch - 'a' + 'A');
    else if (shifted)
      ch = k.shifted;
    put_buffer(m, uint16_t((code << 8) | ch));
    return;
  }
  put_buffer(m, uint16_t(code << 8));
}

// The BIOS handler of an AT-class machine first offers each byte to the
// keyboard intercept (INT 15h AH=4Fh, carry set): a hook that clears the
// carry takes the byte away, one that changes AL changes it.
void Keyboard::deliver(Machine &m, uint8_t byte) {
  port60_ = byte;
  ++deliveries_;
  last_key_us_ = m.now_us();
  // IRQ 1: a handler that a program put in front of the BIOS's (a far
  // entry at vector 09h) runs first; the BIOS's handler is this device's.
  const uint16_t seg = m.vector_seg(0x09), off = m.vector_off(0x09);
  if (m.has_far_entry(seg, off)) {
    Regs r;
    m.far_call(seg, off, r);
  }
  if (intercept) {
    Regs r;
    r.ax = uint16_t(0x4F00 | byte);
    r.cf = true;
    m.interrupt(0x15, r);
    if (!r.cf)
      return;
    byte = r.al();
  }
  bios_handler(m, byte);
}

// The controller sends one byte at a time, each taking about a
// millisecond on its serial line: a mouse byte due less than that after a
// key's byte comes when the key's byte has had its time.
void Keyboard::deliver_aux(Machine &m, uint8_t byte) {
  if (deliveries_ && m.now_us() < last_key_us_ + 1000) {
    m.at(last_key_us_ + 1000,
         [this, byte](Machine &mm) { deliver_aux(mm, byte); });
    return;
  }
  port60_ = byte;
  ++aux_deliveries_;
  // IRQ 12: a program's handler in front of the mouse driver's, as at IRQ 1.
  const uint16_t seg = m.vector_seg(0x74), off = m.vector_off(0x74);
  if (m.has_far_entry(seg, off)) {
    Regs r;
    m.far_call(seg, off, r);
  }
}

// One packet: its three bytes 1 ms apart, then the next packet.
void Keyboard::schedule_packet(Machine &m, uint64_t t_us, size_t next) {
  m.at(t_us, [this, next](Machine &mm) {
    for (size_t i = 0; i < 3; ++i) {
      uint8_t b = aux_bytes[next + i];
      mm.at(mm.now_us() + i * 1000ull,
            [this, b](Machine &m2) { deliver_aux(m2, b); });
    }
    schedule_packet(mm, mm.now_us() + aux_every_ms * 1000ull,
                    (next + 3) % aux_bytes.size());
  });
}

void Keyboard::send(Machine &m, const KeyDef &k, uint8_t code) {
  if (!k.extended) {
    deliver(m, code);
    return;
  }
  deliver(m, 0xE0);
  m.at(m.now_us() + prefix_us,
       [this, code](Machine &mm) { deliver(mm, code); });
}

void Keyboard::schedule_repeat(Machine &m, const KeyDef &k, uint64_t t_us,
                               unsigned gen) {
  const KeyDef *kp = &k;
  m.at(t_us, [this, kp, gen](Machine &mm) {
    if (held_[kp->scan & 0x7F] != gen)
      return;
    send(mm, *kp, kp->scan);
    schedule_repeat(mm, *kp, mm.now_us() + typematic_rate_ms * 1000ull, gen);
  });
}

void Keyboard::make_at(Machine &m, const KeyDef &k, uint64_t t_us) {
  const KeyDef *kp = &k;
  m.at(t_us, [this, kp](Machine &mm) {
    unsigned gen = ++generation_;
    held_[kp->scan & 0x7F] = gen;
    send(mm, *kp, kp->scan);
    schedule_repeat(mm, *kp, mm.now_us() + typematic_delay_ms * 1000ull, gen);
  });
}

void Keyboard::break_at(Machine &m, const KeyDef &k, uint64_t t_us) {
  const KeyDef *kp = &k;
  m.at(t_us, [this, kp](Machine &mm) {
    held_[kp->scan & 0x7F] = 0;
    send(mm, *kp, uint8_t(kp->scan | 0x80));
  });
}

void Keyboard::press_now(Machine &m, const KeyDef &k, uint64_t hold_us) {
  make_at(m, k, m.now_us());
  break_at(m, k, m.now_us() + hold_us);
}

void Keyboard::install(Machine &m) {
  m.wr8(0x40, 0x17, flags);
  m.wr8(0x40, 0x18, 0);
  m.wr8(0x40, 0x96, 0x10); // enhanced keyboard
  m.wr16(0x40, 0x1A, kBufStart);
  m.wr16(0x40, 0x1C, kBufStart);
  m.wr16(0x40, 0x80, kBufStart);
  m.wr16(0x40, 0x82, kBufEnd);

  m.add_port(
      0x60,
      [this](Machine &mm, uint16_t) {
        uint8_t v = port60_;
        bool idle = deliveries_ == seen_;
        seen_ = deliveries_;
        if (mm.time_mode == TimeMode::Virtual)
          mm.advance_us(poll_us);
        if (idle && mm.on_idle_poll)
          mm.on_idle_poll(mm);
        return v;
      },
      nullptr);
  m.add_port(
      0x64,
      [this](Machine &, uint16_t) -> uint8_t {
        switch (port64) {
        case Port64::Status:
          // Output buffer full (bit 0) and its mouse bit (bit 5) last only
          // until a handler reads port 60h, and the BIOS's IRQ 1 and IRQ 12
          // handlers read every byte as it comes: the program never sees
          // them, whoever sent the byte in port 60h.
          return 0x1C;
        case Port64::Ppi:
          return port60_;
        case Port64::None:
          break;
        }
        return 0xFF;
      },
      nullptr);
  if (!aux_bytes.empty())
    schedule_packet(m, m.now_us() + aux_every_ms * 1000ull, 0);

  m.add_service(0x16, [this](Machine &mm, Regs &r) {
    switch (r.ah()) {
    case 0x00:
    case 0x10: {
      uint16_t w;
      while (!get_buffer(mm, &w)) {
        mm.advance_us(poll_us);
        if (mm.on_idle_poll)
          mm.on_idle_poll(mm);
      }
      r.ax = w;
      return true;
    }
    case 0x02:
    case 0x12:
      r.set_al(mm.rd8(0x40, 0x17));
      return true;
    default:
      return false;
    }
  });
}

SIM_DEVICE(Keyboard);

} // namespace sim
