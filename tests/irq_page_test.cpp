// The IRQ page: one line per vector 00h-0Fh whose segment and offset are
// not 0, the owner by the first rule that matches.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pages/ports/ports.h"
#include "platform/sim/harness/screen.h"
#include "shell/gui.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;

// Row y from column 16 on, trailing blanks removed.
std::string Line(const sim::Snapshot &s, int y) {
  return testing_support::RowText(s, y);
}

sim::Snapshot Draw(const std::string &toml) {
  auto m = MakeMachine(toml);
  KorvanePorts::GetIRQInfo();
  return sim::snapshot(*m);
}

std::string Vector(int n, const char *at) {
  return "[[vector]]\nn = " + std::to_string(n) + "\nat = \"" + at + "\"\n";
}

TEST(IrqPage, HeaderAndTheDefaultMachine) {
  sim::Snapshot s = Draw("");
  EXPECT_EQ(s.raw(2, 17, 5), "[IRQ]");
  EXPECT_EQ(s.raw(25, 2, 40), "Information on IRQs.                    ");
  EXPECT_EQ(Line(s, 3), " IRQ H Address   H Description    IRQ Description");
  EXPECT_EQ(Line(s, 4), " --- ----------- ---------------- "
                        "-----------------------------");
  EXPECT_EQ(Line(s, 5), "  00 F000h:FF53h System ROM       Division by zero");
  EXPECT_EQ(Line(s, 13),
            "  08 F000h:FEA5h System ROM       Hardware clock tick");
  EXPECT_EQ(Line(s, 20), "  15 F000h:FF53h System ROM       Printer control");
  EXPECT_EQ(Line(s, 21), "");
  EXPECT_EQ(s.at(16, 3).attr, 0x17);
  EXPECT_EQ(s.at(16, 5).attr, 0x1D);
}

struct OwnerCase {
  const char *name;
  std::string toml; // sets vector 08h and whatever the rule compares with
  const char *owner;
};
[[maybe_unused]] void PrintTo(const OwnerCase &c, std::ostream *os) {
  *os << c.name;
}
class Owner : public testing::TestWithParam<OwnerCase> {};

// In the default machine DOS has INT 20h and 21h at 0116h, COMMAND.COM
// INT 24h at 0A2Bh, and the program sits at 1000h.
TEST_P(Owner, OfTheTimerVector) {
  const OwnerCase &c = GetParam();
  sim::Snapshot s = Draw(c.toml);
  EXPECT_EQ(s.raw(13, 16, 5), "  08 ");
  EXPECT_EQ(s.raw(13, 33, 17), c.owner);
  EXPECT_EQ(Line(s, 13).substr(34), "Hardware clock tick");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Owner,
    testing::Values(
        OwnerCase{"RomBios", Vector(8, "0040:0010"), "ROM BIOS         "},
        OwnerCase{"DosData", Vector(8, "0050:0010"), "DOS Data         "},
        OwnerCase{"IoSys", Vector(8, "0070:0010"), "IO.SYS           "},
        OwnerCase{"FixedDiskRom", Vector(8, "C800:0010"), "Fixed Disk ROM   "},
        OwnerCase{"SystemRom", Vector(8, "F000:FEA5"), "System ROM       "},
        OwnerCase{"BiosRom", Vector(8, "FC00:0010"), "BIOS ROM         "},
        OwnerCase{"Program", "[ivt]\nprogram = [8]\n", "User program     "},
        OwnerCase{"Dos", Vector(8, "0116:0200"), "DOS              "},
        OwnerCase{"DosEnhancement",
                  Vector(0x21, "0300:0010") + Vector(8, "0300:0200"),
                  "DOS enhancement  "},
        OwnerCase{"CommandCom", Vector(8, "0A2B:0200"), "COMMAND.COM      "},
        OwnerCase{"Resident",
                  "[[ivt.resident]]\nsegment = 0x0C7A\nhooks = [8, 9]\n",
                  "Resident utility "},
        OwnerCase{"LoadedHigh", Vector(8, "D000:0010"), "Unknown          "},
        OwnerCase{"BelowDos", Vector(8, "0100:0010"), "Unknown          "},
        // Order: the fixed segments first, even when DOS lives there.
        OwnerCase{"RomBeforeDos",
                  Vector(0x20, "F000:1480") + Vector(8, "F000:FEA5"),
                  "System ROM       "},
        // The program before DOS's own vectors.
        OwnerCase{"ProgramBeforeCommandCom",
                  "[dos]\npsp = 0x2000\n[ivt]\ncommand_com = 0x2000\n" +
                      Vector(8, "2000:0200"),
                  "User program     "},
        // Vector 20h before 21h when both share the segment.
        OwnerCase{"DosBeforeEnhancement",
                  Vector(0x21, "0116:0300") + Vector(8, "0116:0200"),
                  "DOS              "},
        // COMMAND.COM lies between DOS and the program too.
        OwnerCase{"CommandComBeforeResident", Vector(8, "0A2B:0300"),
                  "COMMAND.COM      "},
        // The program's own segment is not "between".
        OwnerCase{"AboveTheProgram", Vector(8, "1001:0010"),
                  "Unknown          "}),
    [](const testing::TestParamInfo<OwnerCase> &i) { return i.param.name; });

TEST(IrqPage, ZeroSegmentOrOffsetGetsNoLine) {
  sim::Snapshot s = Draw(Vector(1, "0000:0000") + Vector(3, "1234:0000") +
                         Vector(4, "0000:1234"));
  EXPECT_EQ(s.raw(5, 16, 5), "  00 ");
  EXPECT_EQ(Line(s, 6), "  02 F000h:FF53h System ROM       "
                        "Non-maskable interrupt");
  EXPECT_EQ(s.raw(7, 16, 5), "  05 ");
  EXPECT_EQ(s.raw(17, 16, 5), "  15 ");
  EXPECT_EQ(Line(s, 18), "");
  EXPECT_EQ(row, 18);
}

TEST(IrqPage, ResidentProgramProfile) {
  auto m = MakeMachine("", "resident-hooks");
  KorvanePorts::GetIRQInfo();
  sim::Snapshot s = sim::snapshot(*m);
  EXPECT_EQ(Line(s, 5), "  00 1A40h:0100h User program     Division by zero");
  EXPECT_EQ(Line(s, 13),
            "  08 0C7Ah:0120h Resident utility Hardware clock tick");
  EXPECT_EQ(Line(s, 14), "  09 0C7Ah:0124h Resident utility Kbd action");
  EXPECT_EQ(s.raw(16, 16, 5), "  12 "); // 11 (0Bh) is 0000h:0000h
  EXPECT_EQ(Line(s, 19), "  15 D000h:013Ch Unknown          Printer control");
}

} // namespace
