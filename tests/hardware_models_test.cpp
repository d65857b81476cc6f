// The machine model table, seen on the Machine line of the Hardware page.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "console/screen.h"
#include "pages/common/panel.h"
#include "pages/hardware/hardware.h"
#include "pages/hardware/identify.h"
#include "platform/sim/harness/screen.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;

struct Ident {
  int model, sub, rev;
  const char *date; // the BIOS date, 8 characters
};

std::string Profile(const Ident &id) {
  char buf[256];
  snprintf(buf, sizeof buf,
           "[bios]\ndate = \"%s\"\n[sysconf]\nmodel = 0x%02X\n"
           "submodel = 0x%02X\nrevision = 0x%02X\n",
           id.date, id.model, id.sub, id.rev);
  return buf;
}

// The machine section alone (rows 3-7), so that a second name on row 8
// is not covered by the mouse section.
sim::Snapshot MachineSection(const Ident &id) {
  auto m = MakeMachine(Profile(id));
  row = 3;
  textbackground(9);
  KorvaneMachine::GetMachineInfo();
  return sim::snapshot(*m);
}

// Raw text of row y from column x to column 78, trailing blanks removed.
std::string Text(const sim::Snapshot &s, int y, int x) {
  return testing_support::RowText(s, y, x, 78);
}

// Values start at column 34 on the Machine line (row 7).
std::string MachineValue(const sim::Snapshot &s) { return Text(s, 7, 34); }

struct Case {
  Ident id;
  const char *name; // what the Machine line shows; "" for nothing
};

// Names the case in test output.
[[maybe_unused]] void PrintTo(const Case &c, std::ostream *out) {
  std::ostream &os = *out;
  os << '"' << c.name << '"';
}

class ModelTableCase : public testing::TestWithParam<Case> {};

TEST_P(ModelTableCase, ShowsTheFirstMatchingRow) {
  const Case &c = GetParam();
  sim::Snapshot s = MachineSection(c.id);
  EXPECT_EQ(MachineValue(s), c.name);
  EXPECT_EQ(Text(s, 8, 1), ""); // one name only
}

// Where rows overlap, and the bytes outside the table.
const Case kOverlaps[] = {
    // The submodel rows of FEh come before its date rows.
    {{0xFE, 0x43, 0x00, "08/16/82"}, "Olivetti M240"},
    {{0xFE, 0x00, 0x00, "08/16/82"}, "PC XT"},
    {{0xFF, 0x46, 0x00, "04/24/81"}, "Olivetti M15"},
    {{0xFF, 0x22, 0x00, "04/24/81"}, "PC (original)"},
    {{0xFF, 0x22, 0x00, "01/01/90"}, ""},
    // F8h submodel 00h: the dated row first, then the undated one.
    {{0xF8, 0x00, 0x00, "03/30/87"}, "PS/2 Model 80"},
    {{0xF8, 0x00, 0x00, "01/01/90"}, "PS/2 Model 75"},
    {{0xF8, 0x00, 0x01, "03/30/87"}, ""},
    // The date is compared as 8 bytes, slashes included.
    {{0xF8, 0x00, 0x00, "03-30-87"}, "PS/2 Model 75"},
    {{0xF8, 0x01, 0x00, "10/07/88"}, ""},
    // F8h submodel 0Dh: revision 00h, then any revision with 12/01/89.
    {{0xF8, 0x0D, 0x00, "12/01/89"}, "PS/2 Model 70"},
    {{0xF8, 0x0D, 0x05, "12/01/89"}, "PS/2 Model 70"},
    {{0xF8, 0x0D, 0x05, "12/02/89"}, ""},
    // The F8h default names only submodels no row names.
    {{0xF8, 0x03, 0x00, "01/01/90"}, "PS/2 Model 90 or PS/2 Model 95"},
    {{0xF8, 0x12, 0x01, "01/01/90"}, ""},
    // FCh: revision 02h and above; the quotes are part of the name.
    {{0xFC, 0x00, 0x07, "01/01/90"}, "7531/2 industrial AT"},
    {{0xFC, 0x00, 0x01, "01/01/90"}, ""},
    {{0xFC, 0x81, 0x01, "01/01/90"}, "'OEM machine'"},
    {{0xFC, 0x82, 0x01, "01/01/90"}, "OEM machine"},
    {{0xFC, 0x22, 0x00, "02/25/93"}, "Linux DOSEMU"},
    {{0xFC, 0x22, 0x00, "01/01/90"}, ""},
    {{0xFC, 0x00, 0x01, "01/10/84"}, "AT models 068,099"},
    // Model bytes outside the table show as hexadecimal.
    {{0x00, 0x00, 0x00, "01/01/90"}, "00h 00h"},
    {{0x2E, 0x7F, 0x00, "01/01/90"}, "2Eh 7Fh"},
    {{0xE3, 0x01, 0x00, "01/01/90"}, "E3h 01h"},
};
INSTANTIATE_TEST_SUITE_P(Overlaps, ModelTableCase,
                         testing::ValuesIn(kOverlaps));

// Every row of the table, reached with its own keys (a submodel no row
// names for "any", revision 07h for "any", 12/31/99 for "any date").
const Case kEveryRow[] = {
    {0xFF, 0x00, 0x07, "12/31/99", "Tandy 1000SL"},
    {0xFF, 0x01, 0x07, "12/31/99", "Tandy 1000TL"},
    {0xFF, 0x46, 0x07, "12/31/99", "Olivetti M15"},
    {0xFF, 0x99, 0x07, "04/24/81", "PC (original)"},
    {0xFF, 0x99, 0x07, "10/19/81", "PC (some bugfixes)"},
    {0xFF, 0x99, 0x07, "10/27/82", "PC (HD, 640KB, EGA support)"},
    {0xFE, 0x43, 0x07, "12/31/99", "Olivetti M240"},
    {0xFE, 0xA6, 0x07, "12/31/99", "Quadram Quad386"},
    {0xFE, 0x99, 0x07, "08/16/82", "PC XT"},
    {0xFE, 0x99, 0x07, "11/08/82", "PC XT and portable"},
    {0xFD, 0x99, 0x07, "06/01/83", "PCjr"},
    {0xFB, 0x00, 0x01, "01/10/86", "PC XT-089"},
    {0xFB, 0x00, 0x01, "05/13/94", "HP 200LX"},
    {0xFB, 0x00, 0x02, "05/09/86", "PC XT"},
    {0xFB, 0x00, 0x04, "08/19/93", "HP 100LX"},
    {0xFB, 0x4C, 0x07, "12/31/99", "Olivetti M200"},
    {0xFA, 0x00, 0x00, "09/02/86", "PS/2 Model 30"},
    {0xFA, 0x00, 0x01, "12/12/86", "PS/2 Model 30"},
    {0xFA, 0x00, 0x02, "02/05/87", "PS/2 Model 30"},
    {0xFA, 0x01, 0x00, "06/26/87", "PS/2 Model 25/25L"},
    {0xFA, 0x30, 0x00, "12/31/99", "IBM Restaurant Terminal"},
    {0xFA, 0x4E, 0x07, "12/31/99", "Olivetti M111"},
    {0xFA, 0xFE, 0x00, "12/31/99", "IBM PCradio 9075"},
    {0xF9, 0x00, 0x00, "09/13/85", "PC Convertible"},
    {0xF9, 0xFF, 0x00, "12/31/99", "PC Convertible"},
    {0xE4, 0x99, 0x07, "12/31/99", "Triumph Adler PC/XT"},
    {0xE1, 0x00, 0x00, "12/31/99", "PS/2 Model 55-5530 Laptop"},
    {0xD9, 0x99, 0x07, "12/31/99", "Peacock XT"},
    {0x9A, 0x99, 0x07, "12/31/99", "Compaq XT/Compaq Plus"},
    {0x30, 0x99, 0x07, "12/31/99", "Sperry PC"},
    {0x2D, 0x99, 0x07, "12/31/99", "Compaq PC/Compaq Deskpro"},
    {0xFC, 0x00, 0x00, "12/31/99", "PC3270/AT"},
    {0xFC, 0x00, 0x01, "06/10/85", "AT model 239"},
    {0xFC, 0x00, 0x02, "12/31/99", "7531/2 industrial AT"},
    {0xFC, 0x01, 0x00, "12/31/99", "Compaq DESKPRO, SystemPro, ProSignia"},
    {0xFC, 0x01, 0x20, "06/10/92", "AST"},
    {0xFC, 0x01, 0x30, "12/31/99", "Tandy 3000NL"},
    {0xFC, 0x02, 0x00, "12/31/99", "Compaq LTE Lite"},
    {0xFC, 0x04, 0x02, "12/31/99", "PS/2 Model 50"},
    {0xFC, 0x04, 0x04, "12/31/99", "PS/2 Model 50Z"},
    {0xFC, 0x04, 0x00, "02/13/87", "PS/2 Model 50"},
    {0xFC, 0x04, 0x01, "05/09/87", "PS/2 Model 50"},
    {0xFC, 0x04, 0x03, "04/18/88", "PS/2 Model 50Z"},
    {0xFC, 0x05, 0x00, "02/13/87", "PS/2 Model 60"},
    {0xFC, 0x06, 0x00, "12/31/99", "IBM 7552-140 'Gearbox'"},
    {0xFC, 0x06, 0x01, "12/31/99", "IBM 7552-540 'Gearbox'"},
    {0xFC, 0x08, 0x00, "12/31/99", "PS/2 Model 25"},
    {0xFC, 0x09, 0x00, "12/31/99", "PS/2 Model 25"},
    {0xFC, 0x09, 0x02, "06/28/89", "PS/2 Model 30"},
    {0xFC, 0x0B, 0x00, "12/01/89", "PS/1"},
    {0xFC, 0x0B, 0x00, "02/16/90", "PS/1 Model 2011"},
    {0xFC, 0x20, 0x00, "02/18/93", "Compaq ProLinea"},
    {0xFC, 0x30, 0x07, "12/31/99", "Epson"},
    {0xFC, 0x31, 0x07, "12/31/99", "Epson"},
    {0xFC, 0x33, 0x07, "12/31/99", "Epson"},
    {0xFC, 0x42, 0x07, "12/31/99", "Olivetti M280"},
    {0xFC, 0x45, 0x07, "12/31/99", "Olivetti M380"},
    {0xFC, 0x48, 0x07, "12/31/99", "Olivetti M290"},
    {0xFC, 0x4F, 0x07, "12/31/99", "Olivetti M250"},
    {0xFC, 0x50, 0x07, "12/31/99", "Olivetti M380"},
    {0xFC, 0x51, 0x07, "12/31/99", "Olivetti PCS286"},
    {0xFC, 0x52, 0x07, "12/31/99", "Olivetti M300"},
    {0xFC, 0x81, 0x00, "01/15/88", "Phoenix 386"},
    {0xFC, 0x81, 0x01, "12/31/99", "'OEM machine'"},
    {0xFC, 0x82, 0x01, "12/31/99", "OEM machine"},
    {0xFC, 0x94, 0x00, "12/31/99", "Zenith 386"},
    {0xF8, 0x00, 0x00, "03/30/87", "PS/2 Model 80"},
    {0xF8, 0x00, 0x00, "12/31/99", "PS/2 Model 75"},
    {0xF8, 0x01, 0x00, "10/07/87", "PS/2 Model 80"},
    {0xF8, 0x02, 0x00, "12/31/99", "PS/2 Model 55-5571"},
    {0xF8, 0x04, 0x00, "01/29/88", "PS/2 Model 70"},
    {0xF8, 0x04, 0x02, "04/11/88", "PS/2 Model 70"},
    {0xF8, 0x04, 0x03, "03/17/89", "PS/2 Model 70"},
    {0xF8, 0x05, 0x00, "12/31/99", "IBM PC 7568"},
    {0xF8, 0x06, 0x00, "12/31/99", "PS/2 Model 55-5571"},
    {0xF8, 0x07, 0x00, "12/31/99", "IBM PC 7561/2"},
    {0xF8, 0x07, 0x01, "12/31/99", "PS/2 Model 55-5551"},
    {0xF8, 0x07, 0x02, "12/31/99", "IBM PC 7561/2"},
    {0xF8, 0x07, 0x03, "12/31/99", "PS/2 Model 55-5551"},
    {0xF8, 0x09, 0x00, "01/29/88", "PS/2 Model 70"},
    {0xF8, 0x09, 0x02, "04/11/88", "PS/2 Model 70"},
    {0xF8, 0x09, 0x03, "03/17/89", "PS/2 Model 70"},
    {0xF8, 0x09, 0x04, "12/15/89", "PS/2 Model 70"},
    {0xF8, 0x0B, 0x00, "01/18/89", "PS/2 Model P70"},
    {0xF8, 0x0B, 0x02, "12/16/89", "PS/2 Model P70"},
    {0xF8, 0x0C, 0x00, "11/02/88", "PS/2 Model 55SX"},
    {0xF8, 0x0D, 0x00, "12/31/99", "PS/2 Model 70"},
    {0xF8, 0x0D, 0x07, "12/01/89", "PS/2 Model 70"},
    {0xF8, 0x0D, 0x01, "02/20/89", "PS/2 Model 70"},
    {0xF8, 0x0E, 0x00, "12/31/99", "PS/1 486SX"},
    {0xF8, 0x0F, 0x00, "12/31/99", "PS/1 486DX"},
    {0xF8, 0x10, 0x00, "12/31/99", "PS/2 Model 55-5551"},
    {0xF8, 0x11, 0x00, "10/01/90", "PS/2 Model 90 XP"},
    {0xF8, 0x12, 0x00, "12/31/99", "PS/2 Model 95 XP"},
    {0xF8, 0x13, 0x00, "10/01/90", "PS/2 Model 90 XP"},
    {0xF8, 0x14, 0x00, "10/01/90", "PS/2 Model 90-AK/95 XP"},
    {0xF8, 0x15, 0x00, "12/31/99", "PS/2 Model 90 XP"},
    {0xF8, 0x16, 0x00, "10/01/90", "PS/2 Model 90-AKD/95XP486"},
    {0xF8, 0x17, 0x00, "12/31/99", "PS/2 Model 90 XP"},
    {0xF8, 0x19, 0x05, "12/31/99", "PS/2 Model 35/35LS or 40 (20 MHz 386SX)"},
    {0xF8, 0x19, 0x06, "04/04/91", "PS/2 Model 35 SX/40 SX"},
    {0xF8, 0x1A, 0x00, "12/31/99", "PS/2 Model 95 XP"},
    {0xF8, 0x1B, 0x00, "09/29/89", "PS/2 Model 70 486"},
    {0xF8, 0x1B, 0x00, "10/02/89", "PS/2 Model 70-486"},
    {0xF8, 0x1C, 0x00, "02/08/90", "PS/2 Model 65-121/65 SX"},
    {0xF8, 0x1E, 0x00, "02/08/90", "PS/2 Model 55LS"},
    {0xF8, 0x23, 0x00, "12/31/99", "PS/2 Model L40 SX"},
    {0xF8, 0x23, 0x01, "12/31/99", "PS/2 Model L40 SX"},
    {0xF8, 0x23, 0x02, "02/27/91", "PS/2 Model L40 SX"},
    {0xF8, 0x25, 0x00, "12/31/99", "PS/2 Model 57 SLC"},
    {0xF8, 0x25, 0x06, "12/31/99", "PS/2 Model M57"},
    {0xF8, 0x26, 0x00, "12/31/99", "PS/2 Model 57 SX"},
    {0xF8, 0x26, 0x01, "12/31/99", "PS/2 Model 57"},
    {0xF8, 0x26, 0x02, "07/03/91", "PS/2 Model 57 SX"},
    {0xF8, 0x28, 0x00, "12/31/99", "PS/2 Model 95 XP"},
    {0xF8, 0x29, 0x00, "12/31/99", "PS/2 Model 90 XP"},
    {0xF8, 0x2A, 0x00, "12/31/99", "PS/2 Model 95 XP"},
    {0xF8, 0x2B, 0x00, "12/31/99", "PS/2 Model 90 / 90XP486"},
    {0xF8, 0x2C, 0x00, "12/31/99", "PS/2 Model 95 XP"},
    {0xF8, 0x2C, 0x01, "12/31/99", "PS/2 Model 95"},
    {0xF8, 0x2D, 0x00, "12/31/99", "PS/2 Model 90 XP"},
    {0xF8, 0x2E, 0x00, "12/31/99", "PS/2 Model 95 XP or\tPS/2 Model 95 XP486"},
    {0xF8, 0x2E, 0x01, "12/31/99", "PS/2 Model 95"},
    {0xF8, 0x2F, 0x00, "12/31/99", "PS/2 Model 90 XP"},
    {0xF8, 0x30, 0x00, "12/31/99", "PS/1 Model 2121"},
    {0xF8, 0x33, 0x00, "12/31/99", "PS/2 Model 30-386"},
    {0xF8, 0x34, 0x00, "12/31/99", "PS/2 Model 25-386"},
    {0xF8, 0x36, 0x00, "12/31/99", "PS/2 Model 95 XP"},
    {0xF8, 0x37, 0x00, "12/31/99", "PS/2 Model 90 XP"},
    {0xF8, 0x38, 0x00, "12/31/99", "PS/2 Model 57"},
    {0xF8, 0x39, 0x00, "12/31/99", "PS/2 Model 95 XP"},
    {0xF8, 0x3F, 0x00, "12/31/99", "PS/2 Model 90 XP"},
    {0xF8, 0x40, 0x00, "12/31/99", "PS/2 Model 95 XP"},
    {0xF8, 0x41, 0x00, "12/31/99", "PS/2 Model 77"},
    {0xF8, 0x45, 0x00, "12/31/99", "PS/2 Model 90 XP (Pentium)"},
    {0xF8, 0x46, 0x00, "12/31/99", "PS/2 Model 95 XP (Pentium)"},
    {0xF8, 0x47, 0x00, "12/31/99", "PS/2 Model 90/95 E (Pentium)"},
    {0xF8, 0x48, 0x00, "12/31/99", "PS/2 Model 85"},
    {0xF8, 0x49, 0x00, "12/31/99", "PS/ValuePoint 325T"},
    {0xF8, 0x4A, 0x00, "12/31/99", "PS/ValuePoint 425SX"},
    {0xF8, 0x4B, 0x00, "12/31/99", "PS/ValuePoint 433DX"},
    {0xF8, 0x4E, 0x00, "12/31/99", "PS/2 Model 295"},
    {0xF8, 0x50, 0x00, "12/31/99", "PS/2 Model P70 (8573)"},
    {0xF8, 0x50, 0x01, "12/16/89", "PS/2 Model P70 (8570-031)"},
    {0xF8, 0x52, 0x00, "12/31/99", "PS/2 Model P75"},
    {0xF8, 0x56, 0x00, "12/31/99", "PS/2 Model CL57 SX"},
    {0xF8, 0x57, 0x00, "12/31/99", "PS/2 Model 90 XP"},
    {0xF8, 0x58, 0x00, "12/31/99", "PS/2 Model 95 XP"},
    {0xF8, 0x59, 0x00, "12/31/99", "PS/2 Model 90 XP"},
    {0xF8, 0x5A, 0x00, "12/31/99", "PS/2 Model 95 XP"},
    {0xF8, 0x5B, 0x00, "12/31/99", "PS/2 Model 90 XP"},
    {0xF8, 0x5C, 0x00, "12/31/99", "PS/2 Model 95 XP"},
    {0xF8, 0x5D, 0x00, "12/31/99", "PS/2 Model N51 SLC"},
    {0xF8, 0x5E, 0x00, "12/31/99", "IBM ThinkPad 700"},
    {0xF8, 0x61, 0x07, "12/31/99", "Olivetti P500"},
    {0xF8, 0x62, 0x07, "12/31/99", "Olivetti P800"},
    {0xF8, 0x80, 0x00, "12/31/99", "PS/2 Model 80"},
    {0xF8, 0x80, 0x01, "11/21/89", "PS/2 Model 80-A21 (25 Mhz 386)"},
    {0xF8, 0x81, 0x00, "12/31/99", "PS/2 Model 55-5502"},
    {0xF8, 0x87, 0x00, "12/31/99", "PS/2 Model N33SX"},
    {0xF8, 0x88, 0x00, "12/31/99", "PS/2 Model 55-5530T"},
    {0xF8, 0x97, 0x00, "12/31/99", "PS/2 Model 55 Note N23SX"},
    {0xF8, 0x99, 0x00, "12/31/99", "PS/2 Model N51 SX"},
    {0xF8, 0xF2, 0x30, "12/31/99", "Reply Model 32"},
    {0xF8, 0xF6, 0x30, "12/31/99", "Memorex Telex"},
    {0xF8, 0xFD, 0x00, "12/31/99", "IBM Processor Complex (with VPD)"},
};
INSTANTIATE_TEST_SUITE_P(EveryRow, ModelTableCase,
                         testing::ValuesIn(kEveryRow));

TEST(ModelTable, AtPreCheckWritesTwoNamesTheSecondOneRowLower) {
  sim::Snapshot s = MachineSection({0xFC, 0x00, 0x00, "01/10/84"});
  EXPECT_EQ(MachineValue(s), "AT models 068,099");
  // Line feed only: the second name starts where the first ended
  // (column 34 + 18).
  EXPECT_EQ(Text(s, 8, 1), std::string(51, ' ') + "PC3270/AT");
  EXPECT_EQ(row, 8);
}

TEST(ModelTable, SecondNameIsOverwrittenByTheMouseLineOnTheSameRow) {
  sim::RunResult r = testing_support::RunKorvane(
      "C", Profile({0xFC, 0x00, 0x00, "01/10/84"}) +
               "[mouse]\ndriver = \"mouse-systems\"\nversion = \"6.01\"\n");
  EXPECT_EQ(r.screen.raw(8, 16, 45),
            " Mousedriver....: Mouse Systems V6.01 3270/AT");
}

TEST(ModelTable, TabInANameShowsAsItsGlyph) {
  sim::Snapshot s = MachineSection({0xF8, 0x2E, 0x00, "01/01/90"});
  EXPECT_EQ(MachineValue(s), "PS/2 Model 95 XP or\tPS/2 Model 95 XP486");
  EXPECT_EQ(s.at(34 + 19, 7).ch, 0x09);
  EXPECT_EQ(s.at(34 + 19, 7).attr, 0x1D);
}

TEST(ModelTable, NamesAreLightMagentaOnBlueAndEndInABlank) {
  sim::Snapshot s = MachineSection({0xFD, 0x00, 0x00, "06/01/83"});
  for (int x = 34; x < 34 + 5; ++x)
    EXPECT_EQ(s.at(x, 7).attr, 0x1D) << x;
  EXPECT_EQ(s.raw(7, 34, 5), "PCjr ");
}

} // namespace
