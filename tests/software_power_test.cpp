// Software page: POWER.EXE and APM lines.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/sim_run.h"

namespace {

sim::Snapshot SoftwarePage(const std::string &extra) {
  return testing_support::RunKorvane("C,wait:1500,Down", extra, {}, "msdos622")
      .screen;
}

std::string Panel(const sim::Snapshot &s, int y) {
  return testing_support::RowText(s, y);
}

const char kCountry[] = " Country spec.info.: ";
const char kPower100[] = " POWER.EXE.........: Version: 1.00";

// Rows 7 and 8, right below the break flag; nullptr where the country
// section starts.
struct PowerCase {
  const char *toml;
  const char *row7, *row8;
};

const PowerCase kCases[] = {
    {"", nullptr, nullptr},
    {"[power]\npower_exe = \"1.00\"\n", kPower100, nullptr},
    {"[power]\npower_exe = \"1.10\"\n", " POWER.EXE.........: Version: 1.10",
     nullptr},
    // BX other than 504Dh: no line whatever AX is.
    {"[[answer]]\nint = 0x2F\nax = 0x5400\nout = { ax = 0x0100, bx = 0 }\n",
     nullptr, nullptr},
    {"[power]\napm = \"1.02\"\n", " APM...............: Version: 1.02",
     nullptr},
    {"[power]\napm = \"1.00\"\n", " APM...............: Version: 1.00",
     nullptr},
    // The APM version is packed BCD: 0110h is 1.10.
    {"[power]\napm = \"1.10\"\n", " APM...............: Version: 1.10",
     nullptr},
    // The same answer with the carry flag set, or a BX other than 504Dh.
    {"[[answer]]\nint = 0x15\nax = 0x5300\n"
     "out = { ax = 0x0102, bx = 0x504D, carry = true }\n",
     nullptr, nullptr},
    {"[[answer]]\nint = 0x15\nax = 0x5300\n"
     "out = { ax = 0x0102, bx = 0x0000, carry = false }\n",
     nullptr, nullptr},
    {"[power]\npower_exe = \"1.00\"\napm = \"1.02\"\n", kPower100,
     " APM...............: Version: 1.02"},
};

TEST(SoftwarePower, PowerExeAndApmLines) {
  for (const PowerCase &c : kCases) {
    SCOPED_TRACE(c.toml);
    sim::Snapshot s = SoftwarePage(c.toml);
    EXPECT_EQ(Panel(s, 6), " Break flag........: OFF");
    int country = 7;
    if (c.row7) {
      EXPECT_EQ(Panel(s, 7), c.row7);
      country = 8;
    }
    if (c.row8) {
      EXPECT_EQ(Panel(s, 8), c.row8);
      country = 9;
    }
    EXPECT_EQ(s.raw(country, 16, 21), kCountry);
  }
}

} // namespace
