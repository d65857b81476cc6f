// Hostile input: profiles the TOML parser does not survive, values in
// malformed text forms, answers that would hang or garble the program,
// and the inputs the fuzz targets found (tests/fuzz/regressions/).
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/core/device.h"
#include "platform/sim/core/profile.h"
#include "platform/sim/harness/run.h"
#include "tests/fuzz/targets.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;
using testing_support::RunKorvane;

std::string error_of(const std::string &text) {
  return testing_support::ProfileErrorOf(text);
}

std::string repeat(const std::string &s, size_t n, const std::string &sep) {
  std::string out;
  for (size_t i = 0; i < n; ++i)
    out += (i ? sep : "") + s;
  return out;
}

TEST(HostileProfile, RefusedBeforeTheParserSeesIt) {
  const std::string deep = "tables nested more than 64 levels deep";
  const std::string beyond = "a character beyond ASCII";
  struct {
    std::string text, error;
  } const cases[] = {
      // 50,000 levels overflowed the parser's stack.
      {"[" + repeat("a", 50000, ".") + "]\n", "bad.toml:1: " + deep},
      {"\n" + repeat("a", 50000, ".") + " = 1\n", "bad.toml:2: " + deep},
      {"[bios]\nx = {" + repeat("a", 100, ".") + " = 1}\n",
       "bad.toml:2: " + deep},
      {"[" + repeat("a", 40, ".") + "]\n" + repeat("b", 30, ".") + " = 1\n",
       "bad.toml:2: " + deep},
      {std::string(1 << 20, '#') + "\n",
       "bad.toml: a profile is at most 1 MiB"},
      // Beyond ASCII where the parser tests characters for whitespace.
      {"[bios]\nmodel = 1\xC2\xA1\n",
       "bad.toml:2: " + beyond + " outside a text or comment"},
      {"[bios]\nmodel = 0\"\xC2\xB8\"\n",
       "bad.toml:2: " + beyond + " outside a text or comment"},
      {"\"\xC2\xA1\" = 1\n", "bad.toml:1: a key with " + beyond},
      {"[a.\"\xC3\xA9\"]\n", "bad.toml:1: a key with " + beyond},
      {"[screen]\nlines = [\"\"\"x\\\n   \xC3\xA9\"\"\"]\n",
       "bad.toml:3: " + beyond + " after a backslash"},
      // An escape right behind a line-ending backslash.
      {"[screen]\nlines = [\"\"\"A\\\n\\\xD1\xA0\"\"\"]\n",
       "bad.toml:3: " + beyond + " after a backslash"},
      // A date's time, which the parser reads on past a '#'.
      {"[clock]\nstart = [0989-09-05 0#:\xEF\xBB\xBD"
       "00]0\n",
       "bad.toml:2: " + beyond + " outside a text or comment"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(error_of(c.text), c.error) << c.text.substr(0, 60);
}

TEST(HostileProfile, WhatTheLimitsLeaveAlone) {
  const char *const ok[] = {
      // Nesting to the limit, and keys that only look deep.
      "[a.b.c]\nd.e.f = { g = [[1, 2], [3]], h.i = 2 }\n",
      // Beyond ASCII in texts and comments, dots inside texts.
      "# Größe: ½\n[screen]\nlines = [\"a.b.c.d ─ é\", '½', \"\"\"\né\"\"\"]\n",
      // A comment after a date and time.
      "[clock]\nstart = 1998-02-10 14:05:09 # Größe\n",
  };
  for (const char *t : ok) {
    std::string e = error_of(t);
    EXPECT_EQ(e.find("deep"), std::string::npos) << e;
    EXPECT_EQ(e.find("beyond ASCII"), std::string::npos) << e;
  }
  EXPECT_EQ(error_of("[" + repeat("a", 64, ".") + "]\n"),
            "bad.toml:1: key 'a': unknown key");
  for (const std::string &name : sim::Profile::builtin_names())
    EXPECT_NO_THROW(sim::Profile::builtin(name)) << name;
}

TEST(HostileProfile, TextFormsAreStrict) {
  const std::string addr =
      "expected a segment:offset address such as \"F000:FFF5\"";
  const std::string dos_version = "expected a version \"M.NN\" (major 0-255)";
  const std::string date =
      "expected \"YYYY-MM-DD HH:MM:SS\" (years 1980 to 2099)";
  struct {
    const char *table, *key, *value;
    std::string error; // empty: accepted
  } const cases[] = {
      {"[[vector]]\nn = 0x33", "at", "10000F000:E076", addr},
      {"[[vector]]\nn = 0x33", "at", "F000:1E076", addr},
      {"[[vector]]\nn = 0x33", "at", " F000:E076", addr},
      {"[[vector]]\nn = 0x33", "at", "F000:E076 ", addr},
      {"[[vector]]\nn = 0x33", "at", "+F00:E076", addr},
      {"[[vector]]\nn = 0x33", "at", "F000:", addr},
      {"[[vector]]\nn = 0x33", "at", "F000:E0:76", addr},
      {"[[vector]]\nn = 0x33", "at", "f000:e076", ""},
      {"[[vector]]\nn = 0x33", "at", "0:1", ""},
      {"[dos]", "version", "8.-1", dos_version},
      {"[dos]", "version", "4294967304.20", dos_version},
      {"[dos]", "version", "+8.20", dos_version},
      {"[dos]", "version", " 8.20", dos_version},
      {"[dos]", "version", "8.2", dos_version},
      {"[dos]", "version", "256.00", dos_version},
      {"[dos]", "version", "255.99", ""},
      {"[mouse]\ndriver = \"microsoft\"", "version", "+8.20",
       "expected a version like \"8.20\""},
      {"[mouse]\ndriver = \"microsoft\"", "version", "4294967304.20",
       "expected a version like \"8.20\""},
      {"[mouse]\ndriver = \"microsoft\"", "version", "100.00",
       "expected a version like \"8.20\""},
      {"[egari]", "version", "4294967298.00",
       "expected a version like \"2.00\""},
      {"[egari]", "version", "2.-1", "expected a version like \"2.00\""},
      {"[egari]", "version", "99.99", ""},
      {"[clock]", "start", "1998-02-31 14:05:09", date},
      {"[clock]", "start", "1999-02-29 14:05:09", date},
      {"[clock]", "start", "2100-02-28 14:05:09", date},
      {"[clock]", "start", "1998-04-31 14:05:09", date},
      {"[clock]", "start", "1998-2-10 14:05:09", date},
      {"[clock]", "start", "1998-02-10 24:00:00", date},
      {"[clock]", "start", "1998-02-10 14:05:09x", date},
      {"[clock]", "start", "+998-02-10 14:05:09", date},
      {"[clock]", "start", "2000-02-29 23:59:59", ""},
      {"[clock]", "start", "1996-02-29 00:00:00", ""},
  };
  for (const auto &c : cases) {
    std::string text =
        std::string(c.table) + "\n" + c.key + " = \"" + c.value + "\"\n";
    std::string e = error_of(text);
    if (c.error.empty()) {
      EXPECT_EQ(e, "(no error)") << text;
    } else {
      EXPECT_NE(e.find(c.error), std::string::npos) << text << " -> " << e;
      EXPECT_NE(e.find(std::string(c.key) + "': "), std::string::npos) << e;
    }
  }
}

TEST(HostileProfile, NoAnswerForTheProgramsExit) {
  const std::string refused =
      "an answer must not match INT 21h AH=4Ch, the program's exit";
  struct {
    const char *row;
    bool refused;
  } const cases[] = {
      {"ah = 0x4C", true},
      {"ax = 0x4C00", true},
      {"al = 0x00", true}, // any function with AL = 0
      {"bx = 1", true},
      {"ah = 0x30", false},
      {"ax = 0x3000\nal = 0x00", false},
  };
  for (const auto &c : cases) {
    std::string e = error_of(std::string("[[answer]]\nint = 0x21\n") + c.row +
                             "\nout = { ax = 1 }\n");
    EXPECT_EQ(e.find(refused) != std::string::npos, c.refused) << c.row << e;
  }
  EXPECT_EQ(error_of("[[answer]]\nint = 0x2F\nout = { ax = 1 }\n"),
            "(no error)");
}

TEST(HostileAnswers, TheExitCannotBeSwallowed) {
  // Added behind the loader's back: the machine still ends the program.
  auto m = MakeMachine();
  sim::ScriptedAnswer a;
  a.vector = 0x21;
  a.match = {{sim::R_AX, 0xFF00, 0x4C00}};
  m->add_answer(a);
  m->add_service(0x21,
                 [](sim::Machine &, sim::Regs &r) { return r.ah() == 0x4C; });
  sim::RunOptions o;
  o.keys = "C,wait:1500,F10,Y";
  o.limit_ms = 60 * 1000;
  sim::RunResult r = sim::run_headless(*m, o);
  EXPECT_EQ(r.end, sim::RunResult::End::Exit) << r.where;
  EXPECT_EQ(r.exit_code, 0);
}

// Leaves a recognisable pattern where the program's stack frames will
// lie, so that a value read before it is written shows.
__attribute__((noinline)) void PaintStack() {
  volatile char area[64 * 1024];
  for (size_t i = 0; i < sizeof area; ++i)
    area[i] = char(0xA5);
}

TEST(HostileAnswers, CountryRecordNobodyFilled) {
  // Carry clear and the record untouched, as a DOS may answer.
  PaintStack();
  sim::Snapshot s = RunKorvane("C,wait:1500,Down",
                               "[[answer]]\nint = 0x21\nax = 0x3800\n"
                               "out = { bx = 358, carry = false }\n",
                               {}, "msdos622")
                        .screen;
  // The separators are NUL characters; the formats read as zeros.
  for (int y = 8; y <= 12; ++y)
    EXPECT_EQ(s.at(57, y).ch, 0x00) << "row " << y;
  EXPECT_EQ(s.raw(13, 57, 14), "USA (MM-DD-YY)");
  EXPECT_EQ(s.raw(14, 57, 13), "12-hour clock");
  EXPECT_EQ(s.raw(15, 57, 8), "$100.00 ");
  EXPECT_EQ(s.raw(16, 57, 5), std::string(5, ' '));
}

// A carriage return, line feed or backspace in a text from ROM or DOS
// would move the cursor into the menu box: a date or separator shows a
// blank in its place, a name ends before it.
TEST(HostileAnswers, ControlBytesStayInThePanel) {
  struct Case {
    const char *name, *keys, *toml;
    int row;
    const char *text; // from column 57
  } cases[] = {
      {"BIOS date", "C,wait:1500", "[bios]\ndate = \"01/\\r1/\\n8\"\n", 0,
       nullptr},
      {"date separator", "C,wait:1500,Down",
       "[country]\ndate_sep = \"\\r\"\ntime_sep = \"\\n\"\n", 10, ""},
      {"currency symbol", "C,wait:1500,Down",
       "[country]\ncurrency_symbol = \"k\\rr\"\n", 16, "k"},
      {"DPMS OEM name", "C,wait:1500,Down,Down",
       "[dpms]\noem = \"NO\\rVELL\"\n", 0, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    sim::Snapshot s = RunKorvane(c.keys, c.toml, {}, "msdos622").screen;
    // The menu box and its border are whole.
    // Column 1 from the menu box's first row to the key box's last.
    const char left[] = "\xB3\xB3\xB3\xB3\xB3\xB3\xB3\xB3\xB3\xB3\xB3\xB3"
                        "\xC0\xDA\xB3\xB3\xC0";
    for (int y = 3; y <= 19; ++y) {
      EXPECT_EQ(s.at(1, y).ch, uint8_t(left[y - 3])) << "row " << y;
      EXPECT_EQ(s.at(13, y).ch, uint8_t(left[y - 3] == '\xDA'   ? '\xBF'
                                        : left[y - 3] == '\xC0' ? '\xD9'
                                                                : '\xB3'))
          << "row " << y;
    }
    for (int y = 3; y <= 23; ++y)
      EXPECT_EQ(s.at(80, y).ch, 0xB3) << "row " << y;
    if (c.text) {
      EXPECT_EQ(testing_support::RowText(s, c.row, 57), c.text);
    }
  }
}

TEST(HostileAnswers, EmptyCurrencySymbol) {
  // An empty symbol once reached memcpy with a null source (UBSan).
  sim::Snapshot s =
      RunKorvane("C,wait:1500,Down", "[country]\ncurrency_symbol = \"\"\n", {},
                 "msdos622")
          .screen;
  EXPECT_EQ(s.raw(16, 36, 26), " Currency symbol   :      ");
}

TEST(HostileKeys, ScriptsAndTimingsOutOfBounds) {
  for (const char *bad : {"hold:C:0", "wait:-1", "wait:+5", "wait: 5",
                          "hold:C:4294967296", "wait:86400001"})
    EXPECT_THROW(sim::parse_keyscript(bad), sim::KeyScriptError) << bad;
  EXPECT_EQ(sim::parse_keyscript("hold:C:1,wait:0,wait:86400000").size(), 3u);

  auto refused = [](sim::RunOptions o) {
    auto m = MakeMachine();
    try {
      sim::run_headless(*m, o);
    } catch (const sim::KeyScriptError &e) {
      return std::string(e.what());
    }
    return std::string("(run)");
  };
  sim::RunOptions o;
  o.keys = "C";
  o.press_ms = 0;
  EXPECT_NE(refused(o), "(run)");
  o = {};
  o.keys = "C,hold:Down:5000";
  o.limit_ms = 3000;
  EXPECT_EQ(refused(o), "the key script takes 5900 ms, longer than the "
                        "run's time limit of 3000 ms");
}

TEST(HostileKeys, TimeLimitEndsTheRun) {
  sim::RunOptions o;
  o.idle_ms = 100000;
  o.limit_ms = 3500;
  sim::RunResult r = RunKorvane("C,wait:3000", "", o);
  EXPECT_EQ(r.end, sim::RunResult::End::Limit);
}

// A device whose ports reach another's would silently take them over (a
// UART at 60h took the keyboard controller's port, and the run hung).
TEST(HostileProfile, PortsOfTwoDevicesOverlap) {
  struct Case {
    const char *base, *error;
  } cases[] = {
      {"0x60", "bad.toml:3: key 'serial.x.base': port 0060h is also claimed "
               "by [keyboard]"},
      {"0x5D", "bad.toml:3: key 'serial.x.base': port 0060h is also claimed "
               "by [keyboard]"},
      {"0x70", "bad.toml:3: key 'serial.x.base': port 0070h is also claimed "
               "by [cmos]"},
      {"0x1FC", "bad.toml:3: key 'serial.x.base': port 0201h is also claimed "
                "by [gameport]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.base);
    EXPECT_EQ(error_of(std::string("inherit = \"default\"\n[serial.x]\n") +
                       "base = " + c.base + "\n[gameport]\npresent = true\n"),
              c.error);
  }
  EXPECT_EQ(error_of("inherit = \"default\"\n[serial.x]\nbase = 0x2E0\n"),
            "(no error)");
}

// A value of the user's profile that clashes with an inherited one is
// reported at the user's line, naming the inherited key's place.
TEST(HostileProfile, ClashesBlameTheUsersKey) {
  struct Case {
    const char *toml, *error;
  } cases[] = {
      {"[ems]\ntotal_pages = 0\n",
       "bad.toml:3: key 'ems.total_pages': fewer pages than the free pages "
       "('ems.free_pages' at default.toml:"},
      {"[dos]\npsp = 0x0050\n",
       "bad.toml:3: key 'dos.psp': the program's 64 KB from 0050:0000 overlap "
       "the "},
      {"[egari]\nat = \"0E00:0010\"\n",
       "bad.toml:3: key 'egari.at': its data overlap the 51 bytes that "
       "'mouse.data_at' places at 0E00:0000 (default.toml:"},
      // The user's port sorts before the built-in one it overlaps.
      {"[serial.aa]\nbase = 0x3F8\n",
       "bad.toml:3: key 'serial.aa.base': overlaps the serial port 'com1' "
       "(default.toml:"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.toml);
    const std::string e =
        error_of(std::string("inherit = \"default\"\n") + c.toml);
    EXPECT_EQ(e.substr(0, strlen(c.error)), c.error) << e;
  }
  // Both keys in the user's file: the check's own key, as before.
  const std::string e = error_of(
      "inherit = \"default\"\n[ems]\ntotal_pages = 0\nfree_pages = 4\n");
  EXPECT_EQ(e.substr(0, 32), "bad.toml:4: key 'ems.free_pages'") << e;
}

// The time limit fires even while the program polls a port whose device
// never moves time on: here port 60h answers the same byte for ever, so
// the warning's wait for C or T never ends.
TEST(HostileKeys, TimeLimitEndsAPollingLoop) {
  auto m = MakeMachine();
  m->add_port(
      0x60, [](sim::Machine &, uint16_t) -> uint8_t { return 0x9C; }, nullptr);
  sim::RunOptions o;
  o.keys = "C";
  o.limit_ms = 2000;
  sim::RunResult r = sim::run_headless(*m, o);
  EXPECT_EQ(r.end, sim::RunResult::End::Limit);
}

// Every file under tests/fuzz/regressions/<target>/ (inputs the fuzz
// targets once failed on) runs through its target again.
std::vector<std::string> Inputs(const std::string &target) {
  std::vector<std::string> out;
  std::string dir = std::string(KORVANE_FUZZ_REGRESSIONS) + "/" + target;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.')
        out.push_back(dir + "/" + e->d_name);
    closedir(d);
  }
  return out;
}

std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FuzzRegressions, ProfileLoader) {
  std::vector<std::string> files = Inputs("profile");
  EXPECT_FALSE(files.empty());
  for (const std::string &f : files) {
    SCOPED_TRACE(f);
    std::string d = Slurp(f);
    fuzz::ProfileLoader(reinterpret_cast<const uint8_t *>(d.data()), d.size());
  }
}

TEST(FuzzRegressions, HostileAnswers) {
  for (const std::string &f : Inputs("answers")) {
    SCOPED_TRACE(f);
    std::string d = Slurp(f);
    fuzz::HostileAnswers(reinterpret_cast<const uint8_t *>(d.data()), d.size());
  }
}

TEST(FuzzRegressions, Outputs) {
  std::vector<std::string> files = Inputs("outputs");
  EXPECT_FALSE(files.empty());
  for (const std::string &f : files) {
    SCOPED_TRACE(f);
    std::string d = Slurp(f);
    fuzz::Outputs(reinterpret_cast<const uint8_t *>(d.data()), d.size());
  }
}

TEST(FuzzRegressions, DamagedCapture) {
  for (const std::string &f : Inputs("capture")) {
    SCOPED_TRACE(f);
    std::string d = Slurp(f);
    fuzz::DamagedCapture(reinterpret_cast<const uint8_t *>(d.data()), d.size());
  }
}

} // namespace
