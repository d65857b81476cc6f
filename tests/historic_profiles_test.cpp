// The built-in profiles of historic machines against the machines' own
// facts, as the pages show them: the configuration call the BIOS did or
// did not have, DMA, memory, the game port and the equipment word.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "console/machine.h"
#include "pages/cmos/cmos.h"
#include "pages/memory/memory.h"
#include "pages/ports/ports.h"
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
                 " VCPI...................: Not installed"}),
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

} // namespace
