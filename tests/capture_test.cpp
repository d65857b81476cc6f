// The machine capture: the capture program run on the simulated PC writes
// a profile that replays the same pages (the round trip), and the
// converter from answers to profile on hand-made answers.
#include <gtest/gtest.h>

#include <sstream>

#include "capture/capture.h"
#include "platform/sim/dos.h"
#include "platform/sim/profile.h"
#include "tests/support/sim_run.h"

int kcapture_main();

namespace {

using testing_support::MakeMachine;

// What the capture program writes to its redirected standard output on a
// machine of built-in profile `profile`.
std::string CaptureOf(const std::string &profile) {
  auto m = MakeMachine("", profile);
  sim::Dos *dos = m->find<sim::Dos>();
  dos->redirected = true;
  dos->captured.clear();
  try {
    kcapture_main();
  } catch (const sim::ProgramExit &) {
  }
  return dos->captured;
}

// Every menu entry, both Ports screens, the help and the quit prompt, as
// the DOSBox end-to-end "quit" scenario walks them.
const char kWalk[] =
    "wait:500,C,wait:1250,Down,Down,Down,Down,Down,PgDn,Down,Down,Down,Down,"
    "Down,Down,N,Up,Up,Up,Up,Up,Up,PgDn,Up,Up,Up,Up,Up,F1,F10,N,F10,Y";

// Under Windows the program asks whether to go on after C: I ignores it.
sim::RunResult Walk(sim::Machine &m, bool windows) {
  sim::RunOptions o;
  o.keys = kWalk;
  if (windows)
    o.keys.insert(o.keys.find(",C,") + 2, ",I");
  o.dump_each = true;
  return sim::run_headless(m, o);
}

// The screens' differences, the clock (row 25, columns 54-79) and the CMOS
// page's date and time masked.
std::string Differences(const sim::RunResult &a, const sim::RunResult &b) {
  std::ostringstream o;
  if (a.dumps.size() != b.dumps.size())
    o << a.dumps.size() << " screens against " << b.dumps.size() << "\n";
  for (size_t i = 0; i < a.dumps.size() && i < b.dumps.size(); ++i) {
    const sim::Snapshot &x = a.dumps[i].screen, &y = b.dumps[i].screen;
    const bool cmos = x.raw(2, 17, 6) == "[CMOS]";
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        if ((r == 25 && c >= 54) ||
            (cmos && (r == 5 || r == 6) && c >= 35 && c <= 52))
          continue;
        if (!(x.at(c, r) == y.at(c, r))) {
          o << a.dumps[i].step << ", row " << r << ":\n  " << x.line(r)
            << "\n  " << y.line(r) << "\n";
          r = 26;
          break;
        }
      }
  }
  return o.str();
}

class RoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, CapturedProfileShowsTheSamePages) {
  const std::string text = CaptureOf(GetParam());
  ASSERT_FALSE(text.empty());
  std::unique_ptr<sim::Machine> replay;
  try {
    replay = sim::build_machine(sim::Profile::parse(text, "captured.toml"),
                                sim::TimeMode::Virtual);
  } catch (const std::exception &e) {
    FAIL() << e.what() << "\n" << text;
  }
  // The capture writes a cleared screen to start from: the original starts
  // from one too.
  const std::string cleared = "[screen]\nlines = []\ncursor = [1, 1]\n";
  auto original = MakeMachine(cleared, GetParam());
  const bool windows =
      testing_support::RunKorvane("wait:500,C", cleared, {}, GetParam())
          .screen.text()
          .find("<I> to ignore") != std::string::npos;
  const sim::RunResult want = Walk(*original, windows);
  const sim::RunResult got = Walk(*replay, windows);
  // The walk reaches the quit prompt: the last screen is not the start's.
  EXPECT_EQ(want.exit_code, 0);
  EXPECT_EQ(got.exit_code, want.exit_code);
  EXPECT_EQ(Differences(want, got), "") << text;
}

INSTANTIATE_TEST_SUITE_P(Builtin, RoundTrip,
                         testing::ValuesIn(sim::Profile::builtin_names()),
                         [](const testing::TestParamInfo<std::string> &i) {
                           std::string n;
                           for (char c : i.param)
                             n += isalnum((unsigned char)c) ? c : '_';
                           return n;
                         });

} // namespace
