// While the program waits for a key it gives its time slice back to a
// multitasker (INT 2Fh AX=1680h), in every wait: the warning, the main
// loop, the quit prompt and a page's Page Down prompt.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/drivers/timeslice.h"
#include "tests/support/sim_run.h"

namespace {

TEST(TimeSlice, GivenBackInEveryWaitForAKey) {
  const struct {
    const char *what, *keys, *caption;
    uint64_t script_ms; // when the script's last step ends
  } cases[] = {
      {"warning", "wait:2000", "", 2000},
      {"main loop", "C,wait:3000", "[Hardware]\xC4\xC4", 3500},
      {"quit prompt", "C,wait:1500,F10,wait:2000",
       "[Quit]\xC4\xC4\xC4\xC4\xC4\xC4", 4500},
      {"Page Down prompt", "C,wait:1500,Down,Down,Down,Down,Down,wait:2000",
       "[Ports]\xC4\xC4\xC4\xC4\xC4", 6500},
  };
  for (const auto &c : cases) {
    auto m = testing_support::MakeMachine();
    sim::RunOptions o;
    o.keys = c.keys;
    sim::RunResult r = sim::run_headless(*m, o);
    EXPECT_EQ(r.end, sim::RunResult::End::ScriptDone) << c.what;
    EXPECT_EQ(r.screen.raw(2, 17, 12).substr(0, std::string(c.caption).size()),
              c.caption)
        << c.what;
    const sim::TimeSlice *t = m->find<sim::TimeSlice>();
    // Given back all the time: more than once a millisecond, up to the end.
    EXPECT_GT(t->calls, c.script_ms) << c.what;
    EXPECT_GE(t->last_us, c.script_ms * 1000) << c.what;
  }
}

// A multitasker that runs others for a whole timer tick before the call
// returns (as DOSBox-X does): the slice is given back once per pass of a
// wait, so a key pressed for 100 ms is still seen in port 60h (the Page
// Down at the Ports page's prompt too).
TEST(TimeSlice, KeysTakenWhileOthersRun) {
  auto m = testing_support::MakeMachine("[timeslice]\nwait_ms = 55\n");
  sim::RunOptions o;
  o.keys = "C,wait:1500,Down,Down,Down,Down,Down,PgDn,Down,Down,Up,F10";
  sim::RunResult r = sim::run_headless(*m, o);
  EXPECT_EQ(r.end, sim::RunResult::End::ScriptDone) << r.where;
  EXPECT_EQ(r.screen.raw(2, 17, 6), "[Quit]");
}

} // namespace
