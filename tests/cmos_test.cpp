// CMOS page: diagnostics rows, the clock's hours and dates, floppy and hard
// disk types, both checksum layouts, the machine without a CMOS, masked
// reads, the continuation panel; and the CMOS/RTC model's clock.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/access.h"
#include "pages/cmos/cmos.h"
#include "platform/sim/chips/cmos.h"
#include "platform/sim/core/profile.h"
#include "platform/sim/harness/screen.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;

// The page drawn on a machine made from base with toml over it, and the
// machine (for its CMOS log).
struct Drawn {
  // Owns the machine so that it outlives Draw: tests go on to read the CMOS access log and the
  // interrupt state from it after the page is done.
  std::unique_ptr<sim::Machine> m;
  // Screen as it stood once the page returned; later changes to m do not show here.
  sim::Snapshot s;
};

// The order is fixed: GetCMOSInfo takes no machine as an argument, so the simulated one has to be
// made first, and the snapshot has to follow the drawing. The toml text is laid over the base
// profile, so a test names just the settings it cares about.
Drawn Draw(const std::string &toml, const std::string &base = "default") {
  Drawn d;
  d.m = MakeMachine(toml, base);
  KorvaneCMOS::GetCMOSInfo();
  d.s = sim::snapshot(*d.m);
  return d;
}

// Raw text of row y from column x to column 79, trailing blanks removed.
std::string Text(const sim::Snapshot &s, int y, int x = 16) {
  // The default column 16 is where the page's panel text starts, so expected strings begin with
  // the panel's leading blank. A row with nothing on it compares equal to "".
  return testing_support::RowText(s, y, x);
}

// One machine and one row to check on it. Where a setting affects several rows, the same toml is
// repeated in several cases with different row numbers. The toml member is a std::string because
// some cases join a shared prefix to their own keys.
struct RowsCase {
  const char *name;
  std::string toml;
  const char *base;
  int row;
  const char *text; // from column 16
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of a dump of the
// struct's bytes. It has internal linkage, hence maybe_unused.
[[maybe_unused]] void PrintTo(const RowsCase &c, std::ostream *out) {
  *out << c.name;
}

class Rows : public testing::TestWithParam<RowsCase> {};

// A machine is made afresh for every case, so no CMOS contents carry over from one to the next.
// The comparison takes the row through to column 79, so stray text after the expected words fails
// too; on failure the full screen is printed.
TEST_P(Rows, ShowAsRead) {
  const RowsCase &c = GetParam();
  Drawn d = Draw(c.toml, c.base);
  EXPECT_EQ(Text(d.s, c.row), c.text) << d.s.text();
}

// Base profile with the AT layout: century at 32h, checksum at 2Eh and 2Fh. With no diagnostic bit
// below bit 7 set and no disk geometry, the page's rows are fixed: diagnostics 4, date 5, time 6,
// floppies 9 and 10, disks 11 and 12, checksum 15.
const char kAt[] = "default";

// Each set diagnostic bit after bit 7 takes a row of its own at column 33;
// bit 7's message shares the label's row.
INSTANTIATE_TEST_SUITE_P(
    Diagnostics, Rows,
    testing::Values(
        RowsCase{"none", "[cmos]\ndiagnostics = 0\n", kAt, 4,
                 " Diagnostics.....: OK"},
        RowsCase{"C0h label row", "[cmos]\ndiagnostics = 0xC0\n", kAt, 4,
                 " Diagnostics.....: Clock lost power"},
        RowsCase{"C0h next row", "[cmos]\ndiagnostics = 0xC0\n", kAt, 5,
                 "                 Incorrect checksum"},
        RowsCase{"C0h date after", "[cmos]\ndiagnostics = 0xC0\n", kAt, 6,
                 " Date:...........: 10 February, 1998"},
        RowsCase{"bit 6 alone leaves the label row",
                 "[cmos]\ndiagnostics = "
                 "0x40\n",
                 kAt, 4, " Diagnostics.....:"},
        RowsCase{"bits 5 and 0", "[cmos]\ndiagnostics = 0x21\n", kAt, 6,
                 "                 Timeout while reading adaptor ID"},
        RowsCase{"bit 3", "[cmos]\ndiagnostics = 0x08\n", kAt, 5,
                 "                 Disk drive/controller initialization "
                 "failed"}));

// The hour in 12-hour form; the clock's own 12-hour mode marks the
// afternoon with bit 7.
INSTANTIATE_TEST_SUITE_P(
    Hours, Rows,
    testing::Values(
        RowsCase{"midnight", "[clock]\nstart = \"1998-02-10 00:00:30\"\n", kAt,
                 6, " Time:...........: 12:00:30 AM"},
        RowsCase{"before noon", "[clock]\nstart = \"1998-02-10 11:59:59\"\n",
                 kAt, 6, " Time:...........: 11:59:59 AM"},
        RowsCase{"noon", "[clock]\nstart = \"1998-02-10 12:00:00\"\n", kAt, 6,
                 " Time:...........: 12:00:00 PM"},
        RowsCase{"23h", "[clock]\nstart = \"1998-02-10 23:05:00\"\n", kAt, 6,
                 " Time:...........: 11:05:00 PM"},
        RowsCase{"09h", "[clock]\nstart = \"1998-02-10 09:07:08\"\n", kAt, 6,
                 " Time:...........: 09:07:08 AM"},
        RowsCase{"no hour of the day", "[cmos.set]\n0x04 = 0x25\n", kAt, 6,
                 " Time:...........: 25:05:09 AM"},
        RowsCase{"12-hour mode, midnight",
                 "[clock]\nstart = \"1998-02-10 00:10:00\"\n[cmos]\nhour_mode "
                 "= 12\n",
                 kAt, 6, " Time:...........: 12:10:00 AM"},
        RowsCase{"12-hour mode, noon",
                 "[clock]\nstart = \"1998-02-10 12:10:00\"\n[cmos]\nhour_mode "
                 "= 12\n",
                 kAt, 6, " Time:...........: 12:10:00 PM"},
        RowsCase{"12-hour mode, 13h",
                 "[clock]\nstart = \"1998-02-10 13:10:00\"\n[cmos]\nhour_mode "
                 "= 12\n",
                 kAt, 6, " Time:...........: 01:10:00 PM"}));

INSTANTIATE_TEST_SUITE_P(
    Dates, Rows,
    testing::Values(
        RowsCase{"BCD bytes",
                 "[cmos.set]\n0x07 = 0x21\n0x08 = 0x12\n0x09 = "
                 "0x95\n0x32 = 0x19\n",
                 kAt, 5, " Date:...........: 21 December, 1995"},
        RowsCase{"a month above 12", "[cmos.set]\n0x08 = 0x13\n", kAt, 5,
                 " Date:...........: 10 ???, 1998"},
        RowsCase{"month 0", "[cmos.set]\n0x08 = 0x00\n", kAt, 5,
                 " Date:...........: 10 ???, 1998"},
        RowsCase{"PS/2 century at 37h",
                 "[clock]\nstart = \"2001-07-04 10:00:00\"\n[cmos.set]\n0x32 "
                 "= 0x19\n",
                 "ibm-ps2-80", 5, " Date:...........: 04 July, 2001"},
        RowsCase{"AT century at 32h", "[cmos.set]\n0x37 = 0x20\n", kAt, 5,
                 " Date:...........: 10 February, 1998"}));

// Drive A is the high nibble of the floppy byte and B the low one: 41h is type 4 (1.44MB) for A
// and type 1 (360KB) for B. Nibble 0 means none, and the types above 5 tried here, 7 and 0Fh, are
// shown as unknown with their number. Equipment 30h sets both video bits, giving Monochrome, and
// leaves the coprocessor bit clear. Base memory is stored low byte first: 80h at 15h and 02h at
// 16h make 0280h, or 640 KB.
INSTANTIATE_TEST_SUITE_P(
    Floppies, Rows,
    testing::Values(RowsCase{"41h A", "[cmos]\nfloppy = 0x41\n", kAt, 9,
                             " Floppy drive A..: 3.5inch 1.44MB"},
                    RowsCase{"41h B", "[cmos]\nfloppy = 0x41\n", kAt, 10,
                             " Floppy drive B..: 5.25inch 360KB"},
                    RowsCase{"70h A", "[cmos]\nfloppy = 0x70\n", kAt, 9,
                             " Floppy drive A..: Unknown error [07h]"},
                    RowsCase{"70h B", "[cmos]\nfloppy = 0x70\n", kAt, 10,
                             " Floppy drive B..: None installed"},
                    RowsCase{"5Fh A", "[cmos]\nfloppy = 0x5F\n", kAt, 9,
                             " Floppy drive A..: 3.5inch 2.88MB"},
                    RowsCase{"5Fh B", "[cmos]\nfloppy = 0x5F\n", kAt, 10,
                             " Floppy drive B..: Unknown error [0Fh]"},
                    RowsCase{"video and coprocessor bits",
                             "[cmos]\nequipment = 0x30\n", kAt, 7,
                             " Video type......: Monochrome"},
                    RowsCase{"no coprocessor", "[cmos]\nequipment = 0x30\n",
                             kAt, 8, " Co-processor....: None installed"},
                    RowsCase{"base memory",
                             "[cmos.set]\n0x15 = 0x80\n0x16 = 0x02\n", kAt, 13,
                             " Base Memory.....: 640 KB"}));

// Hard disk types. Phoenix's user-defined types need the "PTL" signature
// where the Hardware page finds it (offset 0Eh of the configuration
// table).
const char kPTLAt0D[] = "[sysconf]\ntail = [0, 0, 4, 0x50, 0x54, 0x4C, 0]\n";
// A disk without geometry takes one row and one with geometry takes five, which decides the row
// numbers: with type 47 on row 11, type 49's cylinders are on row 12 and its heads on 13, while a
// first disk of type 48 has its landing zone on 14 and precompensation on 15. Types 48 and 49 show
// geometry on the Phoenix profile; without the signature in its exact place, type 48 stays a bare
// number.
INSTANTIATE_TEST_SUITE_P(
    HardDisks, Rows,
    testing::Values(
        RowsCase{"none", "[cmos]\nhard_disks = [0, 0]\n", kAt, 11,
                 " 1st Hard disk...: IBM ESDI/IBM SCSI/None installed"},
        RowsCase{"second none", "[cmos]\nhard_disks = [0, 0]\n", kAt, 12,
                 " 2nd Hard disk...: None installed"},
        RowsCase{"type 47 without Phoenix", "[cmos]\nhard_disks = [47, 0]\n",
                 kAt, 11, " 1st Hard disk...: Type: 47"},
        RowsCase{"type 48 without Phoenix", "[cmos]\nhard_disks = [48, 0]\n",
                 kAt, 11, " 1st Hard disk...: Type: 48"},
        RowsCase{"PTL one byte early is no Phoenix BIOS",
                 std::string(kPTLAt0D) + "[cmos]\nhard_disks = [48, 0]\n", kAt,
                 11, " 1st Hard disk...: Type: 48"},
        RowsCase{"type 47 with Phoenix", "[cmos]\nhard_disks = [47, 49]\n",
                 "phoenix-486", 11, " 1st Hard disk...: Type: 47"},
        RowsCase{"type 49 with Phoenix", "[cmos]\nhard_disks = [47, 49]\n",
                 "phoenix-486", 12, " 2nd Hard disk...: Cylinders: 989"},
        RowsCase{"type 49 heads", "[cmos]\nhard_disks = [47, 49]\n",
                 "phoenix-486", 13, "                   Heads    : 12"},
        RowsCase{"type 48 with Phoenix", "", "phoenix-486", 14,
                 "                   LZ       : 1024"},
        RowsCase{"type 48 precompensation", "", "phoenix-486", 15,
                 "                   PreComp  : 65535"},
        RowsCase{"PS/2 types in 11h and 12h", "[cmos]\nhard_disks = [0, 1]\n",
                 "ibm-ps2-80", 12, " 2nd Hard disk...: Cylinders: 306"}));

// The fullest page that fits one panel: eight rows down to floppy B, five for each of two disks
// and three for memory and checksum make 21, exactly rows 3 to 23. One more row would need the
// continuation panel.
TEST(CmosPage, NormalLayoutFillsRowsThreeToTwentyThree) {
  Drawn d = Draw("", "ibm-pc-at");
  const char *rows[] = {
      " Battery status..: OK",
      " Diagnostics.....: OK",
      " Date:...........: 23 November, 1987",
      " Time:...........: 11:45:00 AM",
      " Video type......: EGA/VGA",
      " Co-processor....: None installed",
      " Floppy drive A..: 5.25inch 1.2MB",
      " Floppy drive B..: None installed",
      " 1st Hard disk...: Cylinders: 733",
      "                   Heads    : 5",
      "                   Sectors  : 17",
      "                   LZ       : 732",
      "                   PreComp  : 300",
      " 2nd Hard disk...: Cylinders: 615",
      "                   Heads    : 4",
      "                   Sectors  : 17",
      "                   LZ       : 615",
      "                   PreComp  : 300",
      " Base Memory.....: 640 KB",
      " XMS Memory......: 0 KB",
      " CMOS Chksum.....: OK",
  };
  // The array starts at screen row 3, hence the offset.
  for (int y = 3; y <= 23; ++y)
    EXPECT_EQ(Text(d.s, y), rows[y - 3]) << "row " << y;
  // The attribute's high nibble is the background and the low nibble the foreground. Column 16 is
  // the panel's leading blank, 35 the C of "Cylinders" and 47 the second digit of 733.
  EXPECT_EQ(d.s.at(16, 11).attr, 0x17); // label light grey on blue
  EXPECT_EQ(d.s.at(35, 11).attr, 0x17); // sub-label too
  EXPECT_EQ(d.s.at(47, 11).attr, 0x1D); // value light magenta
  // The blank just before "Heads": the padding under the label has the label's colours.
  EXPECT_EQ(d.s.at(34, 12).attr, 0x17);
}

// Heads are one byte at offset 2 of the 16-byte table entry, here F000:E413. Setting the next
// byte, E414h, to FFh exposes a 16-bit read, which would give FF04h, or 65284 heads, instead of 4.
TEST(CmosPage, HeadsAreTheByteAtOffsetTwo) {
  // Type 2's entry with a non-zero byte after the heads.
  Drawn d = Draw("[cmos]\nhard_disks = [2, 0]\n[[memory]]\nat = "
                 "\"F000:E414\"\nbytes = [0xFF]\n");
  // The cylinders, at offset 0 of the same entry, are unaffected by the changed byte.
  EXPECT_EQ(Text(d.s, 11), " 1st Hard disk...: Cylinders: 615");
  EXPECT_EQ(Text(d.s, 12), "                   Heads    : 4");
}

// Checksum: the AT sums 10h-2Dh and stores it at 2Eh (high), 2Fh (low);
// the PS/2 sums 10h-31h and stores it at 32h (low), 33h (high).
const char kZero[] =
    "[cmos]\nfloppy = 0\nequipment = 0\nbase_kb = 0\nextended_kb = "
    "0\nhard_disks = [0, 0]\nuser_disk_1 = { cylinders = 0, heads = 0, "
    "precomp = 0, landing = 0, sectors = 0 }\n";
// kZero clears the fields that feed the sum, so the computed value is 0000h plus whatever a case
// adds. It ends inside the [cmos] table, so checksum and layout must be appended before any
// [cmos.set] header, or they would land in the wrong table. 1234h would show as 3412h if the bytes
// were swapped. The byte at 31h tells the ranges apart: 7 there leaves the AT sum alone but makes
// the PS/2 sum 0007h.
INSTANTIATE_TEST_SUITE_P(
    Checksums, Rows,
    testing::Values(
        RowsCase{"AT all zero", std::string(kZero) + "checksum = 0\n", kAt, 15,
                 " CMOS Chksum.....: OK"},
        RowsCase{"AT stored 0001h", std::string(kZero) + "checksum = 1\n", kAt,
                 15, " CMOS Chksum.....: Unknown error: 0001h should be 0000h"},
        RowsCase{"AT stored high byte first",
                 std::string(kZero) + "checksum = 0x1234\n", kAt, 15,
                 " CMOS Chksum.....: Unknown error: 1234h should be 0000h"},
        RowsCase{"AT counts 2Dh",
                 std::string(kZero) + "checksum = 0\n[cmos.set]\n0x2D = 5\n",
                 kAt, 15,
                 " CMOS Chksum.....: Unknown error: 0000h should be 0005h"},
        RowsCase{"AT leaves out 31h",
                 std::string(kZero) + "checksum = 0\n[cmos.set]\n0x31 = 7\n",
                 kAt, 15, " CMOS Chksum.....: OK"},
        RowsCase{"PS/2 right", "", "ibm-ps2-80", 15, " CMOS Chksum.....: OK"},
        RowsCase{"PS/2 stored low byte first",
                 std::string(kZero) + "layout = \"ps2\"\nchecksum = 0x1234\n",
                 "ibm-ps2-80", 15,
                 " CMOS Chksum.....: Unknown error: 1234h should be 0000h"},
        RowsCase{"PS/2 counts 31h",
                 std::string(kZero) +
                     "layout = \"ps2\"\nchecksum = 0\n[cmos.set]\n0x31 = 7\n",
                 "ibm-ps2-80", 15,
                 " CMOS Chksum.....: Unknown error: 0000h should be 0007h"},
        RowsCase{"dead battery", "", "dead-battery", 3,
                 " Battery status..: Dead/Disconnected"}));

// The message replaces the whole page: rows 4 to 23 stay blank.
TEST(CmosPage, WithoutCmosOnlySaysSo) {
  Drawn d = Draw("", "xt-clone");
  EXPECT_EQ(Text(d.s, 3), " Not *standard* CMOS detected");
  EXPECT_EQ(d.s.at(17, 3).attr, 0x17);
  for (int y = 4; y <= 23; ++y)
    EXPECT_EQ(Text(d.s, y), "") << "row " << y;
  // The decision must be made without probing: not one index write or data read may reach the
  // chip.
  EXPECT_EQ(d.m->find<sim::Cmos>()->accesses().size(), 0u);
}

// The model bytes of the PC, XT and PCjr families decide it even when the
// BIOS answers the configuration call: ports 70h and 71h may be other
// hardware there, so they are not touched.
TEST(CmosPage, PcXtAndPcjrModelBytesHaveNoCmos) {
  // Each value goes into both the BIOS model byte and the configuration table, so the two sources
  // agree and the answered call gives no ground for reading the CMOS.
  for (const char *model : {"0xFF", "0xFE", "0xFD", "0xFB"}) {
    auto m = MakeMachine(std::string("[bios]\nmodel = ") + model +
                         "\n[sysconf]\nmodel = " + model +
                         "\n[cmos]\npresent = false\n");
    // Recording starts before the page is drawn, so that port_log covers all of the page's port
    // accesses.
    m->start_recording();
    KorvaneCMOS::GetCMOSInfo();
    const sim::Snapshot s = sim::snapshot(*m);
    EXPECT_EQ(Text(s, 3), " Not *standard* CMOS detected") << model;
    EXPECT_EQ(Text(s, 4), "") << model;
    for (const auto &a : m->port_log())
      EXPECT_TRUE(a.port != 0x70 && a.port != 0x71) << model;
  }
}

// A failed configuration call says nothing about the CMOS, so it must not lead to the "Not
// *standard*" message; the battery row in its place shows that the page went on to read the chip.
TEST(CmosPage, AnAtWithoutTheConfigurationServiceStillHasItsCmos) {
  Drawn d = Draw("[sysconf]\nsupported = false\n");
  EXPECT_EQ(Text(d.s, 3), " Battery status..: OK");
}

// An index write to 70h and the data read from 71h belong together. An interrupt handler that
// selected another index in between would make the page read the wrong byte, so interrupts have to
// be off across the pair.
TEST(CmosPage, EveryReadIsMaskedFromIndexToData) {
  Drawn d = Draw("", "phoenix-486");
  const auto &log = d.m->find<sim::Cmos>()->accesses();
  // Guards against a loop that passes because hardly anything was logged.
  ASSERT_GT(log.size(), 60u);
  for (size_t k = 0; k < log.size(); ++k) {
    const sim::Cmos::Access &a = log[k];
    EXPECT_TRUE(a.masked) << "access " << k << " at port " << a.port;
    // The page reads data and does not write it, and the access just before must be the index
    // write. The ASSERT on k comes first because k - 1 would wrap around at 0.
    if (a.port == 0x71) {
      EXPECT_FALSE(a.write) << "access " << k;
      ASSERT_GT(k, 0u);
      EXPECT_EQ(log[k - 1].port, 0x70) << "access " << k;
    } else {
      // Bit 7 of the value written to 70h masks the NMI, so indexes have to stay below 80h.
      EXPECT_LT(a.value, 0x80) << "the NMI stays enabled";
    }
  }
  // The masking has to be undone: once the page is drawn, both the NMI and ordinary interrupts are
  // enabled.
  EXPECT_FALSE(d.m->find<sim::Cmos>()->nmi_masked());
  EXPECT_TRUE(d.m->interrupts_enabled);
}

// Drawn while the clock updates its time bytes (they read FFh for the
// update's 2 ms): the page waits for the update's end.
TEST(CmosPage, ClockReadOutsideItsUpdate) {
  // Microseconds into the update: its very start, a little later, and the last one before it ends
  // at 1984.
  for (uint64_t into : {0ull, 100ull, 1983ull}) {
    auto m = MakeMachine("[clock]\nstart = \"1998-02-10 14:05:09\"\n");
    // Moves to the next whole second plus into. With 250000 us gone in the current second, that is
    // 750000 + into; exactly on a second, it is a full second more.
    m->advance_us(1000000 - m->now_us() % 1000000 + into);
    KorvaneCMOS::GetCMOSInfo();
    const sim::Snapshot s = sim::snapshot(*m);
    EXPECT_EQ(Text(s, 5), " Date:...........: 10 February, 1998") << into;
    // The start time ends in :09 and the update carries it to :10. Reading too early would give
    // FFh bytes here.
    EXPECT_EQ(Text(s, 6), " Time:...........: 02:05:10 PM") << into;
  }
}

TEST(CmosPage, LongPageGoesOnAfterPageDown) {
  // Seven diagnostic rows and two disks with geometry: the second disk
  // goes to a fresh panel; nothing is written on rows 24 and 25.
  // (the Ports page waits for Page Down between its two screens)
  const std::string keys =
      "C,wait:1300,Down,Down,Down,Down,Down,PgDn,Down,Down,PgDn";
  // With a dump for each entry of keys, dumps[9] is the screen after the last Down and dumps[10]
  // the one after the final PgDn.
  sim::RunOptions o;
  o.dump_each = true;
  // 7Fh sets bits 6 to 0 but not 7, so the label row 4 has no message and the seven messages fill
  // rows 5 to 11, bit 0 last. That pushes the first disk to rows 18 to 22 and leaves row 23 for
  // the prompt, with no room for the second disk's five rows.
  sim::RunResult r = testing_support::RunKorvane(
      keys, "[cmos]\ndiagnostics = 0x7F\n", o, "ibm-pc-at");
  ASSERT_GE(r.dumps.size(), 11u);
  const sim::Snapshot &first = r.dumps[9].screen;
  EXPECT_EQ(Text(first, 11), "                 Timeout while reading adaptor "
                             "ID");
  EXPECT_EQ(Text(first, 18), " 1st Hard disk...: Cylinders: 733");
  EXPECT_EQ(Text(first, 22), "                   PreComp  : 300");
  EXPECT_EQ(Text(first, 23, 49), "Press <Page Down> to continue.");
  // Compared with an earlier screen, taken before the CMOS page was opened, to show that the long
  // page did not spill onto this row.
  EXPECT_EQ(first.line(24), r.dumps[1].screen.line(24));
  EXPECT_EQ(first.raw(25, 2, 20), "Information on CMOS.");
  const sim::Snapshot &next = r.dumps[10].screen;
  EXPECT_EQ(Text(next, 3), " 2nd Hard disk...: Cylinders: 615");
  EXPECT_EQ(Text(next, 8), " Base Memory.....: 640 KB");
  EXPECT_EQ(Text(next, 10), " CMOS Chksum.....: OK");
  // Row 11 held the adaptor timeout message on the first panel, so a blank here shows that the old
  // panel was cleared before the second was drawn.
  EXPECT_EQ(Text(next, 11), "");
}

// --- the CMOS/RTC model -------------------------------------------------

byte Read(byte index) {
  // The index has to be written first, since 71h gives the byte last selected through 70h. An
  // index with bit 7 clear also leaves the NMI unmasked.
  outportb(0x70, index);
  return inportb(0x71);
}

// Expected values are BCD, as the chip holds them. 14:05:09 plus 61 seconds is 14:06:10; the other
// cases cross the end of February in a common and a leap year, and the end of a century, where the
// year byte goes from 99h to 00h without a carry into 32h.
TEST(CmosClock, MovesWithMachineTimeThroughTheCalendar) {
  struct {
    const char *start;
    uint64_t seconds;
    byte sec, min, hour, date, month, year;
  } cases[] = {
      {"1998-02-10 14:05:09", 61, 0x10, 0x06, 0x14, 0x10, 0x02, 0x98},
      {"1998-02-28 23:59:59", 1, 0x00, 0x00, 0x00, 0x01, 0x03, 0x98},
      {"1996-02-28 23:59:59", 1, 0x00, 0x00, 0x00, 0x29, 0x02, 0x96},
      {"1999-12-31 23:59:58", 2, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00},
  };
  for (const auto &c : cases) {
    auto m = MakeMachine(std::string("[clock]\nstart = \"") + c.start + "\"\n");
    // Read 2 ms after an update, when the time bytes are defined again.
    m->advance_us(c.seconds * 1000000 + 2000);
    EXPECT_EQ(Read(0x00), c.sec) << c.start;
    EXPECT_EQ(Read(0x02), c.min) << c.start;
    EXPECT_EQ(Read(0x04), c.hour) << c.start;
    EXPECT_EQ(Read(0x07), c.date) << c.start;
    EXPECT_EQ(Read(0x08), c.month) << c.start;
    EXPECT_EQ(Read(0x09), c.year) << c.start;
    // The century byte is the BIOS's: the clock leaves it.
    EXPECT_EQ(Read(0x32), 0x19) << c.start;
  }
}

// In this mode bit 7 of the hour marks the afternoon, on top of a BCD hour from 1 to 12: noon is
// 12h + 80h = 92h and 1 PM is 81h, while midnight is a plain 12h. The whole-second steps after the
// first keep the reads 2 ms past the turn of a second.
TEST(CmosClock, TwelveHourModeTurnsAtNoonAndMidnight) {
  auto m = MakeMachine("[clock]\nstart = \"1998-02-10 11:59:59\"\n[cmos]\n"
                       "hour_mode = 12\n");
  m->advance_us(2000); // clear of each update's 2 ms
  EXPECT_EQ(Read(0x04), 0x11);
  m->advance_us(1000000);
  EXPECT_EQ(Read(0x04), 0x92); // 12 PM
  m->advance_us(3600ull * 1000000);
  EXPECT_EQ(Read(0x04), 0x81); // 1 PM
  m->advance_us(11ull * 3600 * 1000000);
  EXPECT_EQ(Read(0x04), 0x12); // 12 AM of the next day
  EXPECT_EQ(Read(0x07), 0x11);
}

TEST(CmosClock, StatusRegisters) {
  auto m = MakeMachine("");
  EXPECT_EQ(Read(0x0A), 0x26);
  EXPECT_EQ(Read(0x0B), 0x02);
  EXPECT_EQ(Read(0x0D), 0x80);
  // This is 200 us before the next second, so status A already announces the update with bit 7:
  // 26h becomes A6h.
  m->advance_us(999800); // within 244 us of the update
  EXPECT_EQ(Read(0x0A), 0xA6);
  m->advance_us(1000);
  EXPECT_EQ(Read(0x0C) & 0x10, 0x10); // update ended
  // The same read twice in a row: the first returns the flag and clears it, so the order of these
  // two checks matters.
  EXPECT_EQ(Read(0x0C) & 0x10, 0x00); // cleared by the read
  // SET halts the clock; writes to D are ignored.
  outportb(0x70, 0x0B);
  // 82h is SET (80h) added to the 02h already there, so the 24-hour setting is kept.
  outportb(0x71, 0x82);
  outportb(0x70, 0x0D);
  outportb(0x71, 0x00);
  EXPECT_EQ(Read(0x0D), 0x80);
  const byte sec = Read(0x00);
  m->advance_us(5000000);
  // Five seconds of machine time pass without moving the seconds byte, because SET is still on.
  EXPECT_EQ(Read(0x00), sec);
  // A 64-byte CMOS wraps its index; bit 7 masks the NMI.
  EXPECT_EQ(Read(0x40 | 0x0B), 0x82);
  // 8Dh is 80h + 0Dh: it masks the NMI and still selects register D, as the 80h read back from 71h
  // confirms.
  outportb(0x70, 0x8D);
  EXPECT_TRUE(m->find<sim::Cmos>()->nmi_masked());
  EXPECT_EQ(inportb(0x71), 0x80);
}

// All ten bytes from 00h to 09h, alarms and weekday included, read FFh during the update, while
// status A and the RAM stay readable.
TEST(CmosClock, TimeBytesUndefinedDuringTheUpdate) {
  auto m = MakeMachine("[clock]\nstart = \"1998-02-10 14:05:09\"\n");
  // Lands 1000 us into the next update, whatever part of the current second has passed.
  m->advance_us(1000000 - m->now_us() % 1000000 + 1000);
  for (byte index = 0; index <= 9; ++index)
    EXPECT_EQ(Read(index), 0xFF) << int(index);
  EXPECT_EQ(Read(0x0A), 0xA6);
  EXPECT_EQ(Read(0x32), 0x19); // RAM reads as ever
  // 1000 + 984 = 1984 us, the first moment after the update: bit 7 of status A drops and the
  // seconds show the new value, 10h.
  m->advance_us(984);
  EXPECT_EQ(Read(0x0A), 0x26);
  EXPECT_EQ(Read(0x00), 0x10);
}

// Messages are compared whole: file, line, full dotted key and reason. The line is 2 because the
// key follows its table header. Address 40h is refused because no size is given and the default
// CMOS has 64 bytes, 00h to 3Fh. A key inside an inline table is named by its full path too.
TEST(CmosProfile, ErrorsNameTheKey) {
  struct {
    const char *text, *error;
  } cases[] = {
      {"[cmos]\nsize = 100\n", "bad.toml:2: key 'cmos.size': 64 or 128 bytes"},
      {"[cmos]\nlayout = \"xt\"\n",
       "bad.toml:2: key 'cmos.layout': \"at\" or \"ps2\""},
      {"[cmos.set]\n0x0D = 0\n",
       "bad.toml:2: key 'cmos.set.0x0D': status registers C and D are "
       "read-only"},
      {"[cmos.set]\n0x40 = 0\n",
       "bad.toml:2: key 'cmos.set.0x40': expected a CMOS address below the "
       "size, \"0x0E\""},
      {"[cmos]\nuser_disk_1 = { cylinders = 1, tracks = 2 }\n",
       "bad.toml:2: key 'cmos.user_disk_1.tracks': unknown key"},
  };
  for (auto &c : cases) {
    EXPECT_EQ(testing_support::ProfileErrorOf(c.text), c.error) << c.text;
  }
}

// With no chip to answer, the data port reads FFh, where a present CMOS gives 80h for register D.
TEST(CmosClock, NoCmosLeavesThePortsUnconnected) {
  auto m = MakeMachine("[cmos]\npresent = false\n");
  EXPECT_EQ(Read(0x0D), 0xFF);
}

} // namespace
