// The run loop the headless, terminal and browser runs share: how a run
// ends, and that a front-end's hooks and the events it set never outlive
// the run, whichever way it ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "platform/sim/chips/keyboard.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;

enum class Hook { Key, Stop, Fail };

// Runs the program with an idle hook that, at the program's first wait
// for a key, presses T (the warning's terminate), stops the run, or
// throws an exception of its own; an event set before the run refers to
// a local that is gone once the run is over.
struct Outcome {
  sim::ProgramEnd end;
  bool failed = false;
  bool hooks_left = false, events_left = false;
};

Outcome RunWith(Hook what) {
  auto m = MakeMachine();
  sim::Keyboard *kbd = m->find<sim::Keyboard>();
  bool pressed = false;
  sim::RunHooks hooks;
  hooks.idle_poll = [&](sim::Machine &mm) {
    switch (what) {
    case Hook::Key:
      if (!pressed) {
        const sim::KeyDef *t = sim::key_by_name("T");
        kbd->make_at(mm, *t, mm.now_us());
        kbd->break_at(mm, *t, mm.now_us() + 100000);
        pressed = true;
      }
      return;
    case Hook::Stop:
      throw sim::StopRun{7, "stopped at the warning"};
    case Hook::Fail:
      throw std::runtime_error("the front-end failed");
    }
  };
  hooks.real_wait = [](sim::Machine &, uint64_t) {};
  int local = 0;
  m->at(UINT64_MAX - 1, [&local](sim::Machine &) { ++local; });
  Outcome o;
  try {
    o.end = sim::run_program(*m, hooks);
  } catch (const std::runtime_error &) {
    o.failed = true;
  }
  o.hooks_left = m->on_idle_poll || m->on_real_wait;
  o.events_left = m->next_event_us() != UINT64_MAX;
  return o;
}

TEST(RunLoop, HowTheRunEnds) {
  struct {
    const char *what;
    Hook hook;
    bool failed;
    sim::ProgramEnd::How how;
    int code;
    const char *why;
  } cases[] = {
      {"T at the warning: the program's exit", Hook::Key, false,
       sim::ProgramEnd::Exited, 1, ""},
      {"a hook's stop", Hook::Stop, false, sim::ProgramEnd::Stopped, 7,
       "stopped at the warning"},
      {"a front-end's own exception passes through",
       Hook::Fail,
       true,
       {},
       0,
       ""},
  };
  for (const auto &c : cases) {
    const Outcome o = RunWith(c.hook);
    EXPECT_EQ(o.failed, c.failed) << c.what;
    if (!c.failed) {
      EXPECT_EQ(o.end.how, c.how) << c.what;
      EXPECT_EQ(o.end.code, c.code) << c.what;
      EXPECT_EQ(o.end.why, c.why) << c.what;
    }
    EXPECT_FALSE(o.hooks_left) << c.what;
    EXPECT_FALSE(o.events_left) << c.what;
  }
}

} // namespace
