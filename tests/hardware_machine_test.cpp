// The machine section of the Hardware page: dates, the configuration
// table's bus, SCSI and Phoenix parts, the service failing, vendor marks,
// and the machine profiles.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "platform/sim/harness/screen.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::RunKorvane;

// The Hardware page as the program draws it after start-up.
sim::Snapshot Page(const std::string &toml,
                   const std::string &base = "default") {
  sim::RunResult r = RunKorvane("C", toml, {}, base);
  return r.screen;
}

// Raw text of row y from column x to column 79, trailing blanks removed.
std::string Text(const sim::Snapshot &s, int y, int x) {
  return testing_support::RowText(s, y, x);
}

TEST(MachineSection, RomAndBiosLinesShowTheSameDate) {
  sim::Snapshot s = Page("[bios]\ndate = \"11/08/82\"\n");
  EXPECT_EQ(Text(s, 3, 16), " ROM............: Date: 11/08/82");
  EXPECT_EQ(Text(s, 4, 16), " BIOS...........: Date: 11/08/82");
  EXPECT_EQ(s.at(16, 3).attr, 0x17); // label light grey on blue
  EXPECT_EQ(s.at(40, 3).attr, 0x1D); // value light magenta on blue
  EXPECT_EQ(s.at(40, 4).attr, 0x1D);
}

struct FeatureCase {
  int feat1, feat3;
  const char *bus, *scsi;
};

// Names the case in test output.
[[maybe_unused]] void PrintTo(const FeatureCase &c, std::ostream *out) {
  std::ostream &os = *out;
  os << "feature bytes " << c.feat1 << "/" << c.feat3;
}

class BusAndScsi : public testing::TestWithParam<FeatureCase> {};

TEST_P(BusAndScsi, FollowTheFeatureBytes) {
  const FeatureCase &c = GetParam();
  char toml[128];
  snprintf(toml, sizeof toml, "[sysconf]\nfeatures = [0x%02X, 0, 0x%02X]\n",
           c.feat1, c.feat3);
  sim::Snapshot s = Page(toml);
  EXPECT_EQ(Text(s, 5, 16), std::string(" Bus............: ") + c.bus);
  EXPECT_EQ(Text(s, 6, 16), std::string(" SCSI support...: ") + c.scsi);
}

INSTANTIATE_TEST_SUITE_P(Cases, BusAndScsi,
                         testing::Values(FeatureCase{0x03, 0x08, "MCA and ISA",
                                                     "Yes"},
                                         FeatureCase{0x02, 0x07, "MCA", "No"},
                                         FeatureCase{0x00, 0x00, "ISA", "No"},
                                         FeatureCase{0x04, 0xF7, "ISA", "No"}));

TEST(MachineSection, PhoenixSignatureAppendsTheVersionToTheBiosLine) {
  sim::Snapshot s = Page("[sysconf]\ntail = [0, 0, 0x04, 0x01, 0x50, 0x54, "
                         "0x4C, 0]\n");
  EXPECT_EQ(Text(s, 4, 16),
            " BIOS...........: Date: 02/10/98, Phoenix BIOS V1.04");
  EXPECT_EQ(s.at(48, 4).attr, 0x1D);
}

TEST(MachineSection, OtherSignaturesAppendNothing) {
  for (const char *sig : {"PTX", "ptl", "PT\\u0000"}) {
    sim::Snapshot s =
        Page(std::string("[sysconf]\ntail = [0, 0, 4, 1]\n[[memory]]\n"
                         "at = \"F000:E703\"\ntext = \"") +
             sig + "\"\n");
    EXPECT_EQ(Text(s, 4, 16), " BIOS...........: Date: 02/10/98") << sig;
  }
}

// The configuration service failing: carry set, or AH not zero.
struct FailCase {
  const char *name, *toml;
};

// Names the case in test output.
[[maybe_unused]] void PrintTo(const FailCase &c, std::ostream *out) {
  std::ostream &os = *out;
  os << c.name;
}

class ServiceFails : public testing::TestWithParam<FailCase> {};

TEST_P(ServiceFails, MachineLineSaysSoAfterTheVendorText) {
  // ES:BX still points at a table claiming MCA, SCSI and Phoenix: a failed
  // call's registers are no table, so none of it shows.
  sim::Snapshot s = Page(std::string(GetParam().toml) +
                         "[sysconf]\nfeatures = [0x03, 0, 0x08]\n"
                         "tail = [0, 0, 4, 1, 0x50, 0x54, 0x4C, 0]\n"
                         "[[memory]]\nat = \"F000:FFEA\"\ntext = \"COMPAQ\"\n");
  EXPECT_EQ(Text(s, 4, 16), " BIOS...........: Date: 02/10/98");
  EXPECT_EQ(Text(s, 5, 16), " Bus............: ISA");
  EXPECT_EQ(Text(s, 6, 16), " SCSI support...: No");
  EXPECT_EQ(Text(s, 7, 16),
            " Machine........: CompaqError: Function not supported");
  // The mouse section starts on the next row.
  EXPECT_EQ(Text(s, 8, 16).substr(0, 18), " Mousedriver....: ");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceFails,
    testing::Values(
        FailCase{"CarryAndAh",
                 "[[answer]]\nint = 0x15\nah = 0xC0\nout = { ah = 0x86, "
                 "carry = true, es = 0xF000, bx = 0xE6F5 }\n"},
        FailCase{"AhOnly", "[[answer]]\nint = 0x15\nah = 0xC0\nout = { ah = "
                           "0x80, carry = false, es = 0xF000, bx = 0xE6F5 }\n"},
        FailCase{"CarryOnly", "[[answer]]\nint = 0x15\nah = 0xC0\nout = { ah "
                              "= 0x00, carry = true, es = 0xF000, bx = "
                              "0xE6F5 }\n"}),
    [](const testing::TestParamInfo<FailCase> &i) { return i.param.name; });

TEST(MachineSection, BiosWithoutTheServiceSaysFunctionNotSupported) {
  sim::Snapshot s = Page("[sysconf]\nsupported = false\n");
  EXPECT_EQ(Text(s, 7, 16), " Machine........: Error: Function not supported");
  EXPECT_EQ(s.at(34, 7).attr, 0x1D);
}

// Vendor marks, on a machine whose identification names nothing (FCh with
// an unlisted submodel), so the Machine line holds only the vendor texts.
struct MarkCase {
  const char *name;
  const char *toml; // [[memory]] rows and the like
  const char *shown;
};

// Names the case in test output.
[[maybe_unused]] void PrintTo(const MarkCase &c, std::ostream *out) {
  std::ostream &os = *out;
  os << c.name;
}

class VendorMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(VendorMarks, WriteTheirTextsInOrder) {
  sim::Snapshot s =
      Page(std::string("[sysconf]\nsubmodel = 0x22\n") + GetParam().toml);
  EXPECT_EQ(s.raw(7, 16, 18), " Machine........: ");
  EXPECT_EQ(Text(s, 7, 34), GetParam().shown);
}

#define MEM(at, kind, value)                                                   \
  "[[memory]]\nat = \"" at "\"\n" kind " = " value "\n"
#define DELL(model)                                                            \
  MEM("F000:E076", "text", "\"DELL\"") MEM("F000:E845", "bytes", "[" model "]")

INSTANTIATE_TEST_SUITE_P(
    Cases, VendorMarks,
    testing::Values(
        MarkCase{"None", "", ""},
        MarkCase{"Dell310A", DELL("0x09"), "Dell 310A"},
        MarkCase{"Dell200", DELL("0x02"), "Dell 200"},
        MarkCase{"Dell425E", DELL("0x11"), "Dell 425E"},
        MarkCase{"DellGap04", DELL("0x04"), "Unknown Dell model"},
        MarkCase{"DellBelow", DELL("0x01"), "Unknown Dell model"},
        MarkCase{"DellAbove", DELL("0x12"), "Unknown Dell model"},
        MarkCase{"DellTop", DELL("0xFF"), "Unknown Dell model"},
        MarkCase{"DellWrongCase",
                 MEM("F000:E076", "text", "\"Dell\"")
                     MEM("F000:E845", "bytes", "[0x09]"),
                 ""},
        MarkCase{"DellPartial", MEM("F000:E076", "text", "\"DELX\""), ""},
        MarkCase{"HP", MEM("F000:00F8", "text", "\"HP\""), "Hewlett Packard"},
        MarkCase{"HPWrongCase", MEM("F000:00F8", "text", "\"hP\""), ""},
        MarkCase{"Compaq", MEM("F000:FFEA", "text", "\"COMPAQ\""), "Compaq"},
        MarkCase{"CompaqPartial", MEM("F000:FFEA", "text", "\"COMPAX\""), ""},
        MarkCase{"CompaqWrongCase", MEM("F000:FFEA", "text", "\"Compaq\""), ""},
        MarkCase{"Tandy",
                 MEM("F000:C000", "bytes", "[0x21]") "[bios]\nmodel = 0xFF\n",
                 "Tandy"},
        MarkCase{"TandyWithoutModelByte",
                 MEM("F000:C000", "bytes", "[0x21]") "[bios]\nmodel = 0xFE\n",
                 ""},
        MarkCase{"TandyModelByteOnly", "[bios]\nmodel = 0xFF\n", ""},
        MarkCase{"AST", MEM("F000:E710", "text", "\"COPYRIGHT AST RESEARCH\""),
                 "AST"},
        MarkCase{"ASTPartial",
                 MEM("F000:E710", "text", "\"COPYRIGHT AST RESEARC\""), ""},
        MarkCase{"Toshiba", MEM("F000:E010", "text", "\"TOSHIBA \""),
                 "Toshiba"},
        MarkCase{"ToshibaNoBlank", MEM("F000:E010", "text", "\"TOSHIBAX\""),
                 ""},
        MarkCase{"ToshibaWrongCase", MEM("F000:E010", "text", "\"Toshiba \""),
                 ""},
        MarkCase{"HPAndCompaq",
                 MEM("F000:FFEA", "text", "\"COMPAQ\"")
                     MEM("F000:00F8", "text", "\"HP\""),
                 "Hewlett PackardCompaq"},
        MarkCase{"AllSix",
                 MEM("F000:E010", "text", "\"TOSHIBA \"")
                     MEM("F000:E710", "text", "\"COPYRIGHT AST RESEARCH\"")
                         MEM("F000:C000", "bytes", "[0x21]")
                             MEM("F000:FFEA", "text", "\"COMPAQ\"")
                                 MEM("F000:00F8", "text", "\"HP\"")
                                     DELL("0x0D") "[bios]\nmodel = 0xFF\n",
                 "Dell 316SXHewlett PackardCompaqTandyASTToshiba"}),
    [](const testing::TestParamInfo<MarkCase> &i) { return i.param.name; });

TEST(MachineSection, VendorTextRunsIntoTheModelName) {
  sim::Snapshot s =
      Page("[sysconf]\nmodel = 0xFC\nsubmodel = 0x01\nrevision = 0x00\n" MEM(
          "F000:FFEA", "text", "\"COMPAQ\""));
  EXPECT_EQ(Text(s, 7, 16),
            " Machine........: CompaqCompaq DESKPRO, SystemPro, ProSignia");
}

// The machine profiles, as a user runs them.
struct ProfileCase {
  const char *profile;
  const char *bios, *bus, *machine, *mouse;
};

// Names the case in test output.
[[maybe_unused]] void PrintTo(const ProfileCase &c, std::ostream *out) {
  std::ostream &os = *out;
  os << c.profile;
}

class MachineProfiles : public testing::TestWithParam<ProfileCase> {};

TEST_P(MachineProfiles, ShowTheirMachine) {
  const ProfileCase &c = GetParam();
  sim::Snapshot s = Page("", c.profile);
  EXPECT_EQ(Text(s, 4, 40), c.bios);
  EXPECT_EQ(Text(s, 5, 34), c.bus);
  EXPECT_EQ(Text(s, 7, 34), c.machine);
  EXPECT_EQ(Text(s, 8, 34), c.mouse);
}

INSTANTIATE_TEST_SUITE_P(
    Builtin, MachineProfiles,
    testing::Values(
        ProfileCase{"default", "02/10/98", "ISA",
                    "Compaq DESKPRO, SystemPro, ProSignia",
                    "Microsoft V8.20, IRQ12"},
        ProfileCase{"ibm-pc-1981", "04/24/81", "ISA",
                    "Error: Function not supported",
                    "Mouse or mousedriver not installed"},
        ProfileCase{"ibm-pc-xt", "11/08/82", "ISA",
                    "Error: Function not supported", "Mouse Systems V6.01"},
        ProfileCase{"ibm-pcjr", "06/01/83", "ISA",
                    "Error: Function not supported",
                    "Mouse or mousedriver not installed"},
        ProfileCase{"ibm-pc-at", "06/10/85", "ISA", "AT model 239",
                    "Microsoft V6.26"},
        ProfileCase{"ibm-ps2-80", "03/30/87", "MCA", "PS/2 Model 80",
                    "Microsoft V7.04, IRQ12"},
        ProfileCase{"compaq-deskpro-386", "01/19/89", "ISA",
                    "CompaqCompaq DESKPRO, SystemPro, ProSignia",
                    "Logitech V6.10, Ballistics: High, Hand: Right"},
        ProfileCase{"tandy-1000sl", "05/11/88", "ISA", "TandyTandy 1000SL",
                    "Logitech V3.43, Hand: Left"},
        ProfileCase{"dell-310", "04/11/88", "ISA", "Dell 310",
                    "Microsoft V8.20, IRQ04"},
        ProfileCase{"toshiba-t1000", "07/23/87", "ISA", "Toshiba",
                    "Microsoft V9.01, IRQ04"},
        ProfileCase{"phoenix-486", "07/21/93, Phoenix BIOS V1.04", "ISA",
                    "'OEM machine'", "Microsoft V8.20, IRQ05"}),
    [](const testing::TestParamInfo<ProfileCase> &i) {
      std::string n = i.param.profile;
      for (char &ch : n)
        if (ch == '-')
          ch = '_';
      return n;
    });

} // namespace
