// What a real BIOS and a real DOS kernel answer (QEMU with SeaBIOS and
// FreeDOS), each shown by a built-in profile: the page line it gives.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/sim_run.h"

namespace {

using testing_support::RowText;
using testing_support::RunKorvane;

TEST(StackProfiles, LinesOfRealBiosAndDosAnswers) {
  const std::string software = "C,wait:1500,Down",
                    video = software + ",Down,Down", disk = video + ",Down";
  const struct {
    const char *profile;
    std::string keys;
    int row;
    const char *line;
  } cases[] = {
      // DOS 7.10 with OEM FDh (FreeDOS) answers the MS-DOS 7 check.
      {"qemu-freedos", software, 3,
       " Operating System..: Windows95, MS-DOS V7.10"},
      // The NLSFUNC check answered with no NLSFUNC loaded.
      {"qemu-freedos", software, 4, " NLSFUNC.COM.......: Installed"},
      {"qemu-freedos", software, 7, " APM...............: Version: 1.02"},
      {"qemu-freedos", video, 7, " VESA Power Managment..: Version: 3.00"},
      {"qemu-freedos", disk, 14, " Disk label..................: FREEDOS"},
      // The boot sector's label is NO NAME, the directory's FREEDOS.
      {"qemu-freedos-himem", disk, 14,
       " Disk label..................: Volume has no label"},
      {"qemu-freedos-no-diskette", disk, 14,
       " Disk label..................: Error occured [0005h]"},
  };
  for (const auto &c : cases) {
    sim::RunResult r = RunKorvane(c.keys, "", {}, c.profile);
    EXPECT_EQ(RowText(r.screen, c.row), c.line) << c.profile << " " << c.keys;
  }
}

} // namespace
