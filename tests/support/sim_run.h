// Helpers for tests that run the program on a simulated PC.
#ifndef KORVANE_TESTS_SIM_RUN_H
#define KORVANE_TESTS_SIM_RUN_H

#include <memory>
#include <string>

#include "platform/sim/core/device.h"
#include "platform/sim/core/simulated_pc.h"
#include "platform/sim/harness/run.h"

namespace testing_support {

// Every page from the warning to a confirmed quit: C (and I for a Windows
// warning; ignored elsewhere), Down through the menu with Page Down on
// each page for one that waits for it (the Ports page between its two
// screens), and Y at the quit prompt.
inline constexpr char kEveryPageKeys[] =
    "C,I,wait:1500,PgDn,Down,PgDn,Down,PgDn,Down,PgDn,Down,PgDn,Down,PgDn,"
    "Down,PgDn,Down,PgDn,Down,PgDn,Down,PgDn,Down,PgDn,Down,PgDn,Down,Y";

// A machine from the built-in default profile with extra TOML appended
// (tables in extra override or extend the default's; see MergedProfile).
std::unique_ptr<sim::Machine> MakeMachine(const std::string &extra_toml = "",
                                          const std::string &base = "default");

// Runs the program headless on a machine made as above.
sim::RunResult RunKorvane(const std::string &keys,
                          const std::string &extra_toml = "",
                          sim::RunOptions opts = {},
                          const std::string &base = "default");

// Row y (1-based) of a snapshot as UTF-8, trailing blanks removed.
std::string Trimmed(const sim::Snapshot &s, int y);

// The raw cells of row y from column x to column last (1-based), trailing
// blanks removed.
std::string RowText(const sim::Snapshot &s, int y, int x = 16, int last = 79);

// The error a profile text gives when it is loaded and its machine built
// (as the file named file), or "(no error)".
std::string ProfileErrorOf(const std::string &text,
                           const std::string &file = "bad.toml");

// A scripted answer row: INT n with the registers of match (TOML keys, one
// per line) answers with the registers of out (an inline table's body).
std::string Answer(const char *n, const char *match, const char *out);

} // namespace testing_support

#endif
