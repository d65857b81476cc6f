// The program's own handlers: the critical-error interrupt on a drive that
// is not ready, vector 0Dh (IRQ 5 passed on, a processor fault ending the
// program cleanly), and the vectors as before after every way out.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/access.h"
#include "platform/sim/chips/keyboard.h"
#include "platform/sim/core/simulated_pc.h"
#include "platform/sim/dos/dos.h"
#include "platform/sim/harness/screen.h"
#include "tests/support/machine_state.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;
using testing_support::RowText;

std::string Joined(const std::vector<std::string> &v) {
  std::string out;
  for (const std::string &s : v)
    out += (out.empty() ? "" : "; ") + s;
  return out;
}

sim::RunResult Walk(sim::Machine &m, const std::string &keys) {
  sim::RunOptions o;
  o.keys = keys;
  o.dump_each = true;
  return sim::run_headless(m, o);
}

size_t Count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1))
    ++n;
  return n;
}

// Started from A:, the diskette taken out: the Disk page shows its error
// line, DOS asks nothing, and the program goes on to a normal quit.
TEST(CriticalError, NotReadyDriveFailsTheDiskPageCalls) {
  auto m = MakeMachine("", "floppy-not-ready");
  machine_state::Before b = machine_state::Observe(*m);
  sim::RunResult r = Walk(*m, "C,wait:1500,Down,Down,Down,Down,F10,Y");
  ASSERT_EQ(r.end, sim::RunResult::End::Exit) << r.where;
  EXPECT_EQ(r.exit_code, 0);
  const sim::Snapshot &disk = r.dumps.at(5).screen;
  EXPECT_EQ(RowText(disk, 5, 47), "A");
  EXPECT_EQ(RowText(disk, 14, 47), "Error occured [0053h]");
  EXPECT_EQ(disk.at(47, 14).attr, 0x14);
  EXPECT_EQ(RowText(disk, 15, 47), "");
  EXPECT_EQ(RowText(disk, 16, 47), "A:\\");
  EXPECT_EQ(Count(disk.text(), "Not ready"), 0u);
  EXPECT_EQ(Joined(machine_state::Breaches(*m, b, true)), "");
}

// Without a handler of the program's, COMMAND.COM's asks; Retry asks
// again, Fail fails the call, Abort ends the program with vectors 22h to
// 24h back as the PSP kept them.
TEST(CriticalError, WithoutTheProgramsHandlerDosAsks) {
  const struct {
    const char *keys;
    size_t asked;
    bool ends;
  } cases[] = {{"F", 1, false}, {"R,F", 2, false}, {"R,A", 2, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keys);
    auto m = MakeMachine("", "floppy-not-ready");
    sim::set_current(m.get());
    const uint16_t seg24 = m->vector_seg(0x24), off24 = m->vector_off(0x24);
    m->set_vector(0x24, 0x0A2B, 0x0999); // changed since the start
    sim::Keyboard *kbd = m->find<sim::Keyboard>();
    uint64_t t = 100000;
    for (const char k : std::string(c.keys)) {
      if (k == ',')
        continue;
      kbd->make_at(*m, *sim::key_by_name(std::string(1, k)), t);
      kbd->break_at(*m, *sim::key_by_name(std::string(1, k)), t + 50000);
      t += 500000;
    }
    sim::Regs r;
    r.ax = 0x3600;
    r.dx = 0x0001; // A:
    bool ended = false;
    try {
      m->interrupt(0x21, r);
    } catch (const sim::ProgramExit &e) {
      ended = true;
      EXPECT_EQ(e.code, 0);
    }
    m->clear_events();
    const std::string screen = sim::snapshot(*m).text();
    EXPECT_EQ(Count(screen, "Not ready reading drive A"), c.asked) << screen;
    EXPECT_EQ(Count(screen, "Abort, Retry, Fail?"), c.asked);
    EXPECT_EQ(ended, c.ends);
    if (ended) {
      EXPECT_EQ(m->vector_seg(0x24), seg24);
      EXPECT_EQ(m->vector_off(0x24), off24);
    } else {
      EXPECT_EQ(r.ax, 0xFFFF);
    }
  }
}

// The interrupt controller as the vector 0Dh handler reads it: OCW3
// selects the in-service or the request register, EOI clears in-service.
struct Pic {
  uint8_t isr = 0;
  bool read_isr = false;
  void install(sim::Machine &m) {
    m.add_port(
        0x20,
        [this](sim::Machine &, uint16_t) -> uint8_t {
          return read_isr ? isr : 0;
        },
        [this](sim::Machine &, uint16_t, uint8_t v) {
          if ((v & 0x18) == 0x08)
            read_isr = (v & 0x03) == 0x03;
          else if (v == 0x20)
            isr = 0;
        });
  }
};

// Vector 0Dh raised during the run: as IRQ 5 (in service) or as a fault.
void Raise0D(sim::Machine &m, Pic &pic, bool irq5) {
  pic.isr = irq5 ? 0x20 : 0x00;
  sim::Regs r;
  m.far_call(m.vector_seg(0x0D), m.vector_off(0x0D), r);
}

TEST(FaultVector, Irq5GoesOnToItsHandler) {
  auto m = MakeMachine();
  Pic pic;
  pic.install(*m);
  int served = 0;
  m->set_vector(0x0D, 0xC800, 0x0123); // a network card's driver
  m->add_far_entry(0xC800, 0x0123, [&](sim::Machine &mm, sim::Regs &) {
    ++served;
    mm.out(0x20, 0x20);
  });
  machine_state::Before b = machine_state::Observe(*m);
  m->at(3000000, [&](sim::Machine &mm) { Raise0D(mm, pic, true); });
  sim::RunResult r = Walk(*m, "C,wait:4000,F10,Y");
  ASSERT_EQ(r.end, sim::RunResult::End::Exit) << r.where;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(served, 1);
  EXPECT_FALSE(pic.read_isr); // left reading the request register
  EXPECT_EQ(Joined(machine_state::Breaches(*m, b, true)), "");
}

TEST(FaultVector, FaultEndsTheProgramAsAQuitDoes) {
  auto m = MakeMachine("[dos]\nbreak = true\n");
  Pic pic;
  pic.install(*m);
  machine_state::Before b = machine_state::Observe(*m);
  m->at(3000000, [&](sim::Machine &mm) { Raise0D(mm, pic, false); });
  sim::RunResult r = Walk(*m, "C,wait:4000");
  ASSERT_EQ(r.end, sim::RunResult::End::Exit) << r.where;
  EXPECT_EQ(r.exit_code, 3);
  // Row 25, blanked as after a quit, holds the message, centred.
  EXPECT_EQ(r.screen.raw(25, 1, 80),
            std::string(18, ' ') +
                "System Korvane stopped by a processor fault!" +
                std::string(18, ' '));
  for (int x : {1, 19, 80})
    EXPECT_EQ(r.screen.at(x, 25).attr, 0x07);
  EXPECT_EQ(Joined(machine_state::Breaches(*m, b, true)), "");
}

// The handlers are in place while the program runs (getvect still shows
// the vectors as they were) and gone after every way out.
TEST(Handlers, InPlaceWhileRunningGoneAfterEveryWayOut) {
  const struct {
    const char *name, *profile, *keys;
    int exit_code;
    // Run at 1 s, while the program waits at its first prompt or later.
    std::function<void(sim::Machine &)> at_1s;
  } cases[] = {
      {"confirmed quit", "default", "wait:1500,C,wait:1500,F10,Y", 0, nullptr},
      {"T at the warning", "default", "wait:1500,T", 1, nullptr},
      {"A at the Windows warning", "win31_enhanced", "wait:1500,C,A", 1,
       nullptr},
      // An error that allows only Retry: the handler's Ignore becomes an
      // Abort, and DOS ends the program through its terminate address.
      {"DOS's Abort", "default", "wait:3000", 0,
       [](sim::Machine &m) { sim::critical_error(m, 0x10, 0, 0x02); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto m = MakeMachine("", c.profile);
    machine_state::Before b = machine_state::Observe(*m);
    bool checked = false;
    m->at(1000000, [&](sim::Machine &mm) {
      EXPECT_EQ(mm.vector_seg(0x24), mm.psp_seg);
      EXPECT_EQ(mm.vector_seg(0x0D), mm.psp_seg);
      EXPECT_EQ(getvect(0x24).seg, b.vectors[2] >> 16);
      EXPECT_EQ(getvect(0x0D).off, b.vectors[3] & 0xFFFF);
      checked = true;
      if (c.at_1s)
        c.at_1s(mm);
    });
    sim::RunResult r = Walk(*m, c.keys);
    ASSERT_EQ(r.end, sim::RunResult::End::Exit) << r.where;
    EXPECT_TRUE(checked);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(Joined(machine_state::Breaches(*m, b, false)), "");
    EXPECT_EQ(getvect(0x24).seg, m->vector_seg(0x24));
  }
}

} // namespace

// Ctrl-Break pressed while the program runs (break checking off) stays
// pending in DOS, which acts on it once checking is back on: the program's
// own INT 23h handler takes it, so a confirmed quit still ends with exit
// code 0, row 24 as the page left it and checking as it was; the program
// started with checking on.
TEST(CtrlBreak, PendingBreakLeavesTheQuitAlone) {
  const std::string on = "[dos]\nbreak = true\n";
  sim::RunResult plain = testing_support::RunKorvane("C,wait:1500,F10,Y", on);
  ASSERT_EQ(plain.end, sim::RunResult::End::Exit);
  for (const char *keys :
       {"C,wait:1500,Break,F10,Y", "C,wait:1500,Down,Break,Up,F10,N,F10,Y",
        "C,wait:1500,F10,Break,Y"}) {
    auto m = MakeMachine(on);
    const machine_state::Before before = machine_state::Observe(*m);
    sim::RunOptions o;
    o.keys = keys;
    sim::RunResult r = sim::run_headless(*m, o);
    EXPECT_EQ(r.end, sim::RunResult::End::Exit) << keys;
    EXPECT_EQ(r.exit_code, 0) << keys;
    EXPECT_EQ(RowText(r.screen, 24, 1, 80), RowText(plain.screen, 24, 1, 80))
        << keys;
    EXPECT_TRUE(m->find<sim::Dos>()->break_check) << keys;
    EXPECT_EQ(Joined(machine_state::Breaches(*m, before, true)), "") << keys;
  }
}
