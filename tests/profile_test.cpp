// Machine profiles: the format's features and its error messages.
#include <gtest/gtest.h>

#include "console/access.h"
#include "platform/sim/core/device.h"
#include "platform/sim/core/profile.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;

// Every expected message below starts with "bad.toml", the name the helper gives the text it
// parses. A profile that raises no error comes back as the literal "(no error)", so accepted and
// refused texts go through the same comparison.
std::string error_of(const std::string &text) {
  return testing_support::ProfileErrorOf(text);
}

TEST(Profile, ErrorsNameFileLineAndKey) {
  struct {
    const char *text, *error;
  } cases[] = {
      {"[bios]\nmodel = 0x1FF\n",
       "bad.toml:2: key 'bios.model': value 511 out of range (0 to 255)"},
      {"[bios]\nmodle = 1\n", "bad.toml:2: key 'bios.modle': unknown key"},
      {"group = \"old\"\n", "bad.toml:1: key 'group': must be \"historic\", "
                            "\"emulator\" or \"scenario\""},
      {"processor = \"Z80\"\n",
       "bad.toml:1: key 'processor': must be \"8088\", \"8086\", \"80188\", "
       "\"80186\", \"80286\", \"80386\", \"80486\" or \"pentium\""},
      {"\n\n[biso]\nmodel = 1\n", "bad.toml:3: key 'biso': unknown key"},
      {"[bios]\ndate = \"1/1/98\"\n",
       "bad.toml:2: key 'bios.date': the BIOS date is 8 characters, MM/DD/YY"},
      {"[dos]\nbreak = 1\n",
       "bad.toml:2: key 'dos.break': expected true or false"},
      {"[[memory]]\nat = \"F000:1\"\ntext = \"x\"\n[[memory]]\nat = "
       "\"G000:0\"\n"
       "text = \"y\"\n",
       "bad.toml:5: key 'memory[1].at': expected a segment:offset address "
       "such as \"F000:FFF5\""},
      {"[[answer]]\nint = 0x2F\nax = 0x10000\n",
       "bad.toml:3: key 'answer[0].ax': value 65536 out of range (0 to 65535)"},
      {"[[answer]]\nint = 0x2F\nout = { ax = 1, cary = true }\n",
       "bad.toml:3: key 'answer[0].out.cary': unknown key"},
      {"\ninherit = \"nonexistent\"\n",
       "bad.toml:2: key 'inherit': no built-in profile named 'nonexistent' "
       "(korvane-sim --list-profiles lists them)"},
      // A misspelt key in a row is unknown, not a missing value.
      {"[[memory]]\nat = \"9000:0000\"\ntxt = \"x\"\n",
       "bad.toml:3: key 'memory[0].txt': unknown key"},
      {"[[memory]]\nadr = \"9000:0000\"\ntext = \"x\"\n",
       "bad.toml:2: key 'memory[0].adr': unknown key"},
      {"[[vector]]\nn = 0x33\nadr = \"0C7A:0010\"\n",
       "bad.toml:3: key 'vector[0].adr': unknown key"},
      {"[[answer]]\nnit = 0x2F\nax = 0x4800\n",
       "bad.toml:2: key 'answer[0].nit': unknown key"},
      {"[clock]\nstart = \"yesterday\"\n",
       "bad.toml:2: key 'clock.start': expected \"YYYY-MM-DD HH:MM:SS\" (years "
       "1980 to 2099)"},
  };
  // The profile text is printed on failure, since the table's cases have no names.
  for (auto &c : cases)
    EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

// Data that does not fit where it goes names its key.
TEST(Profile, DataMustFitWhereItGoes) {
  const std::string mouse = "[mouse]\ndriver = \"microsoft\"\n";
  // Overlaps are judged by linear address, segment * 16 + offset: 0FFF:0010 is 10000h, the first
  // byte of a program at 1000:0000, although the segments differ. Running past the segment is
  // judged by offset: FFF0h + 33 is 10011h, over the 10000h limit. The [dos] table standing after
  // [mouse] makes no difference to the check.
  struct {
    std::string text, error;
  } cases[] = {
      {mouse + "ini_path = \"" + std::string(128, 'A') + "\"\n",
       "bad.toml:3: key 'mouse.ini_path': the path is 128 bytes; a DOS path "
       "holds at most 127"},
      {mouse + "ini_path = \"" + std::string(200000, 'A') + "\"\n",
       "bad.toml:3: key 'mouse.ini_path': the path is 200000 bytes; a DOS "
       "path holds at most 127"},
      {mouse + "data_at = \"1000:8000\"\n",
       "bad.toml:3: key 'mouse.data_at': 33 bytes from 1000:8000 overlap the "
       "program's 64 KB from 1000:0000 ([dos] psp)"},
      {mouse + "data_at = \"0FFF:0010\"\n[dos]\npsp = 0x1000\n",
       "bad.toml:3: key 'mouse.data_at': 33 bytes from 0FFF:0010 overlap the "
       "program's 64 KB from 1000:0000 ([dos] psp)"},
      {mouse + "data_at = \"0E00:FFF0\"\n",
       "bad.toml:3: key 'mouse.data_at': 33 bytes from 0E00:FFF0 run past the "
       "end of the segment"},
      {"[sysconf]\nat = \"FFFF:FF00\"\ntail = [" +
           [] {
             // Builds a TOML list of 300 zeros. With the 10 bytes that come before the tail this
             // makes the 310 of the message, while only 256 bytes are left from offset FF00h.
             std::string b;
             for (int i = 0; i < 300; ++i)
               b += i ? ", 0" : "0";
             return b;
           }() +
           "]\n",
       "bad.toml:3: key 'sysconf.tail': 310 bytes from FFFF:FF00 run past the "
       "end of the segment"},
      {"[sysconf]\nat = \"F000:FFF0\"\ntail = \"PTL\"\n",
       "bad.toml:3: key 'sysconf.tail': 13 bytes from F000:FFF0 overlap the "
       "BIOS date and model bytes at F000:FFF5"},
      // Data the memory managers, the fixed-disk table and the network
      // driver place.
      {"[xms]\nentry = \"1000:0100\"\n",
       "bad.toml:2: key 'xms.entry': 5 bytes from 1000:0100 overlap the "
       "program's 64 KB from 1000:0000 ([dos] psp)"},
      {"[ems]\nat = \"FFFF:0040\"\n",
       "bad.toml:2: key 'ems.at': 18 bytes from FFFF:0000 run past the first "
       "megabyte"},
      {"[dpms]\nrecord_at = \"0D40:FFF0\"\n",
       "bad.toml:2: key 'dpms.record_at': 19 bytes from 0D40:FFF0 run past the "
       "end of the segment"},
      {"[disk_table]\nat = \"F000:FF00\"\n",
       "bad.toml:2: key 'disk_table.at': 368 bytes from F000:FF00 run past the "
       "end of the segment"},
      {"[ipx]\nversion = \"3.12\"\nat = \"1000:0010\"\n",
       "bad.toml:3: key 'ipx.at': 1 bytes from 1000:0010 overlap the program's "
       "64 KB from 1000:0000 ([dos] psp)"},
      {"[sysconf]\nat = \"FFFF:0010\"\n",
       "bad.toml:2: key 'sysconf.at': 10 bytes from FFFF:0010 run past the "
       "first megabyte"},
      {"[egari]\nversion = \"2.00\"\nat = \"1000:0100\"\n",
       "bad.toml:3: key 'egari.at': 2 bytes from 1000:0100 overlap the "
       "program's 64 KB from 1000:0000 ([dos] psp)"},
      {"[dos]\npsp = 0xFFFF\n",
       "bad.toml:2: key 'dos.psp': the program's 64 KB must lie between the "
       "BIOS data area and video memory: a segment from 0x0050 to 0x9000"},
      {"[dos]\npsp = 0\n",
       "bad.toml:2: key 'dos.psp': the program's 64 KB must lie between the "
       "BIOS data area and video memory: a segment from 0x0050 to 0x9000"},
      {"[[memory]]\nat = \"F000:FFFF\"\nword = 0x1234\n",
       "bad.toml:2: key 'memory[0].at': 2 bytes from F000:FFFF run past the "
       "end of the segment"},
      {"[[memory]]\nat = \"FFFF:000F\"\nbytes = [1, 2]\n",
       "bad.toml:2: key 'memory[0].at': 2 bytes from FFFF:000F run past the "
       "first megabyte"},
  };
  // The text is cut to 80 characters because one case holds a 200000-byte path that would flood
  // the log.
  for (auto &c : cases)
    EXPECT_EQ(error_of(c.text), c.error) << c.text.substr(0, 80);
  // Right up to the edges is fine.
  EXPECT_EQ(error_of(mouse + "ini_path = \"" + std::string(127, 'A') + "\"\n"),
            "(no error)");
  // The word fills FFFEh and FFFFh, the segment's last two bytes; one byte higher is the refused
  // case above.
  EXPECT_EQ(error_of("[[memory]]\nat = \"F000:FFFE\"\nword = 0x1234\n"),
            "(no error)");
  // The highest paragraph that fits below the program: 0FFD:0000 is FFD0h, and 33 bytes from there
  // end at FFF0h. From 0FFE:0000 the last byte would be 10000h, the program's first.
  EXPECT_EQ(error_of(mouse + "data_at = \"0FFD:0000\"\n"), "(no error)");
  // 90000h plus 64 KB ends exactly at A0000h, where video memory begins.
  EXPECT_EQ(error_of("[dos]\npsp = 0x9000\n"), "(no error)");
  // The lowest segment allowed: 0050h is linear 500h, just above the BIOS data area.
  EXPECT_EQ(error_of("[dos]\npsp = 0x0050\n"), "(no error)");
  // Two devices' data on the same bytes: whichever is installed second
  // is refused.
  std::string e = error_of(mouse + "[egari]\nversion = \"2.00\"\nat = "
                                   "\"0E00:0020\"\n");
  // Only fragments are looked for, with both keys required, so the test does not depend on which
  // device is named first.
  EXPECT_NE(e.find("overlap the data placed by"), std::string::npos) << e;
  EXPECT_NE(e.find("'egari.at'"), std::string::npos) << e;
  EXPECT_NE(e.find("'mouse.data_at'"), std::string::npos) << e;
  // The longest path leaves the EGA Register Interface's default place.
  EXPECT_EQ(error_of(mouse + "ini_path = \"" + std::string(127, 'A') +
                     "\"\n[egari]\nversion = \"2.00\"\n"),
            "(no error)");
}

// ini_path is a text like any other: UTF-8 in, code page 437 in memory.
TEST(Profile, MouseIniPathInCodePage437) {
  auto m = MakeMachine("[mouse]\ndriver = \"microsoft\"\n"
                       "ini_path = \"C:/MÄUSE/ÜBER.INI\"\n");
  // The path is 17 bytes in code page 437. All 20 bytes are overwritten by the read, so the zero
  // that ends the string must come from the simulated memory, not from this initialiser.
  char path[20] = {};
  peekbuf(0x0E00, 0x0020, path, sizeof path);
  // The literal is split after \x9A because B and E are hex digits and would be taken into the
  // escape.
  EXPECT_EQ(std::string(path), "C:/M\x8EUSE/\x9A"
                               "BER.INI");
  EXPECT_EQ(error_of("[mouse]\ndriver = \"microsoft\"\nini_path = \"C:/€\"\n"),
            "bad.toml:3: key 'mouse.ini_path': text has a character outside "
            "code page 437");
}

// DOS's end-of-file mark after the text is not part of it; a file with
// nothing in it is refused rather than taken for the defaults.
TEST(Profile, EndOfFileMarkAndEmptyFile) {
  struct {
    const char *name;
    std::string text, error;
  } cases[] = {
      {"Ctrl-Z after the text", "[bios]\r\nmodel = 0xF8\r\n\x1A", "(no error)"},
      {"Ctrl-Z padding", "[bios]\nmodel = 0xF8\n\x1A\x1A\x1A", "(no error)"},
      {"no bytes", "", "bad.toml: the file is empty"},
      {"blank lines", " \r\n\t\n", "bad.toml: the file is empty"},
      {"only Ctrl-Z", "\x1A", "bad.toml: the file is empty"},
  };
  for (const auto &c : cases) {
    // Names the failing case, since the texts are mostly control characters and blanks.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_of(c.text), c.error);
  }
  // Only at the end: inside the text it is a stray character.
  EXPECT_EQ(error_of("[bios]\n\x1Amodel = 0xF8\n").rfind("bad.toml:2: ", 0),
            0u);
  // Beyond the lack of an error, this checks that the value right before the mark still reaches
  // the machine, as the BIOS model byte at F000:FFFE.
  sim::Profile p =
      sim::Profile::parse("[bios]\nmodel = 0xF8\n\x1A", "MYPC.TOM");
  auto m = sim::build_machine(p, sim::TimeMode::Virtual);
  EXPECT_EQ(m->rd8(0xF000, 0xFFFE), 0xF8);
}

TEST(Profile, MalformedTomlNamesTheLine) {
  // Only the start of the message is checked, so the syntax error's wording may change but the
  // file and line may not.
  std::string e = error_of("[bios]\nmodel = \n");
  EXPECT_EQ(e.rfind("bad.toml:2: ", 0), 0u) << e;
}

// Each built-in is also built into a machine, which catches data that parses but cannot be placed.
// The list must not be empty, or the loop would pass without testing anything.
TEST(Profile, BuiltinsLoadAndDefaultIsThere) {
  auto names = sim::Profile::builtin_names();
  ASSERT_FALSE(names.empty());
  EXPECT_NE(std::find(names.begin(), names.end(), "default"), names.end());
  for (const std::string &n : names) {
    SCOPED_TRACE(n);
    EXPECT_NO_THROW(
        sim::build_machine(sim::Profile::builtin(n), sim::TimeMode::Virtual));
  }
  EXPECT_THROW(sim::Profile::builtin("no-such-machine"), sim::ProfileError);
}

// Tables are merged key by key: the child's [bios] sets only the model, and the date from the
// parent's [bios] survives.
TEST(Profile, InheritLaysAProfileOverABuiltin) {
  sim::Profile p = sim::Profile::parse(
      "inherit = \"default\"\n[bios]\nmodel = 0xF8\n", "child.toml");
  auto m = sim::build_machine(p, sim::TimeMode::Virtual);
  EXPECT_EQ(m->rd8(0xF000, 0xFFFE), 0xF8);
  EXPECT_EQ(m->rd8(0xF000, 0xFFF5), '0'); // the default's date is kept
  // Errors in the child still name the child's line.
  EXPECT_EQ(error_of("inherit = \"default\"\n[bios]\nmodel = -1\n"),
            "bad.toml:3: key 'bios.model': value -1 out of range (0 to 255)");
}

// One row for each way to give data: text, a byte list, a word, and a fill with a count.
TEST(Profile, MemoryRows) {
  auto m = MakeMachine(R"(
[[memory]]
at = "F000:E076"
text = "DELL"
[[memory]]
at = "C000:0025"
bytes = [0x41, 0x48, 0xC4]
[[memory]]
at = "0040:0013"
word = 0x0280
[[memory]]
at = "9000:0000"
fill = 0xAA
count = 3
)");
  char dell[4];
  peekbuf(0xF000, 0xE076, dell, 4);
  EXPECT_EQ(std::string(dell, 4), "DELL");
  // Third byte of the list: 25h + 2.
  EXPECT_EQ(peekb(0xC000, 0x27), 0xC4);
  EXPECT_EQ(peek(0x40, 0x13), 0x0280);
  EXPECT_EQ(peekb(0x9000, 2), 0xAA);
  // A count of 3 fills offsets 0 to 2, so offset 3 must be untouched.
  EXPECT_EQ(peekb(0x9000, 3), 0x00);
  // FFFFh:0005h is the same byte as F000h:FFF5h.
  EXPECT_EQ(peekb(0xFFFF, 0x0005), peekb(0xF000, 0xFFF5));
}

// A row answers only when every register it lists matches, and it changes only the registers named
// in its out table.
TEST(Profile, ScriptedAnswersMatchRegisters) {
  auto m = MakeMachine(R"(
[[answer]]
int = 0x2F
ax = 0x4800
out = { al = 0xFF }
[[answer]]
int = 0x21
ah = 0x2B
cx = 0x4445
out = { al = 0x00, bx = 0x020A, carry = true }
)");
  REGS r = {};
  r.x.ax = 0x4800;
  int86(0x2F, &r, &r);
  // Only AL was set; AH keeps the 48h of the call.
  EXPECT_EQ(r.x.ax, 0x48FF);
  // AL = 01h is not part of the row, which asks for AH alone, so the call still matches; the
  // answer then clears it.
  r.x.ax = 0x2B01;
  r.x.cx = 0x4445;
  int86(0x21, &r, &r);
  EXPECT_EQ(r.x.ax, 0x2B00);
  EXPECT_EQ(r.x.bx, 0x020A);
  EXPECT_NE(r.x.cflag, 0);
  // No match: nobody answers, the registers come back unchanged.
  r = REGS{};
  // (a valid date: DOS itself refuses invalid ones with AL = FFh)
  r.x.ax = 0x2B01;
  // 1990 is 07C6h, not the 4445h the row wants, so AH = 2Bh alone must not be enough.
  r.x.cx = 1990;
  r.x.dx = 0x0101;
  int86(0x21, &r, &r);
  EXPECT_EQ(r.x.ax, 0x2B01);
  EXPECT_EQ(r.x.cflag, 0);
}

// A vector row sets the interrupt table entry itself, segment and offset, and other vectors keep
// their defaults.
TEST(Profile, VectorRows) {
  auto m = MakeMachine("[[vector]]\nn = 0x33\nat = \"0C7A:0010\"\n");
  FARPTR v = getvect(0x33);
  EXPECT_EQ(v.seg, 0x0C7A);
  EXPECT_EQ(v.off, 0x0010);
  EXPECT_EQ(getvect(0x60).seg, 0xF000); // unused vectors: the ROM's IRET
}

} // namespace
