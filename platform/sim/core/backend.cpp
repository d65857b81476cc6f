// The machine access interface on the simulated PC.
#include "console/access.h"
#include "platform/sim/core/simulated_pc.h"

namespace {

sim::Regs from(const CALLREGS *c) {
  sim::Regs r;
  r.ax = c->ax;
  r.bx = c->bx;
  r.cx = c->cx;
  r.dx = c->dx;
  r.si = c->si;
  r.di = c->di;
  r.bp = c->bp;
  r.ds = c->ds;
  r.es = c->es;
  return r;
}

void to(const sim::Regs &r, CALLREGS *c) {
  c->ax = r.ax;
  c->bx = r.bx;
  c->cx = r.cx;
  c->dx = r.dx;
  c->si = r.si;
  c->di = r.di;
  c->bp = r.bp;
  c->ds = r.ds;
  c->es = r.es;
  c->flags = r.cf ? 0x0003 : 0x0002;
}

void issue(byte n, sim::Regs &r) {
  sim::Machine &m = sim::current();
  m.copy_loans_in();
  m.interrupt(n, r);
  m.copy_loans_out();
}

} // namespace

void intcall(byte n, CALLREGS *c) {
  sim::Regs r = from(c);
  sim::current().note_call(n, 0, 0, r);
  issue(n, r);
  to(r, c);
}

void farcall(word seg, word off, CALLREGS *c) {
  sim::Machine &m = sim::current();
  sim::Regs r = from(c);
  m.note_call(0, seg, off, r);
  m.copy_loans_in();
  m.far_call(seg, off, r);
  m.copy_loans_out();
  to(r, c);
}

byte peekb(word seg, word off) {
  sim::Machine &m = sim::current();
  m.note_read(seg, off, 1);
  return m.rd8(seg, off);
}
word peek(word seg, word off) {
  sim::Machine &m = sim::current();
  m.note_read(seg, off, 2);
  return m.rd16(seg, off);
}
void pokeb(word seg, word off, byte value) {
  sim::current().program_wr8(seg, off, value);
}
void peekbuf(word seg, word off, void *dst, word n) {
  sim::Machine &m = sim::current();
  m.note_read(seg, off, n);
  m.read_bytes(seg, off, dst, n);
}

byte inportb(word port) {
  sim::Machine &m = sim::current();
  const byte v = m.in(port);
  m.note_port(port, v, false);
  return v;
}
void outportb(word port, byte value) {
  sim::Machine &m = sim::current();
  m.note_port(port, value, true);
  m.out(port, value);
}

void disable() { sim::current().interrupts_enabled = false; }
void enable() { sim::current().interrupts_enabled = true; }

void delay(word ms) { sim::current().delay_ms(ms); }

word codeseg() { return sim::current().psp_seg; }
word bufoff(void *p, word size) { return sim::current().lend(p, size); }

// The program's own handlers. On the simulated PC they are far entries in
// the program's segment, at the offsets below; what they replaced is kept
// there too (as the DOS build keeps it in its data), so that each machine
// has its own.
namespace {

constexpr word kInt24 = 0x0500, kInt0D = 0x0504, kExitHook = 0x0508;
constexpr word kOld24 = 0x0510, kOld0D = 0x0514, kOld22 = 0x0518;
constexpr word kHooked = 0x051C; // 1 while the handlers are in place
constexpr word kInt15 = 0x050C, kOld15 = 0x0520, kInt09 = 0x050E,
               kOld09 = 0x0528, kInt74 = 0x0510, kOld74 = 0x052C;
// The intercept's last byte, the count of keyboard interrupts as it was
// then, that count, and 1 while the BIOS is known to call the intercept.
constexpr word kKbd = 0x0524, kKbdIrq = 0x0525, kIrq1 = 0x0526, kTrust = 0x0527;
constexpr word kInt23 = 0x0512, kOld23 = 0x0534;
// 1 while the mouse's interrupt came after the keyboard's.
constexpr word kAux = 0x0530;

void (*g_fault)();

void setvect(byte n, word seg, word off) {
  CALLREGS c;
  ClearRegs(c);
  c.ax = (word)(0x2500 | n);
  c.dx = off;
  c.ds = seg;
  intcall(0x21, &c);
}

// The far pointer kept at offset at of the program's segment.
void far_kept(sim::Machine &m, word at, word *seg, word *off) {
  *off = m.rd16(m.psp_seg, at);
  *seg = m.rd16(m.psp_seg, (word)(at + 2));
}

void keep(sim::Machine &m, word at, word seg, word off) {
  m.wr16(m.psp_seg, at, off);
  m.wr16(m.psp_seg, (word)(at + 2), seg);
}

// The terminate address in the PSP (offset 0Ah), written as the DOS build
// writes it (pokeb).
void set_term(word seg, word off) {
  const word own = sim::current().psp_seg;
  pokeb(own, 0x0A, (byte)off);
  pokeb(own, 0x0B, (byte)(off >> 8));
  pokeb(own, 0x0C, (byte)seg);
  pokeb(own, 0x0D, (byte)(seg >> 8));
}

} // namespace

void installhandlers(void (*fault)()) {
  sim::Machine &m = sim::current();
  const word own = m.psp_seg;
  g_fault = fault;
  keep(m, kOld24, m.vector_seg(0x24), m.vector_off(0x24));
  keep(m, kOld0D, m.vector_seg(0x0D), m.vector_off(0x0D));
  keep(m, kOld22, m.rd16(own, 0x0C), m.rd16(own, 0x0A));
  m.wr8(own, kHooked, 1);
  // Critical error: Fail where DOS allows it, else Ignore.
  m.add_far_entry(own, kInt24, [](sim::Machine &, sim::Regs &r) {
    r.set_al(r.ah() & 0x08 ? 3 : 0);
  });
  // Vector 0Dh: IRQ 5 when the interrupt controller has it in service,
  // else a processor fault. On the simulated PC nothing but the program
  // runs when a fault is raised, so a fault is always the program's.
  m.add_far_entry(own, kInt0D, [](sim::Machine &mm, sim::Regs &r) {
    mm.out(0x20, 0x0B);
    const uint8_t isr = mm.in(0x20);
    mm.out(0x20, 0x0A);
    if (isr & 0x20) {
      word seg, off;
      far_kept(mm, kOld0D, &seg, &off);
      mm.far_call(seg, off, r);
      return;
    }
    g_fault();
  });
  // The terminate address: vector 0Dh and 22h back, then on to DOS's own
  // (the parent's code, which the harness's end of the run stands for).
  m.add_far_entry(own, kExitHook, [](sim::Machine &mm, sim::Regs &) {
    word seg, off;
    far_kept(mm, kOld0D, &seg, &off);
    mm.set_vector(0x0D, seg, off);
    far_kept(mm, kOld15, &seg, &off);
    mm.set_vector(0x15, seg, off);
    far_kept(mm, kOld09, &seg, &off);
    mm.set_vector(0x09, seg, off);
    far_kept(mm, kOld74, &seg, &off);
    mm.set_vector(0x74, seg, off);
    far_kept(mm, kOld22, &seg, &off);
    mm.set_vector(0x22, seg, off);
  });
  set_term(own, kExitHook);
  setvect(0x24, own, kInt24);
  setvect(0x0D, own, kInt0D);
  // The keyboard intercept: the bytes the BIOS's keyboard handler takes
  // from port 60h, then on to the handler the vector had. On the simulated
  // PC the services at INT 15h stand for the vector's chain. The keyboard's
  // interrupts are counted at vector 09h; the mouse's, at vector 74h, say
  // that port 60h may hold a mouse byte.
  sim::Regs q;
  q.ax = 0xC000;
  m.interrupt(0x15, q);
  m.wr8(own, kTrust,
        !q.cf && !q.ah() && (m.rd8(q.es, (word)(q.bx + 5)) & 0x10) ? 1 : 0);
  m.wr16(own, kKbd, 0);
  m.wr8(own, kIrq1, 0);
  m.wr8(own, kAux, 0);
  keep(m, kOld15, m.vector_seg(0x15), m.vector_off(0x15));
  keep(m, kOld09, m.vector_seg(0x09), m.vector_off(0x09));
  keep(m, kOld74, m.vector_seg(0x74), m.vector_off(0x74));
  m.add_service(0x15, [](sim::Machine &mm, sim::Regs &r) {
    const word p = mm.psp_seg;
    if (r.ah() == 0x4F && mm.rd8(p, kHooked) && mm.vector_seg(0x15) == p &&
        mm.vector_off(0x15) == kInt15) {
      mm.wr8(p, kKbd, r.al());
      mm.wr8(p, kKbdIrq, mm.rd8(p, kIrq1));
      mm.wr8(p, kTrust, 1);
    }
    return false;
  });
  m.add_far_entry(own, kInt09, [](sim::Machine &mm, sim::Regs &) {
    const word p = mm.psp_seg;
    mm.wr8(p, kIrq1, (byte)(mm.rd8(p, kIrq1) + 1));
    mm.wr8(p, kAux, 0);
  });
  m.add_far_entry(own, kInt74, [](sim::Machine &mm, sim::Regs &) {
    mm.wr8(mm.psp_seg, kAux, 1);
  });
  setvect(0x15, own, kInt15);
  setvect(0x09, own, kInt09);
  setvect(0x74, own, kInt74);
  // Ctrl-C and Ctrl-Break: the program goes on (an IRET).
  keep(m, kOld23, m.vector_seg(0x23), m.vector_off(0x23));
  m.add_far_entry(own, kInt23, [](sim::Machine &, sim::Regs &) {});
  setvect(0x23, own, kInt23);
}

word kbdintercept() {
  sim::Machine &m = sim::current();
  const word p = m.psp_seg;
  if (!m.rd8(p, kHooked) || !m.rd8(p, kTrust) || !m.rd8(p, kAux) ||
      m.rd8(p, kKbdIrq) != m.rd8(p, kIrq1))
    return 0;
  return (word)(0x100 | m.rd8(p, kKbd));
}

void removehandlers() {
  sim::Machine &m = sim::current();
  const word own = m.psp_seg;
  if (!m.rd8(own, kHooked))
    return;
  m.wr8(own, kHooked, 0);
  word seg, off;
  far_kept(m, kOld22, &seg, &off);
  set_term(seg, off);
  // Put back in the order the DOS program's start-up code does.
  static const struct {
    byte vec;
    word kept;
  } kBack[] = {{0x23, kOld23}, {0x74, kOld74}, {0x09, kOld09},
               {0x15, kOld15}, {0x0D, kOld0D}, {0x24, kOld24}};
  for (const auto &b : kBack) {
    far_kept(m, b.kept, &seg, &off);
    setvect(b.vec, seg, off);
  }
}

FARPTR getvect(byte n) {
  sim::Machine &m = sim::current();
  m.note_read(0, (word)(n * 4), 4);
  FARPTR p;
  p.seg = m.vector_seg(n);
  p.off = m.vector_off(n);
  // The program's own handlers: the vectors as they were before.
  if (m.rd8(m.psp_seg, kHooked) && (n == 0x24 || n == 0x0D || n == 0x09)) {
    const word at = n == 0x24 ? kOld24 : n == 0x0D ? kOld0D : kOld09;
    p.off = m.rd16(m.psp_seg, at);
    p.seg = m.rd16(m.psp_seg, (word)(at + 2));
  }
  return p;
}
