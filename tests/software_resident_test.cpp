// Software page: the resident-software detectors, the verify and break
// flags, and the continuation panel of a page longer than the panel.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pages/common/panel.h"
#include "pages/software/software.h"

#include "tests/support/sim_run.h"

namespace {

const char kToPage[] = "C,wait:1500,Down";

sim::RunResult RunToPage(const std::string &extra, const std::string &keys,
                         const std::string &base = "msdos622") {
  return testing_support::RunKorvane(keys, extra, {}, base);
}

sim::Snapshot SoftwarePage(const std::string &extra) {
  return RunToPage(extra, kToPage).screen;
}

// Panel row y, columns 16-79, trailing blanks removed.
std::string Panel(const sim::Snapshot &s, int y) {
  return testing_support::RowText(s, y);
}

using testing_support::Answer;

const char kVerifyOff[] = " Verify flag.......: OFF";
const char kBreakOff[] = " Break flag........: OFF";

struct Detector {
  const char *name;
  std::string toml;
  const char *line; // row 5 (below the OS and OEM lines); kVerifyOff: none
};

const Detector kDetectors[] = {
    {"DESQview answering 00h",
     Answer("0x21", "ax = 0x2B00\ncx = 0x4445\ndx = 0x5351", "al = 0x00") +
         Answer("0x21", "ax = 0x2B01\ncx = 0x4445\ndx = 0x5351", "bx = 0x023C"),
     " DESQview..........: Version: 2.60"},
    {"DESQview answering 01h",
     Answer("0x21", "ax = 0x2B00\ncx = 0x4445\ndx = 0x5351", "al = 0x01") +
         Answer("0x21", "ax = 0x2B01\ncx = 0x4445\ndx = 0x5351", "bx = 0x0200"),
     " DESQview..........: Version: 2.00"},
    {"pcANYWHERE III FFFCh", "[resident]\npcanywhere3 = 0xFFFC\n",
     " pcANYWHERE III....: In Automatic mode"},
    {"pcANYWHERE III FFFDh", "[resident]\npcanywhere3 = 0xFFFD\n",
     " pcANYWHERE III....: In Memory Resident mode"},
    {"pcANYWHERE III FFFEh", "[resident]\npcanywhere3 = 0xFFFE\n",
     " pcANYWHERE III....: Resident but not active"},
    {"pcANYWHERE III FFFFh", "[resident]\npcanywhere3 = 0xFFFF\n",
     " pcANYWHERE III....: Resident and active"},
    {"pcANYWHERE III FFFBh", "[resident]\npcanywhere3 = 0xFFFB\n", kVerifyOff},
    {"pcANYWHERE III 0000h", "[resident]\npcanywhere3 = 0x0000\n", kVerifyOff},
    {"pcANYWHERE IV 4F4Bh",
     Answer("0x21", "ax = 0x2B44\nbx = 0x4D41\ncx = 0x7063\ndx = 0x4157",
            "ax = 0x4F4B"),
     " pcANYWHERE IV/LAN.: Large host resident"},
    {"pcANYWHERE IV 6F6Bh",
     Answer("0x21", "ax = 0x2B44\nbx = 0x4D41\ncx = 0x7063\ndx = 0x4157",
            "ax = 0x6F6B"),
     " pcANYWHERE IV/LAN.: Small host resident"},
    {"pcANYWHERE IV 4F6Bh",
     Answer("0x21", "ax = 0x2B44\nbx = 0x4D41\ncx = 0x7063\ndx = 0x4157",
            "ax = 0x4F6B"),
     kVerifyOff},
    {"DOSKey", Answer("0x2F", "ax = 0x4800", "al = 0xFF"),
     " DOSKey............: Installed"},
    {"DOSKey answering 01h", Answer("0x2F", "ax = 0x4800", "al = 0x01"),
     " DOSKey............: Installed"},
    {"SmartDrive 5.00", "[resident]\nsmartdrv = \"5.00\"\n",
     " SmartDrive........: Version: 5.00"},
    {"SmartDrive 4.20", "[resident]\nsmartdrv = \"4.20\"\n",
     " SmartDrive........: Version: 4.20"},
    {"SmartDrive, BP from a scripted answer",
     Answer("0x2F", "ax = 0x4A10\nbx = 0\ncx = 0xEBAB",
            "ax = 0xBABE, bp = 0x030A"),
     " SmartDrive........: Version: 3.10"},
    {"not SmartDrive (AX BABFh)",
     Answer("0x2F", "ax = 0x4A10", "ax = 0xBABF, bp = 0x0500"), kVerifyOff},
    {"DISPLAY.SYS",
     Answer("0x21", "ax = 0x6601", "al = 0xFF, bx = 850, dx = 437") +
         Answer("0x2F", "ax = 0xAD02", "bx = 852"),
     " DISPLAY.SYS.......: Active CP: 852, Default CP: 437"},
    {"DISPLAY.SYS not answering FFh",
     Answer("0x21", "ax = 0x6601", "al = 0x00, bx = 850, dx = 437"),
     kVerifyOff},
    {"KEYB, US layout",
     Answer("0x2F", "ax = 0xAD80", "al = 0xFF, bx = 0x0600") +
         Answer("0x2F", "ax = 0xAD83", "bl = 0x00"),
     " KEYB.COM..........: Version: 6.00, US kbd"},
    {"KEYB, non-US layout",
     Answer("0x2F", "ax = 0xAD80", "al = 0xFF, bx = 0x0616") +
         Answer("0x2F", "ax = 0xAD83", "bl = 0xFF"),
     " KEYB.COM..........: Version: 6.22, NonUS kbd"},
    {"KEYB, other layout state",
     Answer("0x2F", "ax = 0xAD80", "al = 0xFF, bx = 0x0600") +
         Answer("0x2F", "ax = 0xAD83", "bl = 0x01"),
     " KEYB.COM..........: Version: 6.00"},
    {"GRAFTABL", Answer("0x2F", "ax = 0xB000", "al = 0xFF"),
     " GRAFTABL.COM......: Installed"},
    {"APPEND",
     Answer("0x2F", "ax = 0xB700", "al = 0xFF") +
         Answer("0x2F", "ax = 0xB702", "ax = 0x1E05"),
     " APPEND............: Version: 5.30"},
    {"DoubleDOS visible", Answer("0x21", "ax = 0xE400", "al = 0x01"),
     " DoubleDOS.........: Running in visible DoubleDOS partition"},
    {"DoubleDOS invisible", Answer("0x21", "ax = 0xE400", "al = 0x02"),
     " DoubleDOS.........: Running in invisible DoubleDOS partition"},
    {"DoubleDOS 03h", Answer("0x21", "ax = 0xE400", "al = 0x03"),
     " DoubleDOS.........:"},
    {"DOS/4G",
     Answer("0x21", "ax = 0xFF00\ndx = 0x0078", "al = 0x01, es = 0x2A40"),
     " DOS/4G............: Installed, segment of kernel: 2A40h"},
    {"DOS/4G without a kernel segment",
     Answer("0x21", "ax = 0xFF00\ndx = 0x0078", "al = 0x01, es = 0"),
     kVerifyOff},
    {"PC-CACHE", "[resident]\npccache = \"8.00\"\npccache_segment = 0xD400\n",
     " PC-CACHE.SYS......: Version: 8.00, Segment: D400h"},
    {"PC-CACHE, scripted",
     Answer("0x25", "al = 0xFF\nsi = 0x4358",
            "si = 0x6378, cx = 0x0ABC, dx = 0x050A"),
     " PC-CACHE.SYS......: Version: 5.10, Segment: 0ABCh"},
    {"PRINT", Answer("0x2F", "ax = 0x0100", "al = 0xFF"),
     " PRINT.............: Installed"},
    {"ASSIGN", Answer("0x2F", "ax = 0x0600", "al = 0xFF"),
     " ASSIGN............: Installed"},
    {"DRIVER.SYS", Answer("0x2F", "ax = 0x0800", "al = 0xFF"),
     " DRIVER.SYS........: Installed"},
    {"SHARE", Answer("0x2F", "ax = 0x1000", "al = 0xFF"),
     " SHARE.............: Installed"},
    {"SHARE answering 01h", Answer("0x2F", "ax = 0x1000", "al = 0x01"),
     kVerifyOff},
    {"NLSFUNC", Answer("0x2F", "ax = 0x1400", "al = 0xFF"),
     " NLSFUNC.COM.......: Installed"},
    {"AVATAR.SYS",
     Answer("0x2F", "ax = 0x1A00\nbx = 0x4156\ncx = 0x4154\ndx = 0x4152",
            "al = 0xFF"),
     " AVATAR.SYS........: Installed"},
    {"EGA.SYS",
     Answer("0x2F", "ax = 0xBC00", "al = 0xFF") +
         Answer("0x2F", "ax = 0xBC06", "cx = 0x0100, dx = 0x0005"),
     " EGA.SYS...........: V1.00 r5"},
    {"EGA.SYS 2.10 r0",
     Answer("0x2F", "ax = 0xBC00", "al = 0xFF") +
         Answer("0x2F", "ax = 0xBC06", "cx = 0x020A, dx = 0x0000"),
     " EGA.SYS...........: V2.10 r0"},
    {"EGA.SYS version call alone",
     Answer("0x2F", "ax = 0xBC06", "cx = 0x0100, dx = 0x0005"), kVerifyOff},
};

TEST(SoftwareResident, EachDetectorPresentAndAbsent) {
  for (const Detector &d : kDetectors) {
    SCOPED_TRACE(d.name);
    sim::Snapshot s = SoftwarePage(d.toml);
    EXPECT_EQ(Panel(s, 3), " Operating System..: DOS version: 6.22");
    EXPECT_EQ(Panel(s, 5), d.line);
    if (std::string(d.line) != kVerifyOff) {
      EXPECT_EQ(Panel(s, 6), kVerifyOff);
      EXPECT_EQ(Panel(s, 7), kBreakOff);
    } else {
      EXPECT_EQ(Panel(s, 6), kBreakOff);
    }
  }
}

TEST(SoftwareResident, NothingResidentLeavesTheTwoFlags) {
  sim::Snapshot s = SoftwarePage("");
  EXPECT_EQ(Panel(s, 5), kVerifyOff);
  EXPECT_EQ(Panel(s, 6), kBreakOff);
  EXPECT_EQ(Panel(s, 7).substr(0, 21), " Country spec.info.: ");
}

TEST(SoftwareResident, VerifyAndBreakFlags) {
  struct {
    std::string toml;
    const char *verify, *brk;
  } const kCases[] = {
      {"[dos]\nverify = 1\n", " Verify flag.......: ON", kBreakOff},
      {"[dos]\nverify = 0\n", kVerifyOff, kBreakOff},
      {"[dos]\nverify = 2\n", " Verify flag.......:", kBreakOff},
      {Answer("0x21", "ax = 0x3300", "dl = 1"), kVerifyOff,
       " Break flag........: ON"},
      {Answer("0x21", "ax = 0x3300", "dl = 2"), kVerifyOff,
       " Break flag........:"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.toml);
    sim::Snapshot s = SoftwarePage(c.toml);
    EXPECT_EQ(Panel(s, 5), c.verify);
    EXPECT_EQ(Panel(s, 6), c.brk);
  }
}

// The labels of the nineteen detectors and the two flags, in page order.
const char *const kAllLabels[] = {
    " DESQview..........: ", " pcANYWHERE III....: ", " pcANYWHERE IV/LAN.: ",
    " DOSKey............: ", " SmartDrive........: ", " DISPLAY.SYS.......: ",
    " KEYB.COM..........: ", " GRAFTABL.COM......: ", " APPEND............: ",
    " DoubleDOS.........: ", " DOS/4G............: ", " PC-CACHE.SYS......: ",
    " PRINT.............: ", " ASSIGN............: ", " DRIVER.SYS........: ",
    " SHARE.............: ", " NLSFUNC.COM.......: ", " AVATAR.SYS........: ",
    " EGA.SYS...........: ", " Verify flag.......: ", " Break flag........: ",
};

const char kPrompt[] = "Press <Page Down> to continue.";

// Every detector answering, with Windows, POWER.EXE and APM: 26 lines
// before the ten country lines.
TEST(SoftwareResident, LongPageContinuesOnAFreshPanel) {
  const char *keys = "C,I,wait:1500,Down";
  sim::RunResult first = RunToPage("", keys, "tsr_all");
  sim::RunResult second = RunToPage("", std::string(keys) + ",PgDn", "tsr_all");
  sim::Snapshot plain = SoftwarePage("");

  // First panel: rows 3-22, the prompt alone on row 23, frame and status
  // bar untouched.
  const sim::Snapshot &a = first.screen;
  EXPECT_EQ(Panel(a, 3), " Operating System..: DOS version: 6.22");
  EXPECT_EQ(Panel(a, 4), " OEM number........: Microsoft or Phoenix [FFh]");
  EXPECT_EQ(Panel(a, 5), " Microsoft Windows.: Version 3.10 [Standard mode]");
  for (int i = 0; i < 17; i++)
    EXPECT_EQ(a.raw(6 + i, 16, 21), kAllLabels[i]) << "row " << 6 + i;
  EXPECT_EQ(a.raw(23, 16, 33), std::string(33, ' '));
  EXPECT_EQ(a.raw(23, 49, 30), kPrompt);
  EXPECT_EQ(a.raw(24), plain.raw(24));
  EXPECT_EQ(a.raw(25, 1, 41), plain.raw(25, 1, 41));
  EXPECT_EQ(a.raw(2, 17, 12), plain.raw(2, 17, 12)); // caption

  // Second panel: the rest from row 3 on, the country section whole.
  const sim::Snapshot &b = second.screen;
  for (int i = 17; i < 21; i++)
    EXPECT_EQ(b.raw(3 + i - 17, 16, 21), kAllLabels[i]) << "label " << i;
  EXPECT_EQ(Panel(b, 4), " EGA.SYS...........: V1.00 r5");
  EXPECT_EQ(Panel(b, 5), " Verify flag.......: ON");
  EXPECT_EQ(Panel(b, 7), " POWER.EXE.........: Version: 1.00");
  EXPECT_EQ(Panel(b, 8), " APM...............: Version: 1.02");
  EXPECT_EQ(Panel(b, 9), " Country spec.info.: Country           : Finland");
  EXPECT_EQ(b.raw(18, 36, 21), " Currency symbol   : ");
  for (int y = 19; y <= 23; y++)
    EXPECT_EQ(Panel(b, y), "") << "row " << y;
  EXPECT_EQ(b.raw(24), plain.raw(24));
  EXPECT_EQ(b.raw(2, 17, 12), plain.raw(2, 17, 12));
}

// The menu row shown selected (cyan background), 0 for none.
int Selected(const sim::Snapshot &s) {
  for (int r = 3; r <= 14; r++)
    if (s.at(2, r).attr == 0x35)
      return r;
  return 0;
}

// While the page waits for Page Down no other key acts, the menu keys
// included, and none is kept for afterwards; Page Down goes on to the
// next panel, and from there the menu works again.
TEST(SoftwareResident, OnlyPageDownLeavesTheWait) {
  struct {
    const char *keys; // after the held Down that reaches the page
    int row;          // selected entry
    int y;            // a panel row and what it shows
    const char *line;
    bool waits; // the prompt is up
  } cases[] = {
      {"", 4, 22, " NLSFUNC.COM.......: Installed", true},
      {"Down", 4, 22, " NLSFUNC.COM.......: Installed", true},
      {"hold:Down:2000", 4, 22, " NLSFUNC.COM.......: Installed", true},
      {"Up", 4, 22, " NLSFUNC.COM.......: Installed", true},
      {"F1", 4, 22, " NLSFUNC.COM.......: Installed", true},
      {"F10", 4, 22, " NLSFUNC.COM.......: Installed", true},
      {"X,Enter", 4, 22, " NLSFUNC.COM.......: Installed", true},
      {"PgDn", 4, 3, " AVATAR.SYS........: Installed", false},
      {"Down,F10,hold:PgDn:1", 4, 3, " AVATAR.SYS........: Installed", false},
      {"PgDn,Down", 5, 3, " DMA support............: Enabled", false},
  };
  for (const auto &c : cases) {
    std::string keys = "C,I,wait:1500,hold:Down:300";
    if (*c.keys)
      keys += std::string(",") + c.keys;
    sim::RunResult r = RunToPage("", keys, "tsr_all");
    SCOPED_TRACE(keys);
    EXPECT_EQ(Selected(r.screen), c.row);
    EXPECT_EQ(Panel(r.screen, c.y), c.line);
    EXPECT_EQ(r.screen.raw(23, 49, 30) == kPrompt, c.waits);
  }
}

// n detectors that print "Installed" (and SmartDrive as the eighth).
std::string Installed(int n) {
  const char *const kChecks[] = {"0x4800", "0xB000", "0x0100", "0x0600",
                                 "0x0800", "0x1000", "0x1400"};
  std::string t;
  for (int i = 0; i < n && i < 7; i++)
    t += Answer("0x2F", (std::string("ax = ") + kChecks[i]).c_str(),
                "al = 0xFF");
  if (n > 7)
    t += "[resident]\nsmartdrv = \"5.00\"\n";
  return t;
}

TEST(SoftwareResident, CountrySectionEndingOnRow23StaysOnThePanel) {
  // 11 lines (rows 3-13), the country section on rows 14-23.
  sim::RunResult r = RunToPage(Installed(7), kToPage);
  EXPECT_EQ(r.end, sim::RunResult::End::ScriptDone);
  EXPECT_EQ(Panel(r.screen, 14).substr(0, 21), " Country spec.info.: ");
  EXPECT_EQ(Panel(r.screen, 23), "                    "
                                 " Currency symbol   : $");
  EXPECT_EQ(r.screen.raw(24), SoftwarePage("").raw(24));
}

TEST(SoftwareResident, CountrySectionThatWouldPassRow23GoesToTheNextPanel) {
  // 12 lines (rows 3-14): the ten country rows would end on row 24.
  sim::Snapshot a = RunToPage(Installed(8), kToPage).screen;
  EXPECT_EQ(Panel(a, 14), " Break flag........: OFF");
  for (int y = 15; y <= 22; y++)
    EXPECT_EQ(Panel(a, y), "") << "row " << y;
  EXPECT_EQ(a.raw(23, 49, 30), kPrompt);

  sim::Snapshot b =
      RunToPage(Installed(8), std::string(kToPage) + ",PgDn").screen;
  EXPECT_EQ(Panel(b, 3).substr(0, 21), " Country spec.info.: ");
  EXPECT_EQ(b.raw(12, 36, 21), " Currency symbol   : ");
  EXPECT_EQ(Panel(b, 13), "");
}

// The probes run first and in their order, the break and verify flags
// before the two EGA.SYS calls; only then is anything written.
TEST(SoftwareResident, ProbesRunInOrderBeforeAnyOutput) {
  auto m = testing_support::MakeMachine("", "msdos622");
  std::vector<std::string> calls;
  for (uint8_t n : {0x10, 0x15, 0x16, 0x21, 0x25, 0x2F})
    m->add_service(n, [n, &calls](sim::Machine &, sim::Regs &r) {
      char c[16];
      if (n == 0x10)
        std::snprintf(c, sizeof c, "screen");
      else
        std::snprintf(c, sizeof c, "%02X %04X", n, r.ax);
      if (calls.empty() || calls.back() != "screen" || n != 0x10)
        calls.push_back(c);
      return false;
    });
  row = 3;
  KorvaneSWare::GetSoftwareInfo();
  ASSERT_GT(calls.size(), 26u);
  // AH-only probes: INT 16h AH=79h and INT 21h AH=54h keep the AL that the
  // call before them left.
  calls[2] = calls[2].substr(0, 5);
  calls[23] = calls[23].substr(0, 5);
  const std::vector<std::string> want = {
      "21 2B00", "21 2B01", "16 79",   "21 2B44", "2F 4800", "2F 4A10",
      "21 6601", "2F AD02", "2F AD80", "2F AD83", "2F B000", "2F B700",
      "2F B702", "21 E400", "21 FF00", "25 00FF", "2F 0100", "2F 0600",
      "2F 0800", "2F 1000", "2F 1400", "2F 1A00", "21 3300", "21 54",
      "2F BC00", "2F BC06", "screen"};
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 27), want);
  for (size_t i = 27; i < calls.size(); i++)
    EXPECT_EQ(calls[i], "screen") << i;
  EXPECT_EQ(row, 5); // the verify and break flag lines
}

} // namespace
