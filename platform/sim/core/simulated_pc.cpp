#include "platform/sim/core/simulated_pc.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/sim/core/device.h"
#include "platform/sim/core/escape.h"
#include "platform/sim/core/profile.h"

namespace sim {

namespace {
Machine *g_current = nullptr;

uint64_t host_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
} // namespace

Machine &current() {
  if (!g_current)
    throw std::logic_error("no simulated machine is current");
  return *g_current;
}
void set_current(Machine *m) { g_current = m; }

uint16_t &reg_ref(Regs &r, int index) {
  switch (index) {
  case R_AX:
    return r.ax;
  case R_BX:
    return r.bx;
  case R_CX:
    return r.cx;
  case R_DX:
    return r.dx;
  case R_SI:
    return r.si;
  case R_DI:
    return r.di;
  case R_BP:
    return r.bp;
  case R_DS:
    return r.ds;
  default:
    return r.es;
  }
}

Machine::Machine() : mem_(kMemSize, 0), services_(256) {
  real_start_us_ = host_us();
}
Machine::~Machine() {
  if (g_current == this)
    g_current = nullptr;
}

uint32_t Machine::linear(uint16_t seg, uint16_t off) const {
  uint32_t a = uint32_t(seg) * 16 + off;
  if (!a20)
    a &= 0xFFFFF;
  return a;
}
uint8_t Machine::rd8(uint16_t seg, uint16_t off) const {
  return mem_[linear(seg, off)];
}
uint16_t Machine::rd16(uint16_t seg, uint16_t off) const {
  return rd8(seg, off) | (rd8(seg, uint16_t(off + 1)) << 8);
}
void Machine::wr8(uint16_t seg, uint16_t off, uint8_t v) {
  mem_[linear(seg, off)] = v;
}
void Machine::wr16(uint16_t seg, uint16_t off, uint16_t v) {
  wr8(seg, off, v & 0xFF);
  wr8(seg, uint16_t(off + 1), v >> 8);
}
void Machine::write_bytes(uint16_t seg, uint16_t off, const void *src,
                          size_t n) {
  const uint8_t *p = static_cast<const uint8_t *>(src);
  for (size_t i = 0; i < n; ++i)
    wr8(seg, uint16_t(off + i), p[i]);
}
void Machine::read_bytes(uint16_t seg, uint16_t off, void *dst,
                         size_t n) const {
  uint8_t *p = static_cast<uint8_t *>(dst);
  for (size_t i = 0; i < n; ++i)
    p[i] = rd8(seg, uint16_t(off + i));
}

void Machine::set_vector(uint8_t n, uint16_t seg, uint16_t off) {
  wr16(0, n * 4, off);
  wr16(0, n * 4 + 2, seg);
}

void Machine::add_service(uint8_t n, IntService s) {
  services_[n].push_back(std::move(s));
}

void Machine::add_answer(ScriptedAnswer a) { answers_.push_back(std::move(a)); }

void Machine::interrupt(uint8_t n, Regs &r) {
  // The program's exit is the machine's own: no answer or service can
  // swallow it (the program would spin in its fallback loop for ever).
  if (n == 0x21 && r.ah() == 0x4C)
    terminate(r.al());
  for (const ScriptedAnswer &a : answers_) {
    if (a.vector != n)
      continue;
    bool ok = true;
    for (const auto &m : a.match)
      if ((reg_ref(r, m.reg) & m.mask) != (m.value & m.mask)) {
        ok = false;
        break;
      }
    if (!ok)
      continue;
    for (const auto &s : a.set) {
      uint16_t &v = reg_ref(r, s.reg);
      v = (v & ~s.mask) | (s.value & s.mask);
    }
    if (a.carry >= 0)
      r.cf = a.carry != 0;
    return;
  }
  auto &chain = services_[n];
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)(*this, r))
      return;
}

void Machine::add_far_entry(uint16_t seg, uint16_t off, FarService s) {
  far_[(uint32_t(seg) << 16) | off] = std::move(s);
}

bool Machine::has_far_entry(uint16_t seg, uint16_t off) const {
  return far_.count((uint32_t(seg) << 16) | off) != 0;
}

void Machine::far_call(uint16_t seg, uint16_t off, Regs &r) {
  auto it = far_.find((uint32_t(seg) << 16) | off);
  if (it != far_.end())
    it->second(*this, r);
  else
    ++stray_far_calls_;
}

void Machine::add_port(uint16_t port, PortIn in, PortOut out) {
  auto it = ports_.find(port);
  // Outside the build (port_owner empty) a test may replace a port.
  if (!port_owner.empty() && it != ports_.end() &&
      (it->second.owner != port_owner || it->second.key != port_key)) {
    const Port &old = it->second;
    char where[8];
    std::snprintf(where, sizeof where, "%04Xh", port);
    auto name = [](const std::string &owner, const KeyPlace *key) {
      return key ? "'" + shortened(key->key) + "'" : "[" + owner + "]";
    };
    const std::string msg =
        std::string("port ") + where + " is also claimed by " +
        name(port_key ? old.owner : port_owner, port_key ? old.key : port_key);
    if (port_key)
      port_key->fail(msg);
    if (old.key)
      old.key->fail(msg);
    throw std::logic_error("two devices register port " + std::string(where));
  }
  ports_[port] = Port{std::move(in), std::move(out), port_owner, port_key};
}

void Machine::deliver_irqs() {
  if (!interrupts_enabled || irqs_.empty())
    return;
  interrupts_enabled = false;
  for (const Event &fn : irqs_)
    fn(*this);
  interrupts_enabled = true;
}

uint8_t Machine::in(uint16_t port) {
  // A read takes about a microsecond on the ISA bus; charging it keeps
  // virtual time, and so the run's time limit, moving in a loop that
  // polls a port no device advances.
  if (time_mode == TimeMode::Virtual)
    advance_us(1);
  deliver_irqs();
  auto it = ports_.find(port);
  uint8_t v =
      it == ports_.end() || !it->second.in ? 0xFF : it->second.in(*this, port);
  bus_ = v;
  if (recording())
    log_port(port, v, false);
  return v;
}

void Machine::out(uint16_t port, uint8_t v) {
  deliver_irqs();
  bus_ = v;
  if (recording())
    log_port(port, v, true);
  auto it = ports_.find(port);
  if (it != ports_.end() && it->second.out)
    it->second.out(*this, port, v);
}

void Machine::start_recording() {
  poked_.assign(kMemSize, 0);
  port_log_.clear();
}

void Machine::program_wr8(uint16_t seg, uint16_t off, uint8_t v) {
  if (recording())
    poked_[linear(seg, off)] = 1;
  wr8(seg, off, v);
}

void Machine::log_port(uint16_t port, uint8_t value, bool write) {
  // Polling loops (port 60h, the game port) read the same byte many times.
  if (!write && !port_log_.empty()) {
    const PortAccess &last = port_log_.back();
    if (!last.write && last.port == port && last.value == value)
      return;
  }
  port_log_.push_back(PortAccess{port, value, write});
}

void Machine::add_read(uint16_t seg, uint16_t off, uint16_t size) {
  if (!reads.empty()) {
    const ProgramRead &last = reads.back();
    if (last.seg == seg && last.off == off && last.size == size)
      return;
  }
  reads.push_back(ProgramRead{seg, off, size});
}

void Machine::add_port_access(uint16_t port, uint8_t value, bool write) {
  if (!write && !port_accesses.empty()) {
    const PortAccess &last = port_accesses.back();
    if (!last.write && last.port == port && last.value == value)
      return;
  }
  port_accesses.push_back(PortAccess{port, value, write});
}

uint64_t Machine::next_event_us() const {
  return events_.empty() ? UINT64_MAX : events_.begin()->first;
}

void Machine::at(uint64_t t_us, Event fn) {
  events_.emplace(t_us, std::move(fn));
}

void Machine::advance_us(uint64_t us) {
  uint64_t target = now_us_ + us;
  if (time_mode == TimeMode::Real) {
    // Real time: sleep until the target, then run what fell due.
    uint64_t real_now = real_now_us();
    if (real_now < target) {
      if (on_real_wait)
        on_real_wait(*this, target);
      else
        std::this_thread::sleep_for(
            std::chrono::microseconds(target - real_now));
    }
    real_now = real_now_us();
    if (real_now > target)
      target = real_now;
  }
  while (!events_.empty() && events_.begin()->first <= target) {
    auto node = events_.extract(events_.begin());
    if (node.key() > now_us_)
      now_us_ = node.key();
    node.mapped()(*this);
  }
  now_us_ = target;
  if (time_limit_us && now_us_ > time_limit_us)
    throw RunLimit{"virtual time limit reached"};
}

uint64_t Machine::real_now_us() const { return host_us() - real_start_us_; }

void Machine::delay_ms(uint16_t ms) { advance_us(uint64_t(ms) * 1000); }

void Machine::terminate(int code) { throw ProgramExit{code}; }

uint16_t Machine::lend(void *host, uint16_t size) {
  // Loans sit in the upper part of the program's segment, above anything
  // a profile puts there; they live until the next interrupt returns.
  if (loans_.empty())
    next_loan_ = 0x8000;
  uint16_t off = next_loan_;
  if (uint32_t(off) + size + kLoanGuard > 0xFFF0)
    throw std::length_error("buffer loans overflow the program segment");
  next_loan_ = uint16_t((off + size + kLoanGuard + 15) & ~15);
  loans_.push_back(Loan{host, off, size});
  return off;
}

namespace {
const uint8_t kGuardByte = 0xA5;
}

void Machine::copy_loans_in() {
  for (const Loan &l : loans_) {
    write_bytes(psp_seg, l.off, l.host, l.size);
    for (uint16_t i = 0; i < kLoanGuard; i++)
      wr8(psp_seg, uint16_t(l.off + l.size + i), kGuardByte);
  }
}

void Machine::copy_loans_out() {
  for (const Loan &l : loans_) {
    read_bytes(psp_seg, l.off, l.host, l.size);
    for (uint16_t i = 0; i < kLoanGuard; i++)
      if (rd8(psp_seg, uint16_t(l.off + l.size + i)) != kGuardByte) {
        ++loan_overruns_;
        break;
      }
  }
  loans_.clear();
}

void Machine::add_device(std::unique_ptr<Device> d) {
  devices_.push_back(std::move(d));
}

Device *Machine::device(const std::string &section) const {
  for (auto &d : devices_)
    if (d->section() && section == d->section())
      return d.get();
  return nullptr;
}

} // namespace sim
