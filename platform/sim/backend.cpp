// The machine access interface on the simulated PC.
#include "console/machine.h"
#include "platform/sim/machine.h"

namespace {

sim::Regs from(const REGS *in, word ds, word es) {
  sim::Regs r;
  r.ax = in->x.ax;
  r.bx = in->x.bx;
  r.cx = in->x.cx;
  r.dx = in->x.dx;
  r.si = in->x.si;
  r.di = in->x.di;
  r.ds = ds;
  r.es = es;
  return r;
}

void to(const sim::Regs &r, REGS *out) {
  out->x.ax = r.ax;
  out->x.bx = r.bx;
  out->x.cx = r.cx;
  out->x.dx = r.dx;
  out->x.si = r.si;
  out->x.di = r.di;
  out->x.cflag = r.cf ? 1 : 0;
  out->x.flags = r.cf ? 0x0003 : 0x0002;
}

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

word int86(byte n, const REGS *in, REGS *out) {
  word seg = sim::current().psp_seg;
  sim::Regs r = from(in, seg, seg);
  issue(n, r);
  to(r, out);
  return r.ax;
}

word int86x(byte n, const REGS *in, REGS *out, SREGS *seg) {
  sim::Regs r = from(in, seg->ds, seg->es);
  issue(n, r);
  to(r, out);
  seg->es = r.es;
  seg->ds = r.ds;
  return r.ax;
}

void intcall(byte n, CALLREGS *c) {
  sim::Regs r = from(c);
  issue(n, r);
  to(r, c);
}

void farcall(word seg, word off, CALLREGS *c) {
  sim::Machine &m = sim::current();
  sim::Regs r = from(c);
  m.copy_loans_in();
  m.far_call(seg, off, r);
  m.copy_loans_out();
  to(r, c);
}

byte peekb(word seg, word off) { return sim::current().rd8(seg, off); }
word peek(word seg, word off) { return sim::current().rd16(seg, off); }
void pokeb(word seg, word off, byte value) {
  sim::current().program_wr8(seg, off, value);
}
void peekbuf(word seg, word off, void *dst, word n) {
  sim::current().read_bytes(seg, off, dst, n);
}

FARPTR getvect(byte n) {
  sim::Machine &m = sim::current();
  FARPTR p;
  p.seg = m.vector_seg(n);
  p.off = m.vector_off(n);
  return p;
}

byte inportb(word port) { return sim::current().in(port); }
void outportb(word port, byte value) { sim::current().out(port, value); }

void disable() { sim::current().interrupts_enabled = false; }
void enable() { sim::current().interrupts_enabled = true; }

void delay(word ms) { sim::current().delay_ms(ms); }

word codeseg() { return sim::current().psp_seg; }
word bufoff(void *p, word size) { return sim::current().lend(p, size); }
