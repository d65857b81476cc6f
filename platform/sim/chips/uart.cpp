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
// status clears its delta bits (0-3). Nothing is transmitted. A base
// address with no UART reads FFh on every port, as the bus floats; on a
// bus that holds its last byte (bus_holds) a register the chip lacks
// reads what the data lines last carried instead.
//
// Interrupts: the interrupt identification names the highest pending
// interrupt that IER enables, received data (04h, while LSR bit 0 is set)
// before transmitter empty (02h; reading the identification that names
// it clears it, an IER write with bit 1 set raises it again, the
// transmitter holding register being always empty). With a resident
// driver (driver) the chip's request reaches the processor when MCR bit 3
// (OUT2) is set, and the driver's handler runs at the next moment the
// program can be interrupted (Machine::add_irq): it reads the
// identification and services what it names (received data by a read of
// offset 0), up to eight rounds; its doings are counted (Serviced). Every
// access of the program is logged with the DLAB bit and the interrupt
// mask (accesses()).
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
//   bus_holds  true: a register the chip lacks (an 8250's scratch; all
//            eight with type "none") reads the last byte on the bus, as
//            ISA data lines that keep their charge (default false: FFh)
//   driver   true: a resident driver takes the port's interrupts
//   receiving  true: the line keeps bringing bytes: a new one has come
//            in at every moment the program can be interrupted
//   thre     true: a transmitter-empty interrupt is pending at the start
#include "platform/sim/chips/uart.h"
#include "platform/sim/core/escape.h"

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
    else if (type == "none")
      u.kind = Kind::None;
    else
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
    u.bus_holds = p.flag("bus_holds", false);
    u.driver = p.flag("driver", false);
    u.receiving = u.rx_ready = p.flag("receiving", false);
    u.thre = p.flag("thre", false);
    if (u.kind == Kind::None && !u.bus_holds)
      continue;
    for (const Uart &o : uarts_)
      if (u.base < o.base + 8 && o.base < u.base + 8) {
        // The profile's own port against an inherited one: the profile's
        // key is the one to change, whichever name sorts first.
        if (o.where.file == t.file() && u.where.file != t.file())
          o.where.fail("overlaps the serial port '" + shortened(u.name) +
                       "' (" + u.where.file + ":" +
                       std::to_string(u.where.line) + ")");
        p.fail("base", "overlaps the serial port '" + shortened(o.name) + "'");
      }
    uarts_.push_back(u);
  }
}

Uarts::Uart *Uarts::at(uint16_t base) {
  for (Uart &u : uarts_)
    if (u.base == base)
      return &u;
  return nullptr;
}

uint8_t Uarts::pending(const Uart &u) const {
  if (u.rx_ready && (u.r.ier & 0x01))
    return 0x04;
  if (u.thre && (u.r.ier & 0x02))
    return 0x02;
  return 0x01;
}

uint8_t Uarts::read(const Machine &m, Uart &u, unsigned reg) {
  UartRegs &r = u.r;
  const bool dlab = r.lcr & 0x80;
  if (u.kind == Kind::None || (reg == 7 && u.kind == Kind::U8250))
    return u.bus_holds ? m.bus() : 0xFF;
  switch (reg) {
  case 0:
    if (dlab)
      return uint8_t(r.divisor & 0xFF);
    u.rx_ready = false;
    return r.rbr;
  case 1:
    return dlab ? uint8_t(r.divisor >> 8) : r.ier;
  case 2: {
    uint8_t iir = pending(u);
    if (iir == 0x02)
      u.thre = false;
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
    return uint8_t(r.lsr | (u.rx_ready ? 0x01 : 0x00));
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
  if (u.kind == Kind::None)
    return;
  const bool dlab = r.lcr & 0x80;
  switch (reg) {
  case 0:
    if (dlab)
      r.divisor = uint16_t((r.divisor & 0xFF00) | v);
    break; // a character sent goes nowhere
  case 1:
    if (dlab) {
      r.divisor = uint16_t((r.divisor & 0x00FF) | v << 8);
    } else {
      r.ier = v & 0x0F;
      if (v & 0x02)
        u.thre = true;
    }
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

void Uarts::record(const Access &a) {
  if (log_.size() >= 65536)
    log_.erase(log_.begin(), log_.begin() + 32768);
  log_.push_back(a);
}

// The driver's handler: the identification, then what it names, until no
// interrupt is pending; a condition that does not clear makes it go round
// until it gives up.
void Uarts::service(const Machine &m, Uart &u) {
  if (u.receiving)
    u.rx_ready = true;
  if (!(u.r.mcr & 0x08) || pending(u) & 0x01)
    return;
  for (int round = 0; round < 8; ++round) {
    const uint8_t iir = read(m, u, 2);
    if (iir & 0x01)
      return;
    if ((iir & 0x0E) == 0x04) {
      ++u.serviced.received;
      if (u.r.lcr & 0x80)
        ++u.serviced.latch;
      read(m, u, 0);
    } else if ((iir & 0x0E) == 0x02) {
      ++u.serviced.sent; // nothing more to send
    }
  }
  ++u.serviced.stuck;
}

void Uarts::install(Machine &m) {
  for (size_t i = 0; i < uarts_.size(); ++i) {
    m.port_key = &uarts_[i].where;
    for (unsigned reg = 0; reg < 8; ++reg)
      m.add_port(
          uint16_t(uarts_[i].base + reg),
          [this, i, reg](Machine &mm, uint16_t p) {
            Uart &u = uarts_[i];
            const bool dlab = u.r.lcr & 0x80;
            const uint8_t v = read(mm, u, reg);
            record({p, false, v, dlab, !mm.interrupts_enabled});
            return v;
          },
          [this, i, reg](Machine &mm, uint16_t p, uint8_t v) {
            Uart &u = uarts_[i];
            record({p, true, v, (u.r.lcr & 0x80) != 0, !mm.interrupts_enabled});
            write(u, reg, v);
          });
    if (uarts_[i].driver)
      m.add_irq([this, i](Machine &mm) { service(mm, uarts_[i]); });
  }
  m.port_key = nullptr;
}

SIM_DEVICE(Uarts);

} // namespace sim
