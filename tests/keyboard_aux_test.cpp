// Bytes of a PS/2 mouse in the keyboard controller's data port are never
// taken for keys; machines without an 8042 read their keys as before.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/chips/keyboard.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::RunKorvane;

const char kMoving[] = "ps2-mouse-moving";

std::string caption(const sim::Snapshot &s) { return s.raw(2, 17, 12); }

int selected_row(const sim::Snapshot &s) {
  for (int r = 3; r <= 14; ++r)
    if (s.at(2, r).attr == 0x35)
      return r;
  return 0;
}

// The mouse's last bytes read like T, Y, C, F1, F10, Up, Down and Page
// Down: none of them acts, at the warning, in the main loop, at the quit
// prompt or on the Ports page.
TEST(MouseBytes, WarningMainLoopAndQuitPromptWaitForRealKeys) {
  const struct {
    const char *keys, *caption;
    int selected;
  } cases[] = {
      {"wait:3000", nullptr, 0}, // still at the warning
      {"wait:2000,C,wait:3000", "[Hardware]\xC4\xC4", 3},
      {"C,wait:1500,Down,wait:3000", "[Software]\xC4\xC4", 4},
      {"C,wait:1500,F10,wait:3000", "[Quit]\xC4\xC4\xC4\xC4\xC4\xC4", 14},
      {"C,wait:1500,F10,N,wait:3000", "[Quit]\xC4\xC4\xC4\xC4\xC4\xC4", 14},
      // Still on the Ports page's first screen.
      {"C,wait:1500,Down,Down,Down,Down,Down,wait:3000",
       "[Ports]\xC4\xC4\xC4\xC4\xC4", 8},
  };
  for (const auto &c : cases) {
    sim::RunResult r = RunKorvane(c.keys, "", {}, kMoving);
    EXPECT_EQ(r.end, sim::RunResult::End::ScriptDone) << c.keys;
    if (c.caption) {
      EXPECT_EQ(caption(r.screen), c.caption) << c.keys;
      EXPECT_EQ(selected_row(r.screen), c.selected) << c.keys;
      if (c.selected == 8) {
        EXPECT_EQ(r.screen.raw(23, 49, 30), "Press <Page Down> to continue.");
      }
    } else {
      std::string all;
      for (int y = 1; y <= 25; ++y)
        all += r.screen.raw(y);
      EXPECT_NE(all.find("Press <C> to continue"), std::string::npos) << c.keys;
    }
  }
}

TEST(MouseBytes, RealKeysStillWork) {
  auto m = testing_support::MakeMachine("", kMoving);
  sim::RunOptions o;
  o.keys = "wait:500,C,wait:1500,Down,Down,Up,F10,wait:1000,Y";
  sim::RunResult r = sim::run_headless(*m, o);
  EXPECT_EQ(r.end, sim::RunResult::End::Exit);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_GT(m->find<sim::Keyboard>()->aux_deliveries(), 1000u);
}

// Where port 64h is no 8042 status (the 8255 of a PC or XT answers there
// with the scan code itself, or nothing answers), keys whose code has bit 5
// set (C, N, F1) work as on any machine; so they do on an AT whose BIOS
// neither calls the keyboard intercept nor says it does.
TEST(MouseBytes, MachinesWithoutAn8042OrTheIntercept) {
  const struct {
    const char *model, *port64, *more;
  } cases[] = {
      {"0xFF", "ppi", ""},
      {"0xFE", "ppi", ""},
      {"0xFD", "ppi", ""},
      {"0xFB", "ppi", ""},
      {"0xF9", "ppi", ""},
      {"0xFC", "none", ""},
      {"0xFC", "8042", "intercept = false\n[sysconf]\nfeatures = [0x60]\n"},
      // The configuration table says the BIOS calls the intercept, but its
      // handler never does: the keyboard's interrupts go past it.
      {"0xFC", "8042", "intercept = false\n"},
  };
  for (const auto &c : cases) {
    const std::string extra = std::string("[bios]\nmodel = ") + c.model +
                              "\n[keyboard]\nport64 = \"" + c.port64 + "\"\n" +
                              c.more;
    sim::RunResult r = RunKorvane("C,wait:1500,F1,F10,N,F10,Y", extra);
    EXPECT_EQ(r.end, sim::RunResult::End::Exit) << extra;
    EXPECT_EQ(r.exit_code, 0) << extra;
  }
}

TEST(MouseBytes, ProfileKeys) {
  EXPECT_EQ(testing_support::ProfileErrorOf("[keyboard]\naux_bytes = [8, 0]\n"),
            "bad.toml:2: key 'keyboard.aux_bytes': mouse packets are 3 bytes "
            "each; 2 bytes given");
  EXPECT_EQ(testing_support::ProfileErrorOf("[keyboard]\nport64 = \"at\"\n"),
            "bad.toml:2: key 'keyboard.port64': 'at' is none of \"8042\", "
            "\"ppi\", \"none\"");
}

} // namespace
