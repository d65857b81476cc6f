// The console contract, driven on a simulated PC.
#include <gtest/gtest.h>

#include <string>

#include "console/access.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/sim/bios/video.h"
#include "platform/sim/harness/screen.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;

class Console : public ::testing::Test {
protected:
  void SetUp() override {
    m = MakeMachine("[screen]\nlines = []\nattr = 0x17\n");
  }
  sim::Snapshot screen() const { return sim::snapshot(*m); }
  int cur_x() const { return screen().cursor_col + 1; }
  int cur_y() const { return screen().cursor_row + 1; }
  std::unique_ptr<sim::Machine> m;
};

TEST_F(Console, LineFeedKeepsColumn) {
  SetXYPosT(47, 3);
  cprintf("%u \n", 42u);
  EXPECT_EQ(cur_x(), 50); // after value and blank; the line feed keeps it
  EXPECT_EQ(cur_y(), 4);
  EXPECT_EQ(screen().raw(3, 47, 3), "42 ");
}

TEST_F(Console, CarriageReturnBackspaceAndBell) {
  SetXYPosT(10, 5);
  cprintf("ab\rc");
  EXPECT_EQ(screen().raw(5, 1, 1), "c");
  EXPECT_EQ(screen().raw(5, 10, 2), "ab");
  SetXYPosT(1, 6);
  cprintf("\bx\a");
  EXPECT_EQ(screen().raw(6, 1, 1), "x");
  EXPECT_EQ(cur_x(), 2);
  EXPECT_EQ(m->find<sim::Video>()->bells, 1u);
}

TEST(StrLen, CountsAtMost255) {
  // An 8-bit count: texts of 255 characters and more give 255 and end.
  struct {
    int len, want;
  } cases[] = {{0, 0},     {1, 1},     {254, 254}, {255, 255},
               {256, 255}, {300, 255}, {600, 255}};
  for (auto c : cases) {
    std::string s(c.len, 'x');
    EXPECT_EQ(StrLen(s.c_str()), c.want) << c.len << " characters";
  }
}

TEST_F(Console, WrapsAtColumn80) {
  SetXYPosT(78, 7);
  cprintf("WXYZ");
  EXPECT_EQ(screen().raw(7, 78, 3), "WXY");
  EXPECT_EQ(screen().raw(8, 1, 1), "Z");
  EXPECT_EQ(cur_x(), 2);
  EXPECT_EQ(cur_y(), 8);
}

TEST_F(Console, LineFeedOnRow25Scrolls) {
  SetXYPosT(1, 1);
  cprintf("top");
  SetXYPosT(1, 2);
  cprintf("second");
  textbackground(4);
  textcolor(14);
  SetXYPosT(5, 25);
  cprintf("last\n");
  sim::Snapshot s = screen();
  EXPECT_EQ(s.raw(1, 1, 6), "second");
  EXPECT_EQ(s.raw(24, 5, 4), "last");
  EXPECT_EQ(cur_y(), 25);
  // The new bottom row is blank in the current attribute.
  for (int x = 1; x <= 80; ++x) {
    EXPECT_EQ(s.at(x, 25).ch, ' ');
    EXPECT_EQ(s.at(x, 25).attr, 0x4E);
  }
}

TEST_F(Console, AttributeArithmetic) {
  struct {
    byte bg, fg, attr;
  } cases[] = {{9, 7, 0x17},  {3, 5, 0x35}, {7, 0, 0x70},
               {0, 15, 0x0F}, {7, 1, 0x71}, {1, 13, 0x1D}};
  for (auto c : cases) {
    textbackground(c.bg);
    textcolor(c.fg);
    EXPECT_EQ(textattr(), c.attr) << int(c.bg) << "/" << int(c.fg);
    SetXYPosT(1, 10);
    cprintf("#");
    EXPECT_EQ(screen().at(1, 10).attr, c.attr);
  }
}

TEST_F(Console, StartsWithAttributeUnderCursorWithoutBlink) {
  auto mm = MakeMachine("[screen]\nlines = []\nattr = 0x9E\n");
  SetXYPosT(1, 1);
  cprintf("x");
  EXPECT_EQ(sim::snapshot(*mm).at(1, 1).attr, 0x1E);
}

TEST_F(Console, TabIsAGlyph) {
  SetXYPosT(20, 12);
  cprintf("a\tb");
  EXPECT_EQ(screen().raw(12, 20, 3), "a\tb");
  EXPECT_EQ(cur_x(), 23);
}

TEST_F(Console, GetChAttrLeavesCursorOnCell) {
  textbackground(2);
  textcolor(12);
  SetXYPosT(30, 9);
  cprintf("Q");
  GetChAttr(30, 9);
  EXPECT_EQ(chr, 'Q');
  EXPECT_EQ(at, 0x2C);
  cprintf("R");
  EXPECT_EQ(screen().raw(9, 30, 1), "R");
}

TEST_F(Console, SetChAttrFillsCountCellsAndKeepsCursor) {
  SetChAttr(16, 3, '*', 0x4F, 63);
  sim::Snapshot s = screen();
  EXPECT_EQ(s.raw(3, 16, 63), std::string(63, '*'));
  EXPECT_EQ(s.at(79, 3).ch, ' ');
  EXPECT_EQ(s.at(16, 3).attr, 0x4F);
  EXPECT_EQ(cur_x(), 16);
  EXPECT_EQ(cur_y(), 3);
}

TEST_F(Console, CentringColumns) {
  _Center(1, 13, 4, " Software  ");
  EXPECT_EQ(screen().raw(4, 2, 11), " Software  ");
  _Center(15, 80, 10, "Do you really want to quit System Korvane?");
  EXPECT_EQ(screen().raw(10, 27, 3), "Do ");
  SetXYPosT(1, 5);
  Center("SYSTEM KORVANE, version 0.9.8e");
  EXPECT_EQ(screen().raw(5, 26, 6), "SYSTEM");
  // Trailing line breaks count in the length; "\n" through standard
  // output starts a new line.
  SetXYPosT(1, 7);
  Center("abcd\n\n");
  EXPECT_EQ(screen().raw(7, 38, 4), "abcd");
  EXPECT_EQ(cur_x(), 1);
  EXPECT_EQ(cur_y(), 9);
}

TEST_F(Console, ClrscrAndGotoxy) {
  textbackground(1);
  textcolor(14);
  clrscr();
  sim::Snapshot s = screen();
  EXPECT_EQ(s.at(80, 25).attr, 0x1E);
  EXPECT_EQ(cur_x(), 1);
  gotoxy(81, 3); // outside: ignored
  gotoxy(5, 26);
  EXPECT_EQ(cur_x(), 1);
  gotoxy(5, 6);
  EXPECT_EQ(cur_x(), 5);
  EXPECT_EQ(cur_y(), 6);
  setcursortype(0);
  EXPECT_TRUE(screen().cursor_hidden);
}

TEST_F(Console, MonochromeModeWritesToB000) {
  auto mm = MakeMachine("[video]\nmode = 7\n[screen]\nlines = []\n");
  SetXYPosT(3, 2);
  cprintf("mono");
  EXPECT_EQ(mm->rd8(0xB000, (80 + 2) * 2), 'm');
  EXPECT_EQ(sim::snapshot(*mm).raw(2, 3, 4), "mono");
}

TEST(Conversions, BcdAndBytePairs) {
  EXPECT_EQ(cbw(0x80, 0x01), 0x0180);
  EXPECT_EQ(cbw(0xFF, 0xFF), 0xFFFF);
  EXPECT_EQ(UnBCD(0x59), 59);
  EXPECT_EQ(UnBCD(0x00), 0);
  EXPECT_EQ(UnBCD(0x99), 99);
}

TEST(Conversions, ShowBCD) {
  struct {
    word v;
    const char *text;
  } cases[] = {{0x0300, "3.00"}, {0x0209, "2.09"},  {0x1234, "12.34"},
               {0x0010, "0.10"}, {0x1000, "10.00"}, {0x0820, "8.20"}};
  for (auto c : cases) {
    auto m = MakeMachine("[screen]\nlines = []\n");
    SetXYPosT(1, 1);
    ShowBCD(c.v);
    std::string t = c.text;
    EXPECT_EQ(sim::snapshot(*m).raw(1, 1, int(t.size()) + 1), t + " ")
        << std::hex << c.v;
  }
}

TEST(CtrlBreak, SetAndGet) {
  auto m = MakeMachine("[dos]\nbreak = true\n");
  EXPECT_EQ(GetCBFlagState(), 1);
  EXPECT_EQ(SetCBFlagState(0), 0);
  EXPECT_EQ(GetCBFlagState(), 0);
  EXPECT_EQ(SetCBFlagState(1), 0);
  EXPECT_EQ(GetCBFlagState(), 1);
}

TEST(Exit, EndsWithCode) {
  auto m = MakeMachine();
  try {
    Exit(7);
    FAIL() << "Exit returned";
  } catch (const sim::ProgramExit &e) {
    EXPECT_EQ(e.code, 7);
  }
}

} // namespace
