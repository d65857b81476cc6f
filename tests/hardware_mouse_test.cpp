// The mouse section of the Hardware page: the three driver families, the
// detail lines of the common interface and the state the page changes.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "pages/common/panel.h"
#include "pages/hardware/hardware.h"
#include "platform/sim/drivers/mouse.h"
#include "platform/sim/harness/run.h"
#include "platform/sim/harness/screen.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;

struct Drawn {
  std::unique_ptr<sim::Machine> m;
  sim::Snapshot s;
  int row_after = 0; // `row` after the page
};

// Draws the Hardware page on the default machine with toml merged in.
Drawn Draw(const std::string &toml) {
  Drawn d;
  d.m = MakeMachine(toml);
  KorvaneHWare::GetHardwareInfo();
  d.s = sim::snapshot(*d.m);
  d.row_after = row;
  return d;
}

// Raw text of row y from column x to column 79, trailing blanks removed.
std::string Text(const sim::Snapshot &s, int y, int x) {
  return testing_support::RowText(s, y, x);
}

// Like Text, but a line that reaches column 80 goes on at column 1 of the
// next row, as console text wraps (the short rest, left of column 16).
std::string Wrapped(const sim::Snapshot &s, int y, int x) {
  std::string t = s.raw(y, x, 81 - x);
  if (t.back() != ' ')
    t += s.raw(y + 1, 1, 15);
  while (!t.empty() && t.back() == ' ')
    t.pop_back();
  return t;
}

struct BranchCase {
  const char *name, *toml;
  const char *first; // the Mousedriver line's value
  int row_after;
};

// Names the case in test output.
[[maybe_unused]] void PrintTo(const BranchCase &c, std::ostream *out) {
  std::ostream &os = *out;
  os << c.name;
}

class MouseBranch : public testing::TestWithParam<BranchCase> {};

TEST_P(MouseBranch, FirstLineAndRowCount) {
  const BranchCase &c = GetParam();
  Drawn d = Draw(c.toml);
  EXPECT_EQ(d.s.raw(8, 16, 18), " Mousedriver....: ");
  EXPECT_EQ(Wrapped(d.s, 8, 34), c.first);
  EXPECT_EQ(d.row_after, c.row_after);
  if (c.row_after == 9) { // a single line: nothing below it
    EXPECT_EQ(Text(d.s, 10, 1), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MouseBranch,
    testing::Values(
        BranchCase{"None", "[mouse]\ndriver = \"none\"\n",
                   "Mouse or mousedriver not installed", 9},
        BranchCase{"MouseSystems",
                   "[mouse]\ndriver = \"mouse-systems\"\nversion = \"6.01\"\n",
                   "Mouse Systems V6.01", 9},
        // Without the second marker at +8 the block is no Mouse Systems
        // block; the driver's common interface answers instead.
        BranchCase{"MouseSystemsWithoutSecondMarker",
                   "[mouse]\ndriver = \"mouse-systems\"\nversion = \"6.01\"\n"
                   "type = 1\n[[memory]]\nat = \"0E00:0008\"\nword = 0\n",
                   "Microsoft V6.01", 15},
        BranchCase{"MouseSystemsWithoutFirstMarker",
                   "[mouse]\ndriver = \"mouse-systems\"\nversion = \"6.01\"\n"
                   "type = 1\n[[memory]]\nat = \"0E00:0000\"\nword = 0\n",
                   "Microsoft V6.01", 15},
        // A Logitech driver answers the reset with FFFFh too; its own line
        // comes first.
        BranchCase{"LogitechOld",
                   "[mouse]\ndriver = \"logitech\"\nversion = \"3.43\"\n",
                   "Logitech V3.43, Hand: Right", 9},
        BranchCase{"LogitechOff",
                   "[mouse]\ndriver = \"logitech\"\nversion = \"4.00\"\n",
                   "Logitech V4.00, Ballistics: Off, Hand: Right", 9},
        BranchCase{"LogitechLowLeft",
                   "[mouse]\ndriver = \"logitech\"\nversion = \"6.10\"\n"
                   "ballistics = \"low\"\nhand = \"left\"\n",
                   "Logitech V6.10, Ballistics: Low, Hand: Left", 9},
        BranchCase{"LogitechHigh",
                   "[mouse]\ndriver = \"logitech\"\nversion = \"6.10\"\n"
                   "ballistics = \"high\"\n",
                   "Logitech V6.10, Ballistics: High, Hand: Right", 9},
        BranchCase{"LogitechOther",
                   "[mouse]\ndriver = \"logitech\"\nversion = \"6.10\"\n"
                   "ballistics = \"other\"\n",
                   "Logitech V6.10, Ballistics: Unknown, Hand: Right", 9},
        BranchCase{"Microsoft", "", "Microsoft V8.20, IRQ12", 15},
        BranchCase{"MicrosoftTen", "[mouse]\nversion = \"10.31\"\n",
                   "Microsoft V10.31, IRQ12", 15}),
    [](const testing::TestParamInfo<BranchCase> &i) { return i.param.name; });

TEST(MouseSection, CommonInterfaceShowsSevenLines) {
  Drawn d = Draw("[mouse]\nlanguage = 3\nhorizontal_speed = 40\n"
                 "vertical_speed = 60\ndouble_speed_threshold = 64\n"
                 "ballpoint = true\ndriver_flags = 0x1000\n");
  EXPECT_EQ(Text(d.s, 8, 16), " Mousedriver....: Microsoft V8.20, IRQ12");
  EXPECT_EQ(Text(d.s, 9, 16), " Mouse..........: Type: PS/2, Language: German");
  EXPECT_EQ(Text(d.s, 10, 34), "Buttons: Two, Hor.speed: 40, Ver.speed: 60");
  EXPECT_EQ(Text(d.s, 11, 34), "Dbl speed threshold: 64, BallPoint: Yes");
  EXPECT_EQ(Text(d.s, 12, 34), "Driver type: TSR, Cursor type: Hardware");
  EXPECT_EQ(Text(d.s, 13, 34), "EGA register support: V2.00");
  EXPECT_EQ(Text(d.s, 14, 34), "INI -file path: C:\\MOUSE\\MOUSE.INI");
  // Labels light grey, values light magenta, on blue.
  EXPECT_EQ(d.s.at(34, 9).attr, 0x17);  // "Type: "
  EXPECT_EQ(d.s.at(40, 9).attr, 0x1D);  // "PS/2"
  EXPECT_EQ(d.s.at(34, 10).attr, 0x17); // "Buttons: "
  EXPECT_EQ(d.s.at(43, 10).attr, 0x1D); // "Two"
  EXPECT_EQ(d.s.at(34, 8).attr, 0x1D);  // "Microsoft V"
}

TEST(MouseSection, DriverBelowSevenLeavesItsLinesEmptyButUsesTheRows) {
  Drawn d = Draw("[mouse]\nversion = \"6.26\"\n[egari]\nversion = \"1.25\"\n");
  EXPECT_EQ(Text(d.s, 8, 34), "Microsoft V6.26, IRQ12");
  EXPECT_EQ(Text(d.s, 12, 1), "");
  EXPECT_EQ(Text(d.s, 13, 34), "EGA register support: V1.25");
  EXPECT_EQ(Text(d.s, 14, 1), "");
  EXPECT_EQ(d.row_after, 15);
}

TEST(MouseSection, DriverSevenHasTheDriverTypeButNoSettingsFile) {
  Drawn d = Draw("[mouse]\nversion = \"7.04\"\ndriver_flags = 0x8000\n");
  EXPECT_EQ(Text(d.s, 12, 34), "Driver type: Device, Cursor type: Software");
  EXPECT_EQ(Text(d.s, 14, 1), "");
}

struct DetailCase {
  const char *toml;
  int y;            // row of the line
  const char *line; // from column 16 (row 9) or 34 (rows 10-12)
};

// Names the case in test output.
[[maybe_unused]] void PrintTo(const DetailCase &c, std::ostream *out) {
  std::ostream &os = *out;
  os << "row " << c.y << ": " << c.line;
}

class MouseDetails : public testing::TestWithParam<DetailCase> {};

TEST_P(MouseDetails, ShowTheDriversAnswer) {
  const DetailCase &c = GetParam();
  Drawn d = Draw(std::string("[mouse]\n") + c.toml);
  EXPECT_EQ(Wrapped(d.s, c.y, c.y == 8 || c.y == 9 ? 16 : 34), c.line);
}

// Types, languages and button codes outside the name tables show
// "Unknown", except FFFFh, the reset's code for two buttons.
INSTANTIATE_TEST_SUITE_P(
    Cases, MouseDetails,
    testing::Values(
        DetailCase{"type = 1", 8, " Mousedriver....: Microsoft V8.20"},
        DetailCase{"type = 2\nirq = 4", 8,
                   " Mousedriver....: Microsoft V8.20, IRQ04"},
        DetailCase{"type = 3\nirq = 5", 8,
                   " Mousedriver....: Microsoft V8.20, IRQ05"},
        DetailCase{"type = 5\nirq = 3", 8,
                   " Mousedriver....: Microsoft V8.20, IRQ03"},
        DetailCase{"type = 6", 8, " Mousedriver....: Microsoft V8.20"},
        DetailCase{"type = 7\nirq = 2", 8,
                   " Mousedriver....: Microsoft V8.20, IRQ02"},
        DetailCase{"type = 0", 9,
                   " Mouse..........: Type: Unknown, Language: English"},
        DetailCase{"type = 6", 9,
                   " Mouse..........: Type: Unknown, Language: English"},
        DetailCase{"type = 7", 9,
                   " Mouse..........: Type: Unknown, Language: English"},
        DetailCase{"type = 0xFF", 9,
                   " Mouse..........: Type: Unknown, Language: English"},
        DetailCase{"language = 8", 9,
                   " Mouse..........: Type: PS/2, Language: Italian"},
        DetailCase{"language = 7", 9,
                   " Mouse..........: Type: PS/2, Language: Portugese"},
        DetailCase{"language = 9", 9,
                   " Mouse..........: Type: PS/2, Language: Unknown"},
        DetailCase{"language = 0xFFFF", 9,
                   " Mouse..........: Type: PS/2, Language: Unknown"},
        DetailCase{"buttons = 0", 10,
                   "Buttons: Other than 2, Hor.speed: 50, Ver.speed: 50"},
        DetailCase{"buttons = 1", 10,
                   "Buttons: Unknown, Hor.speed: 50, Ver.speed: 50"},
        DetailCase{"buttons = 2", 10,
                   "Buttons: Two, Hor.speed: 50, Ver.speed: 50"},
        DetailCase{"buttons = 3", 10,
                   "Buttons: Three, Hor.speed: 50, Ver.speed: 50"},
        DetailCase{"buttons = 4", 10,
                   "Buttons: Unknown, Hor.speed: 50, Ver.speed: 50"},
        DetailCase{"buttons = 0xFFFF", 10,
                   "Buttons: Two, Hor.speed: 50, Ver.speed: 50"},
        DetailCase{"driver_flags = 0x3000", 12,
                   "Driver type: TSR, Cursor type: Graphics"},
        DetailCase{"driver_flags = 0x2000", 12,
                   "Driver type: TSR, Cursor type: Graphics"},
        DetailCase{"driver_flags = 0x8000", 12,
                   "Driver type: Device, Cursor type: Software"},
        DetailCase{"driver_flags = 0xCFFF", 12,
                   "Driver type: Device, Cursor type: Software"}));

TEST(MouseSection, EgaRegisterInterfaceVersionIsPackedBcd) {
  EXPECT_EQ(Text(Draw("[egari]\nversion = \"1.25\"\n").s, 13, 34),
            "EGA register support: V1.25");
  EXPECT_EQ(Text(Draw("[egari]\nversion = \"12.05\"\n").s, 13, 34),
            "EGA register support: V12.05");
}

TEST(MouseSection, WithoutEgaRegisterInterfaceTheVideoModeIsUntouched) {
  auto m = MakeMachine("[egari]\ninstalled = false\n");
  const uint8_t mode = m->rd8(0x40, 0x49);
  KorvaneHWare::GetHardwareInfo();
  sim::Snapshot s = sim::snapshot(*m);
  EXPECT_EQ(Text(s, 13, 34), "EGA register support: No");
  EXPECT_EQ(m->rd8(0x40, 0x49), mode);
  EXPECT_EQ(Text(s, 3, 16), " ROM............: Date: 02/10/98");
}

TEST(MouseSection, SettingsFilePathStopsAtItsZeroByte) {
  // 18 characters, the zero byte, then other bytes of the driver.
  Drawn d = Draw("[mouse]\nini_path = \"C:\\\\MOUSE\\\\MOUSE.INI\"\n"
                 "[[memory]]\nat = \"0E00:0033\"\ntext = \"GARBAGE\"\n");
  EXPECT_EQ(Text(d.s, 14, 50), "C:\\MOUSE\\MOUSE.INI");
  EXPECT_EQ(d.s.raw(14, 68, 1), " ");
}

// The path of n characters 'A'..'Z' repeated, as TOML.
std::string LongPath(int n) {
  std::string p;
  for (int i = 0; i < n; ++i)
    p += char('A' + i % 26);
  return p;
}

TEST(MouseSection, LongSettingsFilePathGoesOnBelowAtItsColumn) {
  // 30 characters a row from column 50 to 79; the rows below keep columns
  // 16-49 blank.
  struct {
    int len, rows, row_after;
  } cases[] = {
      {29, 1, 15}, {30, 1, 15}, {31, 2, 16}, {100, 4, 18}, {127, 5, 19}};
  for (auto c : cases) {
    const std::string path = LongPath(c.len);
    Drawn d = Draw("[mouse]\nini_path = \"" + path + "\"\n");
    SCOPED_TRACE(c.len);
    std::string shown;
    for (int y = 14; y < 14 + c.rows; ++y) {
      shown += Text(d.s, y, 50);
      if (y > 14) {
        EXPECT_EQ(d.s.raw(y, 16, 34), std::string(34, ' ')) << y;
      }
      EXPECT_EQ(d.s.raw(y, 80, 1), " ") << y; // nothing past column 79
    }
    EXPECT_EQ(shown, path);
    EXPECT_EQ(Text(d.s, 14 + c.rows, 16), "");
    EXPECT_EQ(d.row_after, c.row_after);
  }
}

TEST(MouseSection, SettingsFilePathStopsAt128CharactersAndRow23) {
  // Without a zero byte: 128 characters.
  Drawn d = Draw("[mouse]\nini_path = \"\"\n[[memory]]\nat = \"0E00:0020\"\n"
                 "fill = 0x41\ncount = 300\n");
  for (int y = 14; y <= 17; ++y)
    EXPECT_EQ(d.s.raw(y, 50, 30), std::string(30, 'A')) << y;
  EXPECT_EQ(d.s.raw(18, 50, 9), "AAAAAAAA ");
  EXPECT_EQ(d.row_after, 19);
  // Drawn lower on the panel, the path is cut at row 23's end.
  auto m = MakeMachine("[mouse]\nini_path = \"" + LongPath(127) + "\"\n");
  KorvaneGUI::PutCaptionAndMsg(mHardware);
  row = 16;
  KorvaneHWare::GetMouseInfo();
  sim::Snapshot s = sim::snapshot(*m);
  EXPECT_EQ(Text(s, 22, 34), "INI -file path: " + LongPath(30));
  EXPECT_EQ(Text(s, 23, 50), LongPath(60).substr(30));
  EXPECT_EQ(Text(s, 24, 1), ""); // nothing below the panel
  EXPECT_EQ(row, 24);
}

TEST(MouseSection, UnansweredOrUnprintableSettingsFileIsUnknown) {
  struct {
    const char *name, *toml, *shown;
  } cases[] = {
      // The driver claims 8.00 or later but does not know function 0034h.
      {"unanswered", "[[answer]]\nint = 0x33\nax = 0x0034\n", "Unknown"},
      {"into our own segment",
       "[[answer]]\nint = 0x33\nax = 0x0034\nout = { es = 0x1000, dx = 0 }\n",
       "Unknown"},
      {"control character", "[[memory]]\nat = \"0E00:0022\"\nbytes = [0x07]\n",
       "Unknown"},
      {"DEL", "[[memory]]\nat = \"0E00:0025\"\nbytes = [0x7F]\n", "Unknown"},
      {"code page 437 letters",
       "[[memory]]\nat = \"0E00:0023\"\nbytes = [0x84, 0x94]\n",
       "C:\\\x84\x94USE\\MOUSE.INI"},
      {"empty", "[[memory]]\nat = \"0E00:0020\"\nbytes = [0]\n", ""},
  };
  for (auto c : cases) {
    Drawn d = Draw(c.toml);
    std::string want = std::string("INI -file path: ") + c.shown;
    while (want.back() == ' ')
      want.pop_back(); // as Text gives it
    EXPECT_EQ(Text(d.s, 14, 34), want) << c.name;
    EXPECT_EQ(Text(d.s, 15, 16), "") << c.name;
  }
}

TEST(MouseSection, EveryDrawingOfThePageResetsTheDriver) {
  auto m = MakeMachine();
  sim::RunOptions o;
  // Start-up draws the Hardware page; Down and Up draw it once more.
  o.keys = "C,wait:1500,Down,Up";
  sim::RunResult r = sim::run_headless(*m, o);
  EXPECT_EQ(r.screen.raw(2, 17, 10), "[Hardware]");
  EXPECT_EQ(m->find<sim::MouseDriver>()->resets(), 2);
}

TEST(MouseSection, NoDriverMeansNoResetAnswered) {
  auto m = MakeMachine("[mouse]\ndriver = \"none\"\n");
  KorvaneHWare::GetHardwareInfo();
  EXPECT_EQ(m->find<sim::MouseDriver>()->resets(), 0);
}

} // namespace

namespace {

// The interface is asked with function FAh; the page must not issue a
// video mode set (AH = 00h) on the way.
TEST(HardwareEgaQuery, AsksFunctionFAhAndSetsNoMode) {
  auto m = testing_support::MakeMachine();
  int mode_sets = 0;
  m->add_service(0x10, [&mode_sets](sim::Machine &, sim::Regs &r) {
    if (r.ah() == 0x00)
      ++mode_sets;
    return false;
  });
  sim::RunOptions o;
  o.keys = "C,wait:1500";
  sim::RunResult r = sim::run_headless(*m, o);
  EXPECT_EQ(mode_sets, 0);
  EXPECT_EQ(r.screen.raw(13, 34, 27), "EGA register support: V2.00");
}

} // namespace
