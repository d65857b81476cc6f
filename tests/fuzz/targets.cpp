#include "tests/fuzz/targets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "console/screen.h"
#include "platform/sim/chips/keyboard.h"
#include "platform/sim/core/device.h"
#include "platform/sim/core/profile.h"
#include "platform/sim/dos/dos.h"
#include "platform/sim/harness/run.h"
#include "tests/support/machine_state.h"
#include "tests/support/sim_run.h"

namespace fuzz {

void ProfileLoader(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  try {
    sim::Profile p = sim::Profile::parse(text, "fuzz.toml");
    auto m = sim::build_machine(p, sim::TimeMode::Virtual);
  } catch (const sim::ProfileError &) {
  }
}

namespace {

// Reads the answer stream; past its end every read gives 0.
class Stream {
public:
  Stream(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}
  bool empty() const { return p_ == end_; }
  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  uint16_t word() {
    uint16_t lo = byte();
    return uint16_t(lo | byte() << 8);
  }

private:
  const uint8_t *p_, *end_;
};

// Walks every page on m and quits; aborts where the program wrote memory
// or ports it may not.
void WalkEveryPage(sim::Machine &m, bool hostile_answers) {
  // Fewer, slower polls of port 60h and shorter key strokes: the same
  // walk in a tenth of the work.
  m.find<sim::Keyboard>()->poll_us = 2000;
  sim::set_current(&m);
  InitConsole();
  sim::RunOptions opts;
  opts.keys = testing_support::kEveryPageKeys;
  opts.press_ms = 40;
  opts.settle_ms = 160;
  opts.limit_ms = 120 * 1000;
  machine_state::Before before = machine_state::Observe(m);
  const sim::RunResult r = sim::run_headless(m, opts);
  // Whatever the machine answers, the program writes only where it may.
  // (What it restores at the quit follows the answers, so that is not
  // checked.)
  std::vector<std::string> breaches = machine_state::Breaches(m, before, false);
  // A program still running (the answers kept it from the quit) still
  // has its handlers in place. Hostile answers tell the program what the
  // vectors were (INT 21h AH=35h), so the vectors it puts back follow them
  // too; and they write where they like, past the buffer the program lent
  // them as well.
  const bool running = r.end != sim::RunResult::End::Exit;
  breaches.erase(std::remove_if(breaches.begin(), breaches.end(),
                                [&](const std::string &b) {
                                  return ((running || hostile_answers) &&
                                          b.rfind("vector ", 0) == 0) ||
                                         (hostile_answers &&
                                          b.find("written past their end") !=
                                              std::string::npos);
                                }),
                 breaches.end());
  if (!breaches.empty()) {
    std::fprintf(stderr, "machine state: %s\n", breaches[0].c_str());
    std::abort();
  }
}

} // namespace

void HostileAnswers(const uint8_t *data, size_t size) {
  static const std::vector<std::string> names = sim::Profile::builtin_names();
  if (size == 0)
    return;
  sim::Profile p = sim::Profile::builtin(names[data[0] % names.size()]);
  auto m = sim::build_machine(p, sim::TimeMode::Virtual);
  Stream in(data + 1, size - 1);
  // A record: a control byte c. Below 40h the call goes on to the
  // machine's own services. Otherwise a mask byte names the registers
  // that follow as words (AX BX CX DX SI DI DS ES), the carry is bit 0
  // of c, and with bit 1 (bit 2) of c a count byte and that many bytes
  // are written at ES:BX (DS:DX) after the registers are set.
  auto answer = [&in](sim::Machine &mm, sim::Regs &r) {
    if (in.empty())
      return false;
    uint8_t c = in.byte();
    if (c < 0x40)
      return false;
    uint8_t mask = in.byte();
    uint16_t *regs[8] = {&r.ax, &r.bx, &r.cx, &r.dx,
                         &r.si, &r.di, &r.ds, &r.es};
    for (int i = 0; i < 8; ++i)
      if (mask & (1 << i))
        *regs[i] = in.word();
    r.cf = c & 1;
    for (int k = 0; k < 2; ++k) {
      if (!(c & (2 << k)))
        continue;
      uint16_t seg = k ? r.ds : r.es, off = k ? r.dx : r.bx;
      uint8_t n = in.byte() & 0x3F;
      for (uint8_t i = 0; i < n; ++i) {
        const uint16_t o = uint16_t(off + i);
        const uint8_t v = in.byte();
        // The BIOS data area's port lists, which the Ports page probes by
        // design, and the keyboard buffer's pointers (through which the
        // BIOS would write keys into those lists) keep their values.
        const uint32_t a = (uint32_t(seg) * 16 + o) & 0xFFFFF;
        if (a < 0x410 || (a >= 0x41A && a < 0x41E) || (a >= 0x480 && a < 0x484))
          continue;
        mm.wr8(seg, o, v);
      }
    }
    return true;
  };
  for (int n = 0; n < 256; ++n)
    m->add_service(uint8_t(n), answer);
  WalkEveryPage(*m, true);
}

void DamagedCapture(const uint8_t *data, size_t size) {
  static const std::vector<std::string> names = sim::Profile::builtin_names();
  static std::map<size_t, std::string> captures;
  if (size == 0)
    return;
  const size_t pick = data[0] % names.size();
  if (!captures.count(pick)) {
    auto m = sim::build_machine(sim::Profile::builtin(names[pick]),
                                sim::TimeMode::Virtual);
    sim::set_current(m.get());
    sim::Dos *dos = m->find<sim::Dos>();
    dos->redirected = true;
    try {
      RunCapture();
    } catch (const sim::ProgramExit &) {
    }
    captures[pick] = dos->captured;
  }
  std::string text = captures[pick];
  Stream in(data + 1, size - 1);
  const uint16_t cut = in.word();
  if (cut && cut < text.size())
    text.resize(cut);
  while (!in.empty() && !text.empty()) {
    const uint16_t at = in.word();
    text[at % text.size()] ^= char(in.byte());
  }
  std::unique_ptr<sim::Machine> m;
  try {
    m = sim::build_machine(sim::Profile::parse(text, "CAPTURE.TOM"),
                           sim::TimeMode::Virtual);
  } catch (const sim::ProfileError &) {
    return;
  }
  WalkEveryPage(*m, false);
}

} // namespace fuzz
