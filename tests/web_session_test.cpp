// The web page's session (web/session.cpp) on the host, the test standing
// in for the page: keys sent as a page sends them reach the program, in
// virtual time the screens are a headless run's, a profile that does not
// load gives the terminal's line, and in real time quick taps are all
// taken.
#include "web/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/core/device.h"
#include "platform/sim/core/profile.h"
#include "platform/sim/harness/run.h"

namespace {

// What the page does when the program gives it its turn.
std::function<void(int ms)> g_on_sleep;
int g_drawn = 0;

uint64_t real_us() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

void press(const char *key) {
  ASSERT_TRUE(web_key(key, 1));
  ASSERT_TRUE(web_key(key, 0));
}

// Runs the built-in machine in virtual time; each time the program has
// become idle the next group of keys is sent at once (every key pressed
// and released), and after the last group the run is stopped. The screen
// the program ended or was stopped on.
sim::Snapshot run_virtual(const char *machine,
                          const std::vector<std::vector<const char *>> &steps,
                          int *code = nullptr) {
  EXPECT_EQ(web_load(1, machine, nullptr, 0, 1), 0) << web_error();
  size_t next = 0;
  g_on_sleep = [&](int ms) {
    if (ms >= 0)
      return; // the browser's turn while the program runs
    ASSERT_TRUE(web_idle());
    ASSERT_EQ(web_state(), 2);
    if (next == steps.size()) {
      web_stop();
      return;
    }
    for (const char *k : steps[next])
      press(k);
    ++next;
  };
  const int c = web_run();
  if (code)
    *code = c;
  EXPECT_EQ(web_state(), 3);
  sim::Snapshot s;
  const uint8_t *cells = web_cells();
  for (int i = 0; i < 2000; ++i)
    s.cells[i / 80][i % 80] = sim::Cell{cells[2 * i], cells[2 * i + 1]};
  return s;
}

sim::Snapshot headless(const char *machine, const char *keys) {
  std::unique_ptr<sim::Machine> m = sim::build_machine(
      sim::Profile::builtin(machine), sim::TimeMode::Virtual);
  sim::RunOptions opts;
  opts.keys = keys;
  return sim::run_headless(*m, opts).screen;
}

// The screens alike but for the clock at the right of the status bar.
void expect_same_screen(const sim::Snapshot &a, const sim::Snapshot &b) {
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(a.raw(r, 1, r == 25 ? 53 : 80), b.raw(r, 1, r == 25 ? 53 : 80))
        << "row " << r;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < (r == 24 ? 53 : 80); ++c)
      EXPECT_EQ(a.cells[r][c].attr, b.cells[r][c].attr)
          << "row " << r + 1 << " column " << c + 1;
}

std::string caption(const sim::Snapshot &s) { return s.raw(2, 17, 7); }

} // namespace

extern "C" {
void web_sleep(int ms) { g_on_sleep(ms); }
void web_drawn() { ++g_drawn; }
void web_became_idle() {}
uint64_t web_wall_us() { return real_us(); }
}

TEST(WebSession, MachinesListsEveryBuiltinWithItsDescription) {
  const std::string json = web_machines();
  for (const std::string &n : sim::Profile::builtin_names())
    EXPECT_NE(json.find("{\"name\":\"" + n + "\",\"description\":\""),
              std::string::npos)
        << n;
  EXPECT_NE(json.find("\"AT-class 486 with MS-DOS 6.22 (the default "
                      "machine)\""),
            std::string::npos);
}

// Keys sent once the program is idle give a headless run's screens, keys
// sent together (quick taps) included.
TEST(WebSession, VirtualTimeGivesTheHeadlessScreens) {
  struct Case {
    const char *machine;
    std::vector<std::vector<const char *>> steps;
    const char *script;
  };
  const Case cases[] = {
      {"default", {{"C"}, {"Down"}, {"Down"}}, "C,wait:1500,Down,Down"},
      {"default",
       {{"C"}, {"Down", "Down", "Down"}},
       "C,wait:1500,Down,Down,Down"},
      {"ports-many",
       {{"C"},
        {"Up"},
        {"N"},
        {"Up"},
        {"Up"},
        {"Up"},
        {"Up"},
        {"Up"},
        {"Up"},
        {"Up"},
        {"PgDn"}},
       "C,wait:1500,Up,N,Up,Up,Up,Up,Up,Up,Up,PgDn"},
      {"clone-xt-mda", {{"C"}, {"F1"}}, "C,wait:1500,F1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    expect_same_screen(run_virtual(c.machine, c.steps),
                       headless(c.machine, c.script));
  }
}

TEST(WebSession, ExitCodesOfTheProgram) {
  int code = -2;
  run_virtual("default", {{"C"}, {"F10"}, {"Y"}}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(web_exit_code(), 0);
  run_virtual("default", {{"T"}}, &code);
  EXPECT_EQ(code, 1);
  // Stopped by the page.
  run_virtual("default", {{"C"}}, &code);
  EXPECT_EQ(code, -1);
}

// The error is the loader's for the same text under the same name (the
// terminal's line without the program's name); a text is read to its
// length (a NUL byte in it is the loader's to refuse, not the end of the
// text); an empty file is refused.
TEST(WebSession, AProfileThatDoesNotLoadGivesTheLoadersError) {
  const std::string texts[] = {
      "[dos]\nversion = 7\n",
      std::string("description = \"a\0b\"\n", 20),
      "",
  };
  for (const std::string &text : texts) {
    std::string want;
    try {
      sim::build_machine(sim::Profile::parse(text, "MYPC.TOM"),
                         sim::TimeMode::Real);
    } catch (const sim::ProfileError &e) {
      want = e.what();
    }
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(web_load(0, "MYPC.TOM", text.data(), int(text.size()), 0), 1);
    EXPECT_EQ(web_error(), want);
    EXPECT_EQ(web_state(), 0);
  }
}

// In real time the page wakes the program for each key as it comes; three
// taps, each 10 ms down, are three moves whether they come 40 ms or
// 300 ms apart (the program sleeps between them, and the release of one
// must reach it before the next).
TEST(WebSession, RealTimeQuickTapsAreAllTaken) {
  for (const uint64_t apart_us : {40000u, 300000u}) {
    SCOPED_TRACE(apart_us);
    ASSERT_EQ(web_load(1, "default", nullptr, 0, 0), 0) << web_error();
    struct Send {
      uint64_t at_us;
      const char *key;
      bool down;
    };
    std::vector<Send> script;
    int phase = 0;
    uint64_t begun = real_us();
    g_on_sleep = [&](int ms) {
      const uint64_t until = real_us() + uint64_t(ms < 0 ? 0 : ms) * 1000;
      ASSERT_LT(real_us() - begun, 20u * 1000 * 1000) << "no end in sight";
      for (;;) {
        if (script.empty() && web_idle()) {
          // The next taps once the program waits: C at the warning, then
          // three Downs on the Hardware page, then the end.
          const uint64_t t = real_us();
          if (phase == 0)
            script = {{t, "C", true}, {t + 20000, "C", false}};
          else if (phase == 1)
            for (uint64_t i = 0; i < 3; ++i) {
              script.push_back({t + i * apart_us, "Down", true});
              script.push_back({t + i * apart_us + 10000, "Down", false});
            }
          else
            web_stop();
          ++phase;
          if (phase > 2)
            return;
        }
        if (!script.empty() && real_us() >= script.front().at_us) {
          web_key(script.front().key, script.front().down);
          script.erase(script.begin());
          return; // a key wakes the program
        }
        if (real_us() >= until)
          return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    web_run();
    int first = 0, last = 0;
    const sim::Snapshot *s = web_screen(&first, &last);
    ASSERT_TRUE(s);
    EXPECT_EQ(caption(*s), "[Video]");
  }
}

// A full queue refuses a press together with its release, merges a press
// of a key already down (a repeat) and always takes a release: no input is
// dropped unreported and no key stays down.
TEST(WebSession, AFullKeyQueueRefusesPressAndReleaseTogether) {
  ASSERT_EQ(web_load(1, "default", nullptr, 0, 1), 0) << web_error();
  // Queued before the program runs: C, End held down, then taps of Down.
  press("C");
  ASSERT_EQ(web_key("End", 1), 1);
  int taken = 0;
  for (int i = 0; i < 100; ++i) {
    const int down = web_key("Down", 1);
    EXPECT_EQ(web_key("Down", 0), down) << "tap " << i;
    taken += down == 1;
    EXPECT_NE(down, 0);
  }
  EXPECT_EQ(taken, (128 - 3) / 2 + 1); // until 128 inputs wait
  EXPECT_EQ(web_key("End", 1), 1);     // a repeat of a key down: merged
  EXPECT_EQ(web_key("End", 0), 1);     // a release: always taken
  EXPECT_EQ(web_key("Up", 1), 2);
  EXPECT_EQ(web_key("Up", 0), 2);
  int sleeps = 0;
  bool idle = false;
  g_on_sleep = [&](int ms) {
    if (ms < 0) { // time stands still: nothing queued, no key down
      idle = web_idle();
      web_stop();
    } else if (++sleeps > 200000) {
      web_stop(); // a key held forever repeats forever
    }
  };
  web_run();
  EXPECT_TRUE(idle) << "no rest after " << sleeps << " turns";
}
