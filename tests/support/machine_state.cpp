#include "tests/support/machine_state.h"

#include <cstdio>
#include <map>

#include "platform/sim/dos/dos.h"

namespace machine_state {

// The ports the program may write. When a page comes to write another
// port, its row goes here, with the Leave rule the page promises.
const PortRule kAllowedWrites[] = {
    // UART registers (Ports page): the probe saves and restores each one
    // it writes; the divisor latch (+0, +1 with DLAB set) is only read.
    {0, true, Leave::Restored, "receive/transmit buffer, divisor latch low"},
    {1, true, Leave::Restored, "interrupt enable, divisor latch high"},
    // FIFO control: enabled to tell a 16550 from a 16450, then off.
    {2, true, Leave::Zero, "FIFO control"},
    // Line control: DLAB set to read the divisor, then the old value.
    {3, true, Leave::Restored, "line control"},
    {4, true, Leave::Restored, "modem control"},
    {5, true, Leave::Restored, "line status"},
    {6, true, Leave::Restored, "modem status"},
    // Scratch: 5Ah written and read back, then the old value (not on an
    // 8250, which keeps nothing there).
    {7, true, Leave::Restored, "scratch"},
    // Game port (Ports page): a write starts the four axis timers.
    {0x201, false, Leave::Anything, "game port"},
    // CMOS index (CMOS page), bit 7 the NMI mask; the data port 71h is
    // only read. The simulated backend's delay() writes no timer port.
    {0x70, false, Leave::Anything, "CMOS index"},
    // Interrupt controller (the program's vector 0Dh handler): OCW3 to
    // read the in-service register, then back to the request register.
    {0x20, false, Leave::Anything, "interrupt controller command"},
};
const size_t kAllowedWriteCount =
    sizeof kAllowedWrites / sizeof *kAllowedWrites;

namespace {

const uint8_t kVectors[7] = {0x22, 0x23, 0x24, 0x0D, 0x15, 0x09, 0x74};

uint32_t Vector(const sim::Machine &m, uint8_t n) {
  return uint32_t(m.vector_seg(n)) << 16 | m.vector_off(n);
}

} // namespace

Before Observe(sim::Machine &m) {
  Before b;
  b.kbd_flags = m.rd8(0x40, 0x17);
  b.break_check = m.find<sim::Dos>()->break_check;
  for (uint16_t i = 0; i < 4; ++i)
    if (uint16_t base = m.rd16(0x40, uint16_t(i * 2)))
      b.uart_bases.push_back(base);
  b.psp = m.psp_seg;
  for (int i = 0; i < 7; ++i)
    b.vectors[i] = Vector(m, kVectors[i]);
  m.start_recording();
  return b;
}

namespace {

std::string hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

bool allowed_memory(uint32_t a, uint16_t psp) {
  const uint32_t own = uint32_t(psp) * 16;
  return (a >= 0xB0000 && a <= 0xBFFFF) || // video RAM (colour and mono)
         a == 0x417 ||                     // BIOS keyboard flags
         a == 0x471 ||                     // its Ctrl-Break mark
         (a >= own && a < own + 0x10000);  // the program's own segment
}

std::string FarText(uint32_t v) {
  return hex(v >> 16, 4) + ":" + hex(v & 0xFFFF, 4);
}

// One register as the program saw it: keyed by port, and for UART +0/+1
// by the DLAB bit too (divisor latch or buffer/interrupt enable).
struct Seen {
  bool read_before_write = false, written = false;
  uint8_t first_read = 0, last_write = 0;
  bool reads_back_other = false; // a read after the last write differed
};

} // namespace

std::vector<std::string> Breaches(const sim::Machine &m, const Before &b,
                                  bool quit) {
  std::vector<std::string> out;

  // Memory, as runs of addresses.
  const std::vector<uint8_t> &poked = m.poked();
  for (uint32_t a = 0; a < poked.size(); ++a) {
    if (!poked[a] || allowed_memory(a, b.psp))
      continue;
    uint32_t end = a;
    while (end + 1 < poked.size() && poked[end + 1] &&
           !allowed_memory(end + 1, b.psp))
      ++end;
    out.push_back("memory written at " + hex(a, 5) + "h" +
                  (end > a ? " to " + hex(end, 5) + "h" : ""));
    a = end;
  }

  // Ports: which rule each write falls under.
  auto rule_of = [&](uint16_t port, uint16_t *base) -> const PortRule * {
    for (size_t i = 0; i < kAllowedWriteCount; ++i) {
      const PortRule &r = kAllowedWrites[i];
      if (!r.uart && r.port == port)
        return &r;
      if (r.uart)
        for (uint16_t u : b.uart_bases)
          if (port == uint16_t(u + r.port)) {
            *base = u;
            return &r;
          }
    }
    return nullptr;
  };
  std::map<uint16_t, bool> dlab; // per UART base: bit 7 of its LCR
  std::map<uint32_t, Seen> seen;
  std::map<uint16_t, bool> refused;
  for (const sim::Machine::PortAccess &p : m.port_log()) {
    uint16_t base = 0;
    const PortRule *r = rule_of(p.port, &base);
    if (!r) {
      if (p.write && !refused[p.port]) {
        refused[p.port] = true;
        out.push_back("port " + hex(p.port, 3) + "h written (" +
                      hex(p.value, 2) + "h)");
      }
      continue;
    }
    uint32_t key = p.port;
    if (r->uart && r->port <= 1 && dlab[base])
      key |= 0x10000;
    Seen &s = seen[key];
    if (p.write) {
      s.written = true;
      s.last_write = p.value;
      s.reads_back_other = false;
      if (r->uart && r->port == 3)
        dlab[base] = p.value & 0x80;
    } else {
      if (!s.written && !s.read_before_write) {
        s.read_before_write = true;
        s.first_read = p.value;
      }
      if (s.written && p.value != s.last_write)
        s.reads_back_other = true;
      if (r->uart && r->port == 3 && !s.written)
        dlab[base] = p.value & 0x80;
    }
  }
  for (const auto &kv : seen) {
    const Seen &s = kv.second;
    uint16_t port = uint16_t(kv.first), base = 0;
    const PortRule *r = rule_of(port, &base);
    if (!s.written)
      continue;
    std::string name = "port " + hex(port, 3) + "h (" + r->what +
                       (kv.first & 0x10000 ? ", DLAB set" : "") + ")";
    if (r->leave == Leave::Zero && s.last_write != 0)
      out.push_back(name + " left " + hex(s.last_write, 2) + "h, not 00h");
    if (r->leave == Leave::Restored && !s.reads_back_other) {
      if (!s.read_before_write)
        out.push_back(name + " written before it was read (nothing to "
                             "restore it from)");
      else if (s.last_write != s.first_read)
        out.push_back(name + " left " + hex(s.last_write, 2) + "h, was " +
                      hex(s.first_read, 2) + "h");
    }
  }

  // Services: a far call where no code is, a buffer written past its end.
  if (m.stray_far_calls())
    out.push_back(std::to_string(m.stray_far_calls()) +
                  " far call(s) to an address no driver gave");
  if (m.loan_overruns())
    out.push_back(std::to_string(m.loan_overruns()) +
                  " buffer(s) written past their end by a service");

  for (int i = 0; i < 7; ++i)
    if (Vector(m, kVectors[i]) != b.vectors[i])
      out.push_back("vector " + hex(kVectors[i], 2) + "h " +
                    FarText(Vector(m, kVectors[i])) + " at the end, " +
                    FarText(b.vectors[i]) + " before");

  if (quit) {
    uint8_t flags = m.rd8(0x40, 0x17);
    if (flags != b.kbd_flags)
      out.push_back("keyboard flags " + hex(flags, 2) + "h after the quit, " +
                    hex(b.kbd_flags, 2) + "h before");
    bool brk = m.find<sim::Dos>()->break_check;
    if (brk != b.break_check)
      out.push_back(std::string("Ctrl-Break checking ") + (brk ? "on" : "off") +
                    " after the quit, " + (b.break_check ? "on" : "off") +
                    " before");
    if (!m.interrupts_enabled)
      out.push_back("interrupts left disabled");
  }
  return out;
}

} // namespace machine_state
