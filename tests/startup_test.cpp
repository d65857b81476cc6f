// Start-up: the warnings on the DOS screen, C/T, the Windows warning, exit
// codes and redirected standard output.
#include <gtest/gtest.h>

#include "platform/sim/dos/dos.h"
#include "platform/sim/harness/screen.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;
using testing_support::RunKorvane;
using testing_support::Trimmed;

// Scripted reply to INT 2Fh, AX=160Ah, the Windows version call: CX is the mode, 3 for enhanced
// and 2 for standard. Tests swap the mode by searching for the exact text cx = 3, so its spacing
// must stay; a failed search would make replace throw.
const char kWindows3[] = R"(
[[answer]]
int = 0x2F
ax = 0x160A
out = { cx = 3, bx = 0x030A }
)";

// Column of the first non-blank character of row y.
int first_col(const sim::Snapshot &s, int y) {
  std::string r = s.raw(y);
  // A blank row gives 0, since npos becomes -1 as an int. Callers that pass the result minus 1 to
  // substr therefore need a row with text.
  return int(r.find_first_not_of(' ')) + 1;
}

TEST(Startup, WarningCentredBelowTheCommandLine) {
  sim::RunResult r = RunKorvane("");
  ASSERT_EQ(r.end, sim::RunResult::End::ScriptDone);
  const sim::Snapshot &s = r.screen;
  EXPECT_EQ(Trimmed(s, 2), "C:\\>KORVANE");
  struct {
    int row;
    const char *text;
  } lines[] = {
      {3, "SYSTEM KORVANE, version 0.9.8e"},
      {6, "This is a *pre-release* version of System Korvane. That means in "
          "practice"},
      {7, "you are using this program at your own risks and you are on your"},
      {8, "own if something terrible happens."},
      {9, "I *will not* take any responsibility of anything that would "
          "follow"},
      {10, "of using this pre-release version of System Korvane."},
      {12, "Press <C> to continue or <T> to terminate this program."},
  };
  for (auto &l : lines) {
    std::string t = l.text;
    // Centred with the trailing line breaks counted in the length.
    int breaks = l.row == 10 ? 2 : l.row == 3 ? 0 : 1;
    // The prompt on row 12 has 55 characters: (80 - 55 - 1) / 2 + 1 = 13, hence the 12 blanks
    // other tests skip with substr(12). Integer division makes a single break shift the text left
    // only when its length is even.
    int col = (80 - int(t.size()) - breaks) / 2 + 1;
    EXPECT_EQ(first_col(s, l.row), col) << l.text;
    EXPECT_EQ(Trimmed(s, l.row), std::string(col - 1, ' ') + t);
  }
  EXPECT_FALSE(Trimmed(s, 4).empty()); // the rights notice
  EXPECT_TRUE(Trimmed(s, 5).empty());
  EXPECT_TRUE(Trimmed(s, 11).empty());
  // Snapshot cursor positions count from 0, rows from 1. The prompt's line break has moved the
  // cursor to row 13, where the T message appears.
  EXPECT_EQ(s.cursor_row + 1, 13);
  EXPECT_EQ(s.cursor_col + 1, 1);
}

TEST(Startup, OtherKeysAndReleasesDoNothing) {
  // I, A and Y answer later prompts, and up:C is a release without a press; the run must still be
  // waiting at the first prompt.
  sim::RunResult r = RunKorvane("X,Enter,Space,up:C,Y,N,I,A");
  EXPECT_EQ(r.end, sim::RunResult::End::ScriptDone);
  EXPECT_EQ(Trimmed(r.screen, 12).substr(12),
            "Press <C> to continue or <T> to terminate this program.");
}

TEST(Startup, TerminateWithT) {
  // The start values are the opposite of those expected at the end: 0x50 is Scroll Lock and Caps
  // Lock on with Num Lock off.
  auto m = MakeMachine("[keyboard]\nflags = 0x50\n[dos]\nbreak = true\n");
  sim::RunOptions o;
  o.keys = "T";
  sim::RunResult r = sim::run_headless(*m, o);
  EXPECT_EQ(r.end, sim::RunResult::End::Exit);
  EXPECT_EQ(r.exit_code, 1);
  std::string msg = "System Korvane terminated by a user! ";
  // The trailing blank counts: 37 characters give (80 - 37 - 1) / 2 + 1 = 22. raw keeps that
  // blank, which Trimmed would drop.
  int col = (80 - int(msg.size()) - 1) / 2 + 1;
  EXPECT_EQ(r.screen.raw(13, col, int(msg.size())), msg);
  // Nothing is restored: Ctrl-Break off, Num Lock on, Scroll Lock and Caps
  // Lock off.
  EXPECT_FALSE(m->find<sim::Dos>()->break_check);
  EXPECT_EQ(m->rd8(0x40, 0x17), 0x20);
}

// A script that runs out is told apart from every end the program gives:
// F10 without Y is no quit.
TEST(Startup, ScriptUsedUpHasItsOwnExitCode) {
  sim::RunResult r = RunKorvane("C,wait:1500,F10");
  EXPECT_EQ(r.end, sim::RunResult::End::ScriptDone);
  EXPECT_EQ(r.exit_code, sim::kExitScriptUsedUp);
  // 0 is a confirmed quit and 1 a termination or abort, so the code for a used-up script must be
  // neither.
  EXPECT_NE(sim::kExitScriptUsedUp, 0);
  EXPECT_NE(sim::kExitScriptUsedUp, 1);
  EXPECT_EQ(RunKorvane("C,wait:1500,F10,Y").exit_code, 0);
}

TEST(Startup, ContinueWithoutWindowsGoesToTheFrame) {
  sim::RunResult r = RunKorvane("C,wait:2000");
  EXPECT_EQ(r.end, sim::RunResult::End::ScriptDone);
  EXPECT_EQ(r.screen.raw(2, 1, 13), "\xDA\xC4[Options]\xC4\xBF");
  EXPECT_TRUE(r.screen.cursor_hidden);
}

TEST(Startup, WindowsWarning) {
  for (int mode : {2, 3}) {
    std::string prof = kWindows3;
    if (mode == 2)
      prof.replace(prof.find("cx = 3"), 6, "cx = 2");
    sim::RunResult r = RunKorvane("C,C,T", prof);
    ASSERT_EQ(r.end, sim::RunResult::End::ScriptDone) << mode;
    const sim::Snapshot &s = r.screen;
    EXPECT_EQ(Trimmed(s, 14).substr(first_col(s, 14) - 1),
              "System Korvane might not work properly under Microsoft "
              "Windows.");
    EXPECT_EQ(Trimmed(s, 15).substr(first_col(s, 15) - 1),
              "Your system might hang, crash or you might get fault results.");
    EXPECT_TRUE(Trimmed(s, 16).empty());
    // The text has 29 characters: (80 - 29 - 1) / 2 + 1 = 26.
    EXPECT_EQ(first_col(s, 17), 26);
    EXPECT_EQ(Trimmed(s, 17).substr(25), "I recommend that you quit ;).");
    EXPECT_EQ(Trimmed(s, 18).substr(first_col(s, 18) - 1),
              "Press <I> to ignore or <A> to abort this program.");
  }
  EXPECT_EQ(RunKorvane("C,A", kWindows3).exit_code, 1);
  sim::RunResult ignored = RunKorvane("C,I,wait:2000", kWindows3);
  EXPECT_EQ(ignored.screen.raw(2, 1, 13), "\xDA\xC4[Options]\xC4\xBF");
}

TEST(Startup, OtherWindowsModesGiveNoWarning) {
  // The call is still answered here, but with mode 1, which must lead straight to the frame.
  std::string prof = kWindows3;
  prof.replace(prof.find("cx = 3"), 6, "cx = 1");
  sim::RunResult r = RunKorvane("C,wait:2000", prof);
  EXPECT_EQ(r.screen.raw(2, 1, 13), "\xDA\xC4[Options]\xC4\xBF");
}

TEST(Startup, RedirectedStandardOutputLeavesTheScreen) {
  auto m = MakeMachine();
  m->find<sim::Dos>()->redirected = true;
  sim::RunOptions o;
  o.keys = "T";
  sim::RunResult r = sim::run_headless(*m, o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(Trimmed(r.screen, 2), "C:\\>KORVANE");
  for (int y = 3; y <= 25; ++y)
    EXPECT_TRUE(Trimmed(r.screen, y).empty()) << y;
  // Text mode: CR LF line ends, texts padded by the cursor moves only.
  const std::string &out = r.stdout_text;
  EXPECT_EQ(out.find("SYSTEM KORVANE, version 0.9.8e\r\n"), 0u);
  EXPECT_NE(out.find("\r\n\r\nThis is a *pre-release*"), std::string::npos);
  EXPECT_NE(out.find("this program.\r\nSystem Korvane terminated by a user! "
                     "\r\n"),
            std::string::npos);
}

TEST(Startup, FullDosScreenScrolls) {
  std::string lines = "[screen]\nlines = [";
  for (int i = 1; i <= 25; ++i)
    lines += "\"line " + std::to_string(i) + "\",";
  lines += "]\ncursor = [1, 25]\n";
  sim::RunResult r = RunKorvane("", lines);
  // The banner goes on row 25; every new line after it scrolls the screen.
  EXPECT_EQ(Trimmed(r.screen, 1), "line 11");
  EXPECT_EQ(Trimmed(r.screen, 24).substr(12),
            "Press <C> to continue or <T> to terminate this program.");
  EXPECT_EQ(r.screen.cursor_row + 1, 25);
}

} // namespace
