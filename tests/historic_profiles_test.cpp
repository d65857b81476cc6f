// The built-in profiles of historic machines against the machines' own
// facts, as the pages show them: the configuration call the BIOS did or
// did not have, DMA, memory, the game port, the equipment word, a DOS of
// the machine's time and the drives it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/access.h"
#include "pages/cmos/cmos.h"
#include "pages/disk/disk.h"
#include "pages/memory/memory.h"
#include "pages/ports/ports.h"
#include "pages/software/software.h"
#include "platform/sim/core/profile.h"
#include "platform/sim/harness/screen.h"
#include "shell/gui.h"
#include "tests/support/sim_run.h"

namespace {

struct FactCase {
  const char *profile;
  const char *what;
  std::function<void()> draw;
  std::string line; // a panel row that must be there (columns 16-79)
};

std::ostream &operator<<(std::ostream &os, const FactCase &c) {
  return os << c.profile << ": " << c.what;
}

void Memory() { KorvaneMem::GetMemoryInfo(); }
void Cmos() { KorvaneCMOS::GetCMOSInfo(); }
void Software() { KorvaneSWare::GetOSInfo(); }
void Disk() { KorvaneDisk::GetDiskInfo(); }
void GamePort() {
  row = 3;
  KorvanePorts::GetGameIOInfo();
}

class HistoricProfiles : public testing::TestWithParam<FactCase> {};

TEST_P(HistoricProfiles, ShowTheMachinesFacts) {
  const FactCase &c = GetParam();
  auto m = testing_support::MakeMachine("", c.profile);
  c.draw();
  sim::Snapshot s = sim::snapshot(*m);
  std::string rows;
  bool found = false;
  for (int y = 1; y <= 25; y++) {
    std::string t = testing_support::RowText(s, y);
    found = found || t == c.line;
    rows += t + "\n";
  }
  EXPECT_TRUE(found) << rows;
}

const std::string kNoCmos = " Not *standard* CMOS detected";

INSTANTIATE_TEST_SUITE_P(
    Builtin, HistoricProfiles,
    testing::Values(
        // Neither the PC, the first XT BIOS nor the PCjr has INT 15h
        // AH=C0h; with the model byte of such a machine the CMOS page
        // knows there is no CMOS.
        FactCase{"ibm-pc-1981", "no CMOS", Cmos, kNoCmos},
        FactCase{"ibm-pc-xt", "no CMOS", Cmos, kNoCmos},
        FactCase{"ibm-pcjr", "no CMOS", Cmos, kNoCmos},
        // The PCjr is the machine without a DMA controller.
        FactCase{"ibm-pcjr", "no DMA", Memory,
                 " DMA support............: Disabled"},
        FactCase{"ibm-pc-1981", "DMA", Memory,
                 " DMA support............: Enabled"},
        FactCase{"ibm-pcjr", "memory", Memory,
                 " Conventional memory....: Total: 128KB"},
        FactCase{"ibm-pcjr", "joystick ports", GamePort,
                 " Gameport.......: Not present/Present"},
        FactCase{"tandy-1000sl", "joystick ports", GamePort,
                 " Gameport.......: Not present/Present"},
        FactCase{"toshiba-t1000", "memory as shipped", Memory,
                 " Conventional memory....: Total: 512KB"},
        // An 8088 has no extended memory and cannot run EMM386.
        FactCase{"xt-clone", "no XMS", Memory,
                 " Extended memory (XMS)..: Not installed"},
        FactCase{"xt-clone", "no HMA", Memory,
                 " High Memory Area (HMA).: DOS is not using HMA"},
        FactCase{"xt-clone", "no VCPI", Memory,
                 " VCPI...................: Not installed"},
        FactCase{"clone-286-ahead", "no VCPI on a 286", Memory,
                 " VCPI...................: Not installed"},
        // A DOS before 5 has no true-version call: the page reads the BL
        // of the version call, 0, and shows plain DOS. 4.00 and later
        // have the boot-drive call, before them the page shows "?".
        FactCase{"ibm-pc-1981", "DOS 2.00", Software,
                 " Operating System..: DOS"},
        FactCase{"ibm-pcjr", "DOS 2.10", Software, " Operating System..: DOS"},
        FactCase{"xt-clone", "DOS 3.30", Software, " Operating System..: DOS"},
        FactCase{"toshiba-t1000", "DOS 5.00", Software,
                 " Operating System..: DOS version: 5.00"},
        FactCase{"phoenix-486", "DOS 6.20", Software,
                 " Operating System..: DOS version: 6.20"},
        FactCase{"ibm-pc-1981", "no boot drive call", Disk,
                 " Bootdrive...................: ?"},
        FactCase{"ibm-ps2-80", "boot drive from DOS 4", Disk,
                 " Bootdrive...................: C"},
        // No hard disk: the program runs from the diskette in A:.
        FactCase{"ibm-pc-1981", "no fixed disk", Disk,
                 " Number of fixed disk drives.: 0"},
        FactCase{"ibm-pcjr", "no fixed disk", Disk,
                 " Number of fixed disk drives.: 0"},
        FactCase{"ibm-pcjr", "current drive A", Disk,
                 " Current drive...............: A"},
        FactCase{"ibm-pcjr", "360 KB diskette", Disk,
                 " Total disk space............: 362496 B"},
        FactCase{"tandy-1000sl", "no fixed disk", Disk,
                 " Number of fixed disk drives.: 0"},
        FactCase{"tandy-1000sl", "360 KB diskette", Disk,
                 " Total disk space............: 362496 B"},
        FactCase{"ibm-pc-1981", "160 KB diskette", Disk,
                 " Total disk space............: 160256 B"},
        // Media information came with DOS 4.
        FactCase{"xt-clone", "no media information", Disk,
                 " Disk label..................: Error occured [0001h]"}),
    [](const testing::TestParamInfo<FactCase> &i) {
      std::string n = std::string(i.param.profile) + "_" + i.param.what;
      for (char &ch : n)
        if (!isalnum((unsigned char)ch))
          ch = '_';
      return n;
    });

// The equipment word of each machine agrees with the ports its BIOS data
// area lists: as many serial and parallel ports as bits 9-11 and 14-15
// count.
TEST(HistoricProfiles, EquipmentWordCountsTheListedPorts) {
  for (const char *p :
       {"ibm-pc-1981", "ibm-pc-xt", "ibm-pcjr", "ibm-pc-at", "ibm-ps2-80",
        "tandy-1000sl", "toshiba-t1000", "xt-clone", "clone-xt-mda",
        "clone-286-ahead", "clone-386sx-oak", "compaq-deskpro-386", "dell-310",
        "phoenix-486"}) {
    SCOPED_TRACE(p);
    auto m = testing_support::MakeMachine("", p);
    word equip = peek(0x40, 0x10);
    unsigned com = 0, lpt = 0;
    for (word i = 0; i < 4; i++)
      com += peek(0x40, (word)(2 * i)) != 0;
    for (word i = 0; i < 3; i++)
      lpt += peek(0x40, (word)(8 + 2 * i)) != 0;
    EXPECT_EQ((equip >> 9) & 7, com);
    EXPECT_EQ(equip >> 14, lpt);
  }
}

// The lists of built-in profiles put each machine in its group and mark
// those KORVANE.COM does not run on (below a 386); every dosbox-* profile
// is an emulator's set-up.
TEST(HistoricProfiles, ListsGroupAndMarkThem) {
  struct Expect {
    const char *name;
    sim::ProfileGroup group;
    bool below_386;
  };
  const Expect expected[] = {
      {"ibm-pc-1981", sim::ProfileGroup::Historic, true},
      {"ibm-pc-xt", sim::ProfileGroup::Historic, true},
      {"ibm-pcjr", sim::ProfileGroup::Historic, true},
      {"tandy-1000sl", sim::ProfileGroup::Historic, true},
      {"toshiba-t1000", sim::ProfileGroup::Historic, true},
      {"xt-clone", sim::ProfileGroup::Historic, true},
      {"clone-xt-mda", sim::ProfileGroup::Historic, true},
      {"clone-286-ahead", sim::ProfileGroup::Historic, true},
      {"ibm-pc-at", sim::ProfileGroup::Historic, true},
      {"ibm-ps2-80", sim::ProfileGroup::Historic, false},
      {"phoenix-486", sim::ProfileGroup::Historic, false},
      {"default", sim::ProfileGroup::Scenario, false},
      {"xms_allocated", sim::ProfileGroup::Scenario, false},
  };
  const std::vector<sim::BuiltinEntry> entries =
      sim::Profile::builtin_entries();
  for (const Expect &e : expected) {
    SCOPED_TRACE(e.name);
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const auto &b) { return b.name == e.name; });
    ASSERT_NE(it, entries.end());
    EXPECT_EQ(it->group, e.group);
    EXPECT_EQ(it->below_386, e.below_386);
  }
  for (const sim::BuiltinEntry &b : entries) {
    const bool dosbox = b.name.rfind("dosbox", 0) == 0;
    EXPECT_TRUE(!dosbox || b.group == sim::ProfileGroup::Emulator) << b.name;
  }
}

} // namespace
