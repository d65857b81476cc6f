// The frame, the menu, navigation, Help, About, the quit prompt, the
// clock and the keyboard state, driven by keys on a simulated PC.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/chips/keyboard.h"
#include "platform/sim/dos/dos.h"
#include "platform/sim/harness/screen.h"
#include "shell/gui.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::Answer;
using testing_support::MakeMachine;
using testing_support::RunKorvane;
using testing_support::Trimmed;

const uint8_t kFrame = 0x17, kMenu = 0x1B, kSelected = 0x35, kBar = 0x70,
              kMessage = 0x71;

// C, then long enough for the About page's 1250 ms.
const char kStart[] = "C,wait:1500";

std::string rep(const char *s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

// The 23 frame lines of rows 2-24, in code page 437.
std::string frame_line(int r) {
  const std::string H = "\xC4", V = "\xB3", blank64(64, ' ');
  std::string left;
  if (r == 2)
    left = "\xDA\xC4[Options]\xC4\xBF";
  else if (r <= 14)
    left = V + std::string(11, ' ') + V;
  else if (r == 15 || r == 19)
    left = "\xC0" + rep("\xC4", 11) + "\xD9";
  else if (r == 16)
    left = "\xDA" + rep("\xC4", 11) + "\xBF";
  else if (r == 17)
    left = V + " F1  Help  " + V;
  else if (r == 18)
    left = V + " F10 Quit  " + V;
  else
    left = std::string(13, ' ');
  std::string right;
  if (r == 2)
    right = "\xDA" + rep("\xC4", 64) + "\xBF";
  else if (r == 24)
    right = "\xC0" + rep("\xC4", 64) + "\xD9";
  else
    right = V + blank64 + V;
  return left + " " + right;
}

int selected_row(const sim::Snapshot &s) {
  int found = 0;
  for (int r = 3; r <= 14; ++r)
    if (s.at(2, r).attr == kSelected) {
      if (found)
        return -1; // more than one
      found = r;
    }
  return found;
}

std::string caption(const sim::Snapshot &s) { return s.raw(2, 17, 12); }
std::string message(const sim::Snapshot &s) { return s.raw(25, 2, 40); }

TEST(Frame, EveryCellOutsideThePanel) {
  sim::RunResult r = RunKorvane(kStart);
  const sim::Snapshot &s = r.screen;
  // Row 1: the title, centred, black on light grey across the row.
  std::string title = std::string("SYSTEM KORVANE 0.9.8e ") + RightsText;
  int tcol = 1 + (80 - 1 - int(title.size())) / 2 + 1;
  std::string row1 = std::string(tcol - 1, ' ') + title;
  row1 += std::string(80 - row1.size(), ' ');
  EXPECT_EQ(s.raw(1), row1);
  for (int x = 1; x <= 80; ++x)
    EXPECT_EQ(s.at(x, 1).attr, kBar) << x;
  // Rows 2-24: the frame in light grey on blue, menu entries light cyan,
  // Hardware selected; the caption in the top border.
  for (int y = 2; y <= 24; ++y) {
    std::string want = frame_line(y);
    if (y >= 3 && y <= 14)
      want.replace(1, 11, ProgNames[y]);
    if (y == 2)
      want.replace(16, 12, caption(s)); // checked below
    for (int x = 1; x <= 80; ++x) {
      if (y >= 3 && y <= 23 && x >= 16 && x <= 79)
        continue; // the panel's interior belongs to the page
      const sim::Cell &c = s.at(x, y);
      EXPECT_EQ(c.ch, uint8_t(want[x - 1])) << "column " << x << " row " << y;
      uint8_t attr = kFrame;
      if (y >= 3 && y <= 14 && x >= 2 && x <= 12)
        attr = y == 3 ? kSelected : kMenu;
      EXPECT_EQ(c.attr, attr) << "column " << x << " row " << y;
    }
  }
  EXPECT_EQ(caption(s), "[Hardware]\xC4\xC4");
  // Row 25: status message in blue, clock in black, on light grey.
  EXPECT_EQ(s.at(1, 25).ch, ' ');
  EXPECT_EQ(s.at(1, 25).attr, kBar);
  EXPECT_EQ(message(s), "Processor, printer, gameport etc.       ");
  for (int x = 2; x <= 41; ++x)
    EXPECT_EQ(s.at(x, 25).attr, kMessage) << x;
  for (int x = 42; x <= 80; ++x)
    EXPECT_EQ(s.at(x, 25).attr, kBar) << x;
  EXPECT_EQ(s.raw(25, 42, 37),
            std::string(12, ' ') + "\xB3 Tue 10-Feb-1998 14:05:1");
  EXPECT_EQ(s.raw(25, 80, 1), " ");
  EXPECT_TRUE(s.cursor_hidden);
}

TEST(Frame, AboutPageForTheFirst1250ms) {
  sim::RunOptions o;
  o.press_ms = 1;
  o.settle_ms = 1;
  o.dump_each = true;
  // C goes down at 0 ms; snapshots at 1240 ms and 1260 ms.
  sim::RunResult r = RunKorvane("C,wait:1238,wait:20", "", o);
  ASSERT_EQ(r.dumps.size(), 3u);
  const sim::Snapshot &about = r.dumps[1].screen, &hw = r.dumps[2].screen;
  EXPECT_EQ(caption(about), "[About]\xC4\xC4\xC4\xC4\xC4");
  EXPECT_EQ(message(about), "Briefly information on this program.    ");
  EXPECT_EQ(selected_row(about), 0); // nothing highlighted yet
  EXPECT_EQ(caption(hw), "[Hardware]\xC4\xC4");
  EXPECT_EQ(selected_row(hw), 3);
}

TEST(Frame, AboutTexts) {
  sim::RunOptions o;
  o.dump_each = true;
  sim::RunResult r = RunKorvane("C", "", o);
  const sim::Snapshot &s = r.dumps[0].screen; // 500 ms after C
  auto centred = [&](int y, const std::string &t) {
    int col = 15 + (80 - 15 - int(t.size())) / 2 + 1;
    EXPECT_EQ(s.raw(y, col, int(t.size())), t) << y;
    EXPECT_EQ(s.at(col, y).attr, kFrame);
  };
  centred(3, "SYSTEM KORVANE, version 0.9.8e");
  centred(4, "Release date Feb 10 1998");
  centred(5, RightsText);
  centred(8, "Please tell me ideas how could I make this program better");
  centred(9, "and if you find bugs or you think that something does not");
  centred(10, "work properly. Please let *me* also know about it.");
  for (int y : {7, 11, 13})
    EXPECT_EQ(s.raw(y, 16, 64), std::string(64, ' ')) << y;
  for (int y : {6, 12, 14, 15})
    EXPECT_NE(s.raw(y, 16, 64), std::string(64, ' ')) << y;
}

TEST(Navigation, DownThroughAllEntriesAndWrap) {
  sim::RunOptions o;
  o.dump_each = true;
  std::string keys = kStart;
  for (int i = 0; i < 11; ++i) {
    keys += ",Down";
    if (i == 4)
      keys += ",PgDn"; // the Ports page waits for Page Down
  }
  // The quit prompt waits for N before the last Down wraps to Hardware.
  keys += ",N,Down";
  sim::RunResult r = RunKorvane(keys, "", o);
  ASSERT_EQ(r.end, sim::RunResult::End::ScriptDone) << r.where;
  // Steps 3-13 are the Downs to Software (4) ... Quit (14).
  for (int i = 0; i < 13; ++i) {
    if (i == 11)
      continue; // N
    const sim::Snapshot &s = r.dumps[2 + i + (i >= 5 ? 1 : 0)].screen;
    // Down on Quit wraps to Hardware.
    int want = i == 12 ? 3 : 4 + i;
    EXPECT_EQ(selected_row(s), want) << "Down #" << i + 1;
    EXPECT_EQ(caption(s), ProgCaptions[want]);
    EXPECT_EQ(message(s), ProgMessages[want]);
    if (want == 14) {
      EXPECT_EQ(s.raw(10, 27, 42),
                "Do you really want to quit System Korvane?");
    }
  }
}

TEST(Navigation, QuitPromptWaitsForYOrN) {
  sim::RunOptions o;
  o.dump_each = true;
  // Up from Hardware lands on Quit; keys other than Y and N are ignored.
  sim::RunResult r =
      RunKorvane(std::string(kStart) + ",Up,Down,F1,F10,C,N,Up,F10,Y", "", o);
  ASSERT_EQ(r.end, sim::RunResult::End::Exit);
  EXPECT_EQ(r.exit_code, 0);
  const sim::Snapshot &prompt = r.dumps[6].screen; // after C
  EXPECT_EQ(selected_row(prompt), 14);
  EXPECT_EQ(caption(prompt), "[Quit]\xC4\xC4\xC4\xC4\xC4\xC4");
  EXPECT_EQ(prompt.raw(10, 27, 42),
            "Do you really want to quit System Korvane?");
  EXPECT_EQ(prompt.raw(11, 33, 30), "Press <Y> to quit this program");
  EXPECT_EQ(prompt.raw(12, 33, 30), "Press <N> to return back to XJ");
  EXPECT_EQ(prompt.at(27, 10).attr, 0x1F);
  // N leaves the prompt up and Quit selected; the clock goes on.
  const sim::Snapshot &after_n = r.dumps[7].screen;
  EXPECT_EQ(after_n.raw(10, 27, 42), prompt.raw(10, 27, 42));
  EXPECT_EQ(selected_row(after_n), 14);
  EXPECT_NE(after_n.raw(25, 56, 24), prompt.raw(25, 56, 24));
  // Up from Quit selects Network.
  EXPECT_EQ(selected_row(r.dumps[8].screen), 13);
}

TEST(Navigation, HelpFromAnyEntry) {
  sim::RunResult r =
      RunKorvane(std::string(kStart) + ",Down,Down,Down,Down,F1");
  const sim::Snapshot &s = r.screen;
  EXPECT_EQ(selected_row(s), 11);
  EXPECT_EQ(s.at(2, 7).attr, kMenu); // Disk no longer selected
  EXPECT_EQ(caption(s), "[Help]\xC4\xC4\xC4\xC4\xC4\xC4");
  EXPECT_EQ(message(s), "This feature is under construction.     ");
  EXPECT_EQ(s.raw(3, 33, 30), "SYSTEM KORVANE, version 0.9.8e");
  EXPECT_EQ(s.raw(4, 36, 24), "Release date Feb 10 1998");
  EXPECT_NE(s.raw(6, 16, 64), std::string(64, ' '));
  EXPECT_EQ(s.raw(7, 16, 64), std::string(64, ' '));
}

TEST(Navigation, PanelResetKeepsColumn79) {
  auto m = MakeMachine();
  sim::RunOptions o;
  o.keys = kStart;
  sim::run_headless(*m, o);
  m->wr8(0xB800, (4 * 80 + 78) * 2, 'Z'); // column 79, row 5
  m->wr8(0xB800, (4 * 80 + 77) * 2, 'Y'); // column 78
  KorvaneGUI::PutCaptionAndMsg(mIRQ);
  sim::Snapshot s = sim::snapshot(*m);
  EXPECT_EQ(s.at(79, 5).ch, 'Z');
  EXPECT_EQ(s.at(78, 5).ch, ' ');
  EXPECT_EQ(caption(s), "[IRQ]\xC4\xC4\xC4\xC4\xC4\xC4\xC4");
  EXPECT_EQ(Scr, 9);
}

TEST(Navigation, OtherKeysAndReleasesOnlyEmptyTheBuffer) {
  auto m = MakeMachine();
  sim::RunOptions o;
  o.keys = std::string(kStart) + ",X,Enter,5,down:Q";
  sim::RunResult r = sim::run_headless(*m, o);
  EXPECT_EQ(selected_row(r.screen), 3);
  EXPECT_EQ(m->find<sim::Keyboard>()->buffered(*m), 0);
  // A release byte alone also empties it.
  auto m2 = MakeMachine();
  o.keys = std::string(kStart) + ",down:Q,up:Q";
  sim::run_headless(*m2, o);
  EXPECT_EQ(m2->find<sim::Keyboard>()->buffered(*m2), 0);
}

TEST(Navigation, APressMovesOneEntryWrapsIncluded) {
  // However long the press (up to the typematic delay), one entry; the
  // quit prompt's N first where the way starts on Quit.
  struct {
    const char *before, *key;
    int row;
  } cases[] = {
      {"", "Down", 4},      {"", "Up", 14},      {"Down,", "Up", 3},
      {"Up,N,", "Down", 3}, {"Up,N,", "Up", 13}, {"Down,Down,", "Up", 4},
  };
  for (auto c : cases)
    for (int ms : {1, 100, 300, 450}) {
      std::string keys = std::string(kStart) + "," + c.before +
                         "hold:" + c.key + ":" + std::to_string(ms);
      sim::RunResult r = RunKorvane(keys);
      EXPECT_EQ(selected_row(r.screen), c.row) << keys;
    }
}

TEST(Navigation, HeldKeyRepeatsAfterTheTypematicDelay) {
  // The press moves at once; the keyboard repeats from 500 ms on, and each
  // repeat moves once the page is drawn and 125 ms have passed. The Ports
  // page's Page Down prompt stops the repeats either way; after Page Down
  // held Down runs on to Quit and held Up past Hardware to the quit prompt,
  // which waits.
  struct {
    const char *before, *key;
    int hold_ms, row;
  } cases[] = {
      {"", "Down", 450, 4},      {"", "Down", 560, 5},
      {"", "Down", 690, 6},      {"", "Down", 940, 8},
      {"", "Down", 3000, 8},     {"hold:Down:3000,PgDn,", "Down", 3000, 14},
      {"Up,N,", "Down", 690, 5}, {"Up,N,", "Up", 690, 11},
      {"F10,N,", "Up", 3000, 8}, {"F10,N,hold:Up:3000,PgDn,", "Up", 3000, 14}};
  for (auto c : cases) {
    std::string keys = std::string(kStart) + "," + c.before + "hold:" + c.key +
                       ":" + std::to_string(c.hold_ms);
    sim::RunResult r = RunKorvane(keys);
    EXPECT_EQ(selected_row(r.screen), c.row) << keys;
  }
}

TEST(Navigation, HeldF1RedrawsHelp) {
  auto m = MakeMachine();
  sim::RunOptions o;
  o.keys = std::string(kStart) + ",hold:F1:300";
  sim::RunResult r = sim::run_headless(*m, o);
  EXPECT_EQ(selected_row(r.screen), 11);
}

TEST(Quit, YRestoresTheKeyboardAndCtrlBreak) {
  auto m = MakeMachine("[keyboard]\nflags = 0xF3\n[dos]\nbreak = true\n");
  sim::Dos *dos = m->find<sim::Dos>();
  sim::RunOptions o;
  o.keys = kStart;
  sim::RunResult mid = sim::run_headless(*m, o);
  // While running: Ctrl-Break off, Num Lock on, Caps/Scroll/Insert off.
  EXPECT_FALSE(dos->break_check);
  EXPECT_EQ(m->rd8(0x40, 0x17), 0x22);

  auto m2 = MakeMachine("[keyboard]\nflags = 0xF3\n[dos]\nbreak = true\n");
  o.keys = std::string(kStart) + ",F10,Y";
  sim::RunResult r = sim::run_headless(*m2, o);
  ASSERT_EQ(r.end, sim::RunResult::End::Exit);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(m2->find<sim::Dos>()->break_check);
  EXPECT_EQ(m2->rd8(0x40, 0x17), 0xF3);
  // Row 25 blank light grey on black, cursor at column 1 of row 24 and
  // still hidden; the rest stays.
  for (int x = 1; x <= 80; ++x) {
    EXPECT_EQ(r.screen.at(x, 25).ch, ' ');
    EXPECT_EQ(r.screen.at(x, 25).attr, 0x07);
  }
  EXPECT_EQ(r.screen.cursor_row + 1, 24);
  EXPECT_EQ(r.screen.cursor_col + 1, 1);
  EXPECT_TRUE(r.screen.cursor_hidden);
  EXPECT_EQ(caption(r.screen), "[Quit]\xC4\xC4\xC4\xC4\xC4\xC4");
  EXPECT_EQ(r.screen.raw(2, 1, 13), mid.screen.raw(2, 1, 13));
  EXPECT_EQ(m2->find<sim::Keyboard>()->buffered(*m2), 0);
}

TEST(Clock, Format) {
  struct {
    const char *start, *shown;
  } cases[] = {
      {"1998-03-05 09:07:01", "\xB3 Thu 05-Mar-1998 09:07:03"},
      {"1999-12-31 23:59:58", "\xB3 Sat 01-Jan-2000 00:00:00"},
      {"2026-12-20 00:00:00", "\xB3 Sun 20-Dec-2026 00:00:02"},
  };
  for (auto c : cases) {
    sim::RunResult r = RunKorvane(kStart, std::string("[clock]\nstart = \"") +
                                              c.start + "\"\n");
    EXPECT_EQ(r.screen.raw(25, 54, 26), c.shown) << c.start;
    EXPECT_EQ(r.screen.at(54, 25).attr, kBar);
  }
}

// Whatever DOS answers, the clock keeps to columns 54-79 of row 25: a
// number too long for its field shows every digit as "?", and nothing
// wraps or scrolls the screen.
TEST(Clock, OutOfRangeAnswersStayInTheirCells) {
  const char kDigits[] = "?\?-??\?-???? ??:??:??";
  const std::string kUnknown = "\xB3 Tue " + std::string(kDigits);
  struct {
    const char *date, *time;
    std::string shown;
  } cases[] = {
      // Day 100.
      {"ax = 0x2A02, cx = 1998, dx = 0x0264", nullptr, kUnknown},
      // A five-digit year, month 13.
      {"ax = 0x2A06, cx = 12345, dx = 0x0D05", nullptr,
       "\xB3 Sat " + std::string(kDigits)},
      // Hour 200.
      {nullptr, "cx = 0xC805, dx = 0x0900", kUnknown},
      // Out of range but short enough: shown as DOS gives it.
      {"ax = 0x2A09, cx = 1998, dx = 0x0D63", "cx = 0x6363, dx = 0x6300",
       "\xB3 ??? 99-?"
       "?\?-1998 99:99:99"},
  };
  for (auto c : cases) {
    std::string extra;
    if (c.date)
      extra += Answer("0x21", "ah = 0x2A", c.date);
    if (c.time)
      extra += Answer("0x21", "ah = 0x2C", c.time);
    sim::RunResult r = RunKorvane(kStart, extra);
    EXPECT_EQ(r.screen.raw(25, 54, 26), c.shown) << extra;
    EXPECT_EQ(r.screen.raw(25, 80, 1), " ") << extra;
    EXPECT_EQ(caption(r.screen), "[Hardware]\xC4\xC4") << extra;
    EXPECT_EQ(message(r.screen), "Processor, printer, gameport etc.       ")
        << extra;
    EXPECT_EQ(r.screen.raw(2, 1, 13), "\xDA\xC4[Options]\xC4\xBF") << extra;
  }
}

// The clock is written into video memory only when its text changes, not
// on every pass of the main loop: on an IBM CGA each write shows as snow.
TEST(Clock, WrittenOnlyWhenItsTextChanges) {
  auto m = MakeMachine();
  int passes = 0, writes = 0;
  m->add_service(0x21, [&passes](sim::Machine &, sim::Regs &r) {
    if (r.ah() == 0x2C)
      ++passes;
    return false;
  });
  m->add_service(0x10, [&writes](sim::Machine &, sim::Regs &r) {
    if (r.ah() == 0x02 && r.dx == 0x1835) // cursor to column 54, row 25
      ++writes;
    return false;
  });
  sim::RunOptions o;
  o.keys = std::string(kStart) + ",wait:5000";
  sim::RunResult r = sim::run_headless(*m, o);
  EXPECT_EQ(r.end, sim::RunResult::End::ScriptDone);
  EXPECT_GT(passes, 1000);
  // About 6.5 s of clock: one write a second, and no more.
  EXPECT_GE(writes, 6);
  EXPECT_LE(writes, 8);
  EXPECT_EQ(r.screen.raw(25, 54, 26), "\xB3 Tue 10-Feb-1998 14:05:16");
}

// In mode 7 every area of the layout gets the monochrome attribute that
// keeps it apart: reverse bars and selected entry, normal frame and
// labels, bright menu entries, values and prompts, an underlined error.
TEST(Monochrome, LayoutKeepsItsDistinctions) {
  const std::string mda = "[video]\nadapter = \"mda\"\n";
  struct {
    const char *what, *keys;
    std::string extra;
    int x, y;
    uint8_t attr;
  } cases[] = {
      {"title bar", kStart, mda, 1, 1, 0x70},
      {"clock", kStart, mda, 60, 25, 0x70},
      {"status message", kStart, mda, 2, 25, 0x70},
      {"frame", kStart, mda, 1, 2, 0x07},
      {"panel interior", kStart, mda, 40, 22, 0x07},
      {"menu entry", kStart, mda, 2, 4, 0x0F},
      {"selected entry", kStart, mda, 2, 3, 0x70},
      {"page label", kStart, mda, 16, 3, 0x07},
      {"page value", kStart, mda, 47, 3, 0x0F},
      {"quit prompt", "C,wait:1500,F10", mda, 27, 10, 0x0F},
      {"selected Quit", "C,wait:1500,F10", mda, 2, 14, 0x70},
      {"Hardware no longer selected", "C,wait:1500,F10", mda, 2, 3, 0x0F},
      {"red error line", "C,wait:1500,Down,Down,Down,Down",
       mda + "[[disk.drive]]\nletter = \"C\"\nkind = \"fixed\"\n"
             "media_error = 0x0005\n",
       47, 14, 0x01},
      {"exit: blank row 25", "C,wait:1500,F10,Y", mda, 1, 25, 0x07},
  };
  for (const auto &c : cases) {
    sim::RunResult r = RunKorvane(c.keys, c.extra);
    EXPECT_EQ(r.screen.mode, 7) << c.what;
    EXPECT_EQ(r.screen.at(c.x, c.y).attr, c.attr) << c.what;
  }
  // The selected entry is the only reversed one in the menu.
  sim::RunResult r = RunKorvane(kStart, mda);
  for (int y = 4; y <= 14; ++y)
    EXPECT_EQ(r.screen.at(2, y).attr, 0x0F) << y;
}

} // namespace
