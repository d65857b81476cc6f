// Network page: each installation check present and absent, the closing
// line, every check answering, NetWare's version pointer at the end of a
// segment, and the network machine profiles.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pages/network/network.h"
#include "platform/sim/harness/screen.h"
#include "tests/support/sim_run.h"

namespace {

sim::Snapshot Draw(const std::string &toml,
                   const std::string &base = "default") {
  auto m = testing_support::MakeMachine(toml, base);
  KorvaneNWork::GetNetworkInfo();
  return sim::snapshot(*m);
}

// Panel row y from column 16, trailing blanks removed.
std::string Text(const sim::Snapshot &s, int y) {
  return testing_support::RowText(s, y);
}

using testing_support::Answer;

const char kNone[] = " Not known network detected.";

struct CheckCase {
  const char *name;
  std::string toml;
  const char *row3; // the page's first row
};

[[maybe_unused]] void PrintTo(const CheckCase &c, std::ostream *out) {
  *out << c.name;
}

class Checks : public testing::TestWithParam<CheckCase> {};

TEST_P(Checks, FirstRow) {
  sim::Snapshot s = Draw(GetParam().toml);
  EXPECT_EQ(Text(s, 3), GetParam().row3) << s.text();
  if (std::string(GetParam().row3) == kNone) {
    EXPECT_EQ(Text(s, 4), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Checks,
    testing::Values(
        CheckCase{"nothing", "", kNone},
        CheckCase{"10Net server and messenger",
                  Answer("0x2F", "ax = 0xB800\ncx = 0xF041",
                         "al = 0xFF, bx = 0x0044"),
                  " 10Net..............: ServerMessenger"},
        CheckCase{"10Net in print order",
                  Answer("0x2F", "ax = 0xB800", "al = 1, bx = 0x00DE"),
                  " 10Net..............: "
                  "ServerMessengerReceiverRedirectorLanpup"},
        CheckCase{"10Net without a known component",
                  Answer("0x2F", "ax = 0xB800", "al = 0xFF, bx = 0x0001"),
                  " 10Net..............:"},
        CheckCase{"10Net with AL = 0",
                  Answer("0x2F", "ax = 0xB800", "al = 0, bx = 0x0044"), kNone},
        CheckCase{"10Net with no components",
                  Answer("0x2F", "ax = 0xB800", "al = 0xFF, bx = 0"), kNone},
        CheckCase{"Connection Manager",
                  Answer("0x14", "ah = 0x6F\nbx = 0xFFFF", "bx = 0x0000"),
                  " Connection Manager.: Installed"},
        CheckCase{"Connection Manager leaving BX",
                  Answer("0x14", "ah = 0x6F", "ax = 0"), kNone},
        CheckCase{"DOS-Net", Answer("0x2A", "ax = 0x4147", "dx = 0x4147"),
                  " DOS-Net............: Installed"},
        CheckCase{"DOS-Net with another DX",
                  Answer("0x2A", "ax = 0x4147", "dx = 0x4741"), kNone},
        CheckCase{"EasyNet", Answer("0x2F", "ax = 0x8000", "al = 0xFF"),
                  " EasyNet............: Installed"},
        CheckCase{
            "network interrupt", Answer("0x2A", "ah = 0x00", "ah = 0x01"),
            " Network............: PC LAN Program/LAN Manager/LANtastic/"},
        CheckCase{"network interrupt with AH = 0",
                  Answer("0x2A", "ah = 0x00", "al = 0x55"), kNone},
        CheckCase{"NetWare 3.12", "[ipx]\nversion = \"3.12\"\n",
                  " Novell Netware.....: V3.12"},
        CheckCase{"NetWare version pointer at the end of a segment",
                  "[ipx]\nversion = \"4.10\"\nat = \"2000:FFFF\"\n",
                  " Novell Netware.....: V4.10"},
        CheckCase{"NetWare major 0", "[ipx]\nversion = \"0.12\"\n", kNone},
        // An older IPX leaves BX as it went in: what lies at ES:0000h is
        // no version, whatever it holds.
        CheckCase{"older IPX", "[ipx]\ninstalled = true\n", kNone},
        CheckCase{"older IPX with code at ES:0000h",
                  "[ipx]\ninstalled = true\n[[memory]]\nat = \"0D80:0000\"\n"
                  "bytes = [0x03, 0x0C]\n",
                  kNone},
        CheckCase{"NetWare version at offset 0000h",
                  "[ipx]\nversion = \"3.12\"\nat = \"0D80:0000\"\n",
                  " Novell Netware.....: V3.12"}));

TEST(NetworkPage, ClosingLineIsLightMagentaWithoutLabel) {
  sim::Snapshot s = Draw("");
  EXPECT_EQ(s.at(17, 3).attr, 0x1D);
}

TEST(NetworkPage, EveryCheckAnsweringInOrder) {
  sim::Snapshot s = Draw(
      Answer("0x2F", "ax = 0xB800", "al = 0xFF, bx = 0x0048") +
      Answer("0x14", "ah = 0x6F", "bx = 0x0001") +
      Answer("0x2A", "ax = 0x4147", "dx = 0x4147") +
      Answer("0x2F", "ax = 0x8000", "al = 0xFF") +
      Answer("0x2A", "ah = 0x00", "ah = 0xFF") + "[ipx]\nversion = \"3.12\"\n");
  const std::vector<std::string> rows = {
      " 10Net..............: ServerRedirector",
      " Connection Manager.: Installed", " DOS-Net............: Installed",
      " EasyNet............: Installed",
      " Network............: PC LAN Program/LAN Manager/LANtastic/",
      // The network line's text goes on at the value column rather than
      // wrapping onto the menu.
      "                      NetWare/10NET installed",
      " Novell Netware.....: V3.12", ""};
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(Text(s, int(3 + i)), rows[i]) << "row " << 3 + i;
  EXPECT_EQ(s.at(16, 3).attr, 0x17);
  EXPECT_EQ(s.at(38, 3).attr, 0x1D);
  // Nothing wrapped onto the menu.
  EXPECT_EQ(s.raw(8, 1, 15),
            sim::snapshot(*testing_support::MakeMachine("")).raw(8, 1, 15));
}

TEST(NetworkPage, Profiles) {
  struct {
    const char *profile;
    std::vector<std::string> rows;
  } cases[] = {
      {"netware-312", {" Novell Netware.....: V3.12"}},
      {"lantastic",
       {" 10Net..............: Redirector",
        " Network............: PC LAN Program/LAN Manager/LANtastic/"}},
      {"10net-server",
       {" 10Net..............: ServerMessengerReceiverRedirector",
        " Network............: PC LAN Program/LAN Manager/LANtastic/"}},
  };
  for (const auto &c : cases) {
    sim::Snapshot s = Draw("", c.profile);
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(Text(s, int(3 + i)), c.rows[i]) << c.profile;
  }
}

} // namespace
