// Every place where a screen shows that the program departs from the
// original System Korvane (docs/dos.md, "Where the program departs from
// the original"): one row each, the machine that shows it and the text the
// program writes there. A change back to the original breaks its row.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/sim_run.h"

namespace {

using testing_support::Answer;
using testing_support::RunKorvane;

// Keys to each page (Up from Hardware opens the quit prompt; N leaves it
// on Quit, from where Up goes on to Network, About, Help and CMOS).
const char kHardware[] = "C,wait:1500";
const char kSoftware[] = "C,wait:1500,Down";
const char kMemory[] = "C,wait:1500,Down,Down";
const char kVideo[] = "C,wait:1500,Down,Down,Down";
const char kDisk[] = "C,wait:1500,Down,Down,Down,Down";
const char kPorts2[] = "C,wait:1500,Down,Down,Down,Down,Down,PgDn";
const char kCmos[] = "C,wait:1500,Up,N,Up,Up,Up,Up";
const char kNetwork[] = "C,wait:1500,Up,N,Up";

std::string DriveC(const std::string &keys) {
  return "[[disk.drive]]\nletter = \"C\"\nkind = \"fixed\"\n" + keys;
}

struct Departure {
  const char *name;
  const char *keys;
  std::string profile; // laid over base
  int col;             // where the text starts on its row
  std::string text;    // exactly, on one of rows 3-25
  const char *base = "default";
  // Where it matters, the row, whose columns 1-15 (the menu and the
  // panel's left border) must stay as on the machine without the profile
  // (0: any row).
  int row = 0;
};

TEST(Departures, EachShowsOnScreen) {
  const Departure cases[] = {
      {"settings-file path unanswered: Unknown", kHardware,
       Answer("0x33", "ax = 0x0034", "ax = 0x0034"), 34,
       "INI -file path: Unknown"},
      {"settings-file path wrapped at its column", kHardware,
       "[mouse]\nini_path = \"C:\\\\WINDOWS\\\\SYSTEM\\\\DRIVERS\\\\MOUSE\\\\"
       "MOUSE.INI\"\n",
       50, "E\\MOUSE.INI"},
      {"a mouse type beyond its table", kHardware, "[mouse]\ntype = 7\n", 16,
       " Mouse..........: Type: Unknown, Language: English"},
      {"a mouse reset's FFFFh buttons", kHardware,
       "[mouse]\nbuttons = 0xFFFF\n", 34, "Buttons: Two"},
      {"country record: a date format without a text", kSoftware,
       "[country]\ndate_format = 3\n", 36,
       " Date format       : Unknown [0003h]"},
      {"country record: the symbol no longer than its field", kSoftware,
       "[country]\ncurrency_symbol = \"ABCDE\"\nthousands = \"x\"\n", 36,
       " Currency symbol   : ABCDE "},
      // A carriage return would take the blank after it to column 1.
      {"control bytes as blanks", kSoftware, "[country]\ndate_sep = \"\\r\"\n",
       16, std::string(20, ' ') + " Date separator    :   ", "default", 15},
      {"a page longer than the panel goes on after Page Down",
       "C,I,wait:1500,Down", "", 49, "Press <Page Down> to continue.",
       "tsr_all"},
      {"an A20 switch number beyond its table", kMemory,
       "[a20]\nhandler = 0\nspeed = 3\n", 16,
       " A20 handler............: Handler number: 0 [Unknown]"},
      {"EMS total in 32 bits", kMemory,
       "[ems]\ntotal_pages = 4096\nfree_pages = 4096\nversion = 0x32\n", 16,
       " Expanded memory (EMS)..: Total: 65536KB"},
      {"VCPI total in 32 bits", kMemory,
       "[vcpi]\nversion = \"1.00\"\nfree_pages = 20000\n", 42,
       "Available: 80000KB"},
      {"DPMI processor beyond its table", kMemory, "[dpmi]\ncpu = 5\n", 42,
       "Processor: ?????"},
      {"XMS driver without its entry point", kMemory,
       "[xms]\nentry_query = false\n", 16,
       " Extended memory (XMS)..: Not installed"},
      {"Genoa's signature as bytes", kVideo,
       "[video_rom]\nchipset = \"genoa\"\ngenoa_model = 0x33\n", 16,
       " Video adapter.........: Genoa 5100/5200"},
      {"disk space unsigned", kDisk,
       DriveC("sectors_per_cluster = 128\nclusters = 65524\n"
              "free_clusters = 40000\n"),
       47, "2621440000 B"},
      {"disk space beyond 32 bits", kDisk,
       DriveC("bytes_per_sector = 4096\nsectors_per_cluster = 64\n"
              "clusters = 65535\nfree_clusters = 1000\n"),
       47, "over 4294967295 B"},
      {"CD-ROM extension with no drive", kDisk,
       "[[disk.drive]]\nletter = \"D\"\nkind = \"fixed\"\nclusters = 10\n", 47,
       "MSCDEX, version 2.23 (?)"},
      {"no blank over the border", kDisk,
       Answer("0x2F", "ax = 0x1100", "al = 0x01"), 47,
       "Not installed [Not OK to install]\xB3"},
      {"media record filled with FFh", kDisk, "[dos]\nversion = \"3.30\"\n", 47,
       "Error occured [0001h]"},
      {"current directory whole", kDisk,
       DriveC("directory = \"PROGRAMS\\\\GAMES\\\\DOOM2\\\\SAVES\\\\BACKUPS"
              "\\\\1998\\\\FEBRUARY\\\\WEEK07\\\\SLOT0001\"\n"),
       47, "CKUPS\\1998\\FEBRUARY\\WEEK07\\SLOT0 \xB3"},
      {"game port probe turned round", kPorts2, "[gameport]\naxes = [40, 55]\n",
       16, " Gameport.......: Present/Not present"},
      {"CMOS page finds PTL at 0Eh", kCmos, "[cmos]\nhard_disks = [48, 0]\n",
       16, " 1st Hard disk...: Cylinders: ", "phoenix-486"},
      {"no standard CMOS: its own place", kCmos, "", 16,
       " Not *standard* CMOS detected", "xt-clone"},
      // (the keys to the page take four seconds of the machine's time)
      {"CMOS clock in 12-hour mode", kCmos,
       "[clock]\nstart = \"1998-02-10 13:10:00\"\n[cmos]\nhour_mode = 12\n", 16,
       " Time:...........: 01:10:04 PM"},
      {"CMOS month beyond its table", kCmos, "[cmos.set]\n0x08 = 0x13\n", 16,
       " Date:...........: 10 ???, 1998"},
      {"network text on two rows", kNetwork,
       Answer("0x2A", "ah = 0x00", "ah = 0x01"), 16,
       "                      NetWare/10NET installed"},
      {"IPX driver without a version", kNetwork, "[ipx]\ninstalled = true\n",
       16, " Not known network detected."},
      {"clock: names beyond the tables", kHardware,
       Answer("0x21", "ah = 0x2A", "ax = 0x2A09, cx = 1998, dx = 0x0D0A"), 54,
       "\xB3 ??? 10-??\?-1998"},
      {"clock: a field too long", kHardware,
       Answer("0x21", "ah = 0x2A", "ax = 0x2A02, cx = 1998, dx = 0x0264"), 54,
       "\xB3 Tue ?\?-??\?-???? ??:??:??"},
  };
  for (const Departure &c : cases) {
    SCOPED_TRACE(c.name);
    const sim::Snapshot s = RunKorvane(c.keys, c.profile, {}, c.base).screen;
    int found = 0;
    for (int y = 3; y <= 25 && !found; ++y)
      if ((!c.row || y == c.row) &&
          s.raw(y, c.col, int(c.text.size())) == c.text)
        found = y;
    EXPECT_NE(found, 0) << "not on the screen:\n" << s.text();
    if (c.row) {
      EXPECT_EQ(s.raw(c.row, 1, 15),
                RunKorvane(c.keys, "", {}, c.base).screen.raw(c.row, 1, 15));
    }
  }
}

} // namespace
