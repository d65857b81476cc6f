// UARTs of the 8250 family, each at its eight I/O ports from its base:
// +0 receiver buffer / transmitter holding register (divisor latch low
// byte while LCR bit 7, DLAB, is set), +1 interrupt enable (latch high
// byte with DLAB), +2 interrupt identification when read / FIFO control
// when written, +3 line control, +4 modem control, +5 line status, +6
// modem status, +7 scratch.
//
// The kinds differ where programs tell them apart: the 8250 has no
// scratch register (it reads FFh and keeps nothing); the 16450 has one
// but no FIFO; a 16550 with its FIFO enabled (FCR bit 0) shows bit 7 in
// the interrupt identification, a 16550A bits 7 and 6. Reading the modem
// status clears its delta bits (0-3). Nothing is transmitted or received,
// and no interrupt is ever pending (IIR bit 0 set). A base address with no
// UART reads FFh on every port, as the bus floats.
//
// Profile table [serial], one sub-table per chip ([serial.com1], any name):
//   base     I/O base address (required)
//   type     "8250", "16450", "16550", "16550A" (default), or "none": no
//            chip (so that a profile can remove one it inherits)
//   divisor  divisor latch (default 12: 9600 baud)
//   lcr      line control (default 03h: 8 data bits, no parity, 1 stop bit)
//   ier, mcr, lsr, rbr   the other registers (00h, 00h, 60h, 00h)
//   msr      modem status: lines in bits 4-7 (CTS, DSR, RI, DCD), deltas
//            since the last read in bits 0-3 (default 00h)
//   scratch  scratch register (default 00h; none on an 8250)
#include "platform/sim/uart.h"

namespace sim {

bool UartRegs::operator==(const UartRegs &o) const {
  return rbr == o.rbr && ier == o.ier && fcr == o.fcr && lcr == o.lcr &&
         mcr == o.mcr && lsr == o.lsr && msr == o.msr && scr == o.scr &&
         divisor == o.divisor;
}

void Uarts::configure(Table &t) {
  for (const std::string &name : t.keys()) {
    Table p = t.sub(name.c_str());
    const std::string type = p.str("type", "16550A");
    Uart u;
    u.name = name;
    if (type == "8250")
      u.kind = Kind::U8250;
    else if (type == "16450")
      u.kind = Kind::U16450;
    else if (type == "16550")
      u.kind = Kind::U16550;
    else if (type == "16550A")
      u.kind = Kind::U16550A;
    else if (type != "none")
      p.fail("type", "expected \"8250\", \"16450\", \"16550\", \"16550A\" "
                     "or \"none\"");
    if (!p.has("base"))
      p.fail("type", "a serial port needs its base address (base = 0x3F8)");
    u.base = p.u16("base", 0);
    u.where = p.place("base");
    if (u.base > 0xFFF8)
      p.fail("base", "the eight registers must lie below 10000h");
    u.r.divisor = p.u16("divisor", u.r.divisor);
    u.r.lcr = p.u8("lcr", u.r.lcr);
    u.r.ier = p.u8("ier", u.r.ier);
    u.r.mcr = p.u8("mcr", u.r.mcr);
    u.r.lsr = p.u8("lsr", u.r.lsr);
    u.r.rbr = p.u8("rbr", u.r.rbr);
    u.r.msr = p.u8("msr", u.r.msr);
    u.r.scr = p.u8("scratch", u.r.scr);
    if (u.kind == Kind::U8250) {
      if (p.has("scratch"))
        p.fail("scratch", "an 8250 has no scratch register");
      u.r.scr = 0xFF;
    }
    if (type == "none")
      continue;
    for (const Uart &o : uarts_)
      if (u.base < o.base + 8 && o.base < u.base + 8)
        p.fail("base", "overlaps the serial port '" + o.name + "'");
    uarts_.push_back(u);
  }
}

Uarts::Uart *Uarts::at(uint16_t base) {
  for (Uart &u : uarts_)
    if (u.base == base)
      return &u;
  return nullptr;
}

uint8_t Uarts::read(Uart &u, unsigned reg) {
  UartRegs &r = u.r;
  const bool dlab = r.lcr & 0x80;
  switch (reg) {
  case 0:
    return dlab ? uint8_t(r.divisor & 0xFF) : r.rbr;
  case 1:
    return dlab ? uint8_t(r.divisor >> 8) : r.ier;
  case 2: {
    uint8_t iir = 0x01; // no interrupt pending
    if (r.fcr & 0x01) {
      if (u.kind == Kind::U16550A)
        iir |= 0xC0;
      else if (u.kind == Kind::U16550)
        iir |= 0x80;
    }
    return iir;
  }
  case 3:
    return r.lcr;
  case 4:
    return r.mcr;
  case 5:
    return r.lsr;
  case 6: {
    uint8_t v = r.msr;
    r.msr &= 0xF0;
    return v;
  }
  default:
    return r.scr;
  }
}

void Uarts::write(Uart &u, unsigned reg, uint8_t v) {
  UartRegs &r = u.r;
  const bool dlab = r.lcr & 0x80;
  switch (reg) {
  case 0:
    if (dlab)
      r.divisor = uint16_t((r.divisor & 0xFF00) | v);
    break; // a character sent goes nowhere
  case 1:
    if (dlab)
      r.divisor = uint16_t((r.divisor & 0x00FF) | v << 8);
    else
      r.ier = v & 0x0F;
    break;
  case 2:
    // Only the 16550s have the register; the reset bits (1, 2) clear
    // themselves.
    if (u.kind == Kind::U16550 || u.kind == Kind::U16550A)
      r.fcr = v & 0xC9;
    break;
  case 3:
    r.lcr = v;
    break;
  case 4:
    r.mcr = v & 0x1F;
    break;
  case 7:
    if (u.kind != Kind::U8250)
      r.scr = v;
    break;
  default:
    break; // line and modem status: factory test only
  }
}

void Uarts::install(Machine &m) {
  for (size_t i = 0; i < uarts_.size(); ++i) {
    m.port_key = &uarts_[i].where;
    for (unsigned reg = 0; reg < 8; ++reg)
      m.add_port(
          uint16_t(uarts_[i].base + reg),
          [this, i, reg](Machine &, uint16_t) { return read(uarts_[i], reg); },
          [this, i, reg](Machine &, uint16_t, uint8_t v) {
            write(uarts_[i], reg, v);
          });
  }
  m.port_key = nullptr;
}

SIM_DEVICE(Uarts, 200);

} // namespace sim
