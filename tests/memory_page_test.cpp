// Memory page: the A20/HMA block, XMS, EMS, VCPI, DPMI and DPMS sections,
// each present and absent, their error answers and the row layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "pages/memory/memory.h"

#include "tests/support/sim_run.h"

namespace {

const char kToPage[] = "C,wait:1500,Down,Down";

sim::Snapshot MemoryPage(const std::string &extra,
                         const std::string &base = "msdos401") {
  return testing_support::RunKorvane(kToPage, extra, {}, base).screen;
}

// Panel row y, columns 16-79, trailing blanks removed.
std::string Panel(const sim::Snapshot &s, int y) {
  return testing_support::RowText(s, y);
}

// The panel rows 3 to 23 that are not blank.
std::vector<std::string> Lines(const sim::Snapshot &s) {
  std::vector<std::string> out;
  for (int y = 3; y <= 23; y++)
    if (!Panel(s, y).empty())
      out.push_back(Panel(s, y));
  return out;
}

const std::string kDma = " DMA support............: Enabled";
const std::string kConv = " Conventional memory....: Total: 640KB";
const std::string kNoHma = " High Memory Area (HMA).: DOS is not using HMA";
const std::string kNoXms = " Extended memory (XMS)..: Not installed";
const std::string kNoEms = " Expanded memory (EMS)..: Not installed";
const std::string kNoVcpi = " VCPI...................: Not installed";
const std::string kNoDpmi = " DPMI server............: Not installed";
const std::string kNoDpms = " DPMS server............: Not installed";
const std::string kPad(26, ' '); // a continuation line starts at column 42

const char kXms[] = "[xms]\nversion = \"3.00\"\nrevision = \"2.09\"\n"
                    "free_kb = 3072\nlargest_kb = 2048\n";
const char kEms[] = "[ems]\nversion = 0x40\nframe = 0xD000\n"
                    "total_pages = 2048\nfree_pages = 1024\n";

TEST(MemoryPage, NothingInstalled) {
  EXPECT_EQ(Lines(MemoryPage("")),
            (std::vector<std::string>{kDma, kConv, kNoHma, kNoXms, kNoEms,
                                      kNoVcpi, kNoDpmi, kNoDpms}));
}

// Every service present: the last line is row 23, each label on its row,
// labels light grey and values light magenta on blue.
TEST(MemoryPage, EveryServicePresentEndsOnRow23) {
  sim::Snapshot s = MemoryPage(
      std::string(kXms) + kEms +
      "[a20]\nhandler = 1\nspeed = 1\n"
      "[hma]\nquery = true\nfree = 17\nat = \"FFFF:FFEF\"\n"
      "[vcpi]\nversion = \"1.00\"\nfree_pages = 1000\n"
      "[dpmi]\nversion = \"0.90\"\ncpu = 3\nentry = \"1234:5678\"\n"
      "[dpms]\nversion = \"1.00\"\noem = \"NOVELL\"\noem_version = \"2.05\"\n");
  const std::vector<std::string> want = {
      kDma,
      kConv,
      " A20 handler............: Handler number: 1 [Fast]",
      " High Memory Area (HMA).: Available memory: 17B",
      kPad + "Start address: FFFFh:FFEFh",
      " Extended memory (XMS)..: Total: 3072KB",
      kPad + "Largest block: 2048KB",
      kPad + "XMS version: 3.00",
      kPad + "XMM version: 2.09",
      " Expanded memory (EMS)..: Total: 32768KB",
      kPad + "Available: 16384KB",
      kPad + "EMM version: 4.00",
      kPad + "Page frame: D000h",
      " VCPI...................: Version: 1.00",
      kPad + "Available: 4000KB",
      " DPMI server............: Version: 0.90, Real/V86 mode",
      kPad + "Processor: 80386",
      kPad + "Switch mode entry: 1234h:5678h",
      " DPMS server............: Version: 1.00",
      kPad + "OEM -name: NOVELL",
      kPad + "OEM version: 2.05",
  };
  for (int y = 3; y <= 23; y++)
    EXPECT_EQ(Panel(s, y), want[size_t(y - 3)]) << "row " << y;
  EXPECT_EQ(s.at(16, 3).attr, 0x17);
  EXPECT_EQ(s.at(42, 3).attr, 0x1D);
  EXPECT_EQ(s.at(42, 7).attr, 0x17); // "Start address: "
  EXPECT_EQ(s.at(57, 7).attr, 0x1D);
}

// One section changed from an empty machine: the rows it takes, from
// row 5 on (below the DMA and conventional memory lines).
struct SectionCase {
  const char *name;
  std::string toml;
  std::vector<std::string> rows;
};

const SectionCase kSections[] = {
    {"A20 handler answered, medium",
     "[a20]\nhandler = 2\nspeed = 0\n",
     {" A20 handler............: Handler number: 2 [Medium]", kNoHma}},
    {"A20 handler, slow",
     "[a20]\nhandler = 1\nspeed = 2\n",
     {" A20 handler............: Handler number: 1 [Slow]", kNoHma}},
    {"A20 switch speed without a name",
     "[a20]\nhandler = 0\nspeed = 3\n",
     {" A20 handler............: Handler number: 0 [Unknown]", kNoHma}},
    {"A20 query with AL other than 43h",
     "[[answer]]\nint = 0x2F\nax = 0x4308\nout = { al = 0x80, bx = 0x0101 }\n",
     {kNoHma, kNoXms}},
    {"DOS 5 not in the HMA", "[hma]\nquery = true\n", {kNoHma, kNoXms}},
    {"DOS in the HMA",
     "[hma]\nquery = true\nfree = 2720\n",
     {" High Memory Area (HMA).: Available memory: 2720B",
      kPad + "Start address: FFFFh:F560h", kNoXms}},
    {"XMS figures",
     kXms,
     {kNoHma, " Extended memory (XMS)..: Total: 3072KB",
      kPad + "Largest block: 2048KB", kPad + "XMS version: 3.00",
      kPad + "XMM version: 2.09", kNoEms}},
    {"XMS: function not implemented",
     std::string(kXms) + "error = 0x80\n",
     {kNoHma, " Extended memory (XMS)..: Function not implemented", kNoEms}},
    {"XMS: VDISK detected",
     std::string(kXms) + "error = 0x81\n",
     {kNoHma, " Extended memory (XMS)..: Vdisk was detected", kNoEms}},
    {"XMS: all extended memory allocated",
     "[xms]\nfree_kb = 0\nlargest_kb = 0\nerror = 0xA0\n",
     {kNoHma, " Extended memory (XMS)..: All extended memory is allocated",
      kNoEms}},
    // Other error bytes are not reported: the figures as answered.
    {"XMS: a general driver error is not reported",
     std::string(kXms) + "error = 0x8E\n",
     {kNoHma, " Extended memory (XMS)..: Total: 3072KB",
      kPad + "Largest block: 2048KB", kPad + "XMS version: 3.00",
      kPad + "XMM version: 2.09", kNoEms}},
    // A driver that answers 4300h but not 4310h gives no entry point:
    // there is nothing to call, and no driver to show.
    {"XMS entry point not given",
     std::string(kXms) + "entry_query = false\n",
     {kNoHma, kNoXms, kNoEms}},
    {"XMS 4300h answered without 80h",
     "[[answer]]\nint = 0x2F\nax = 0x4300\nout = { al = 0x01 }\n",
     {kNoHma, kNoXms, kNoEms}},
    {"EMS with 4096 pages shows 64 MB",
     "[ems]\ntotal_pages = 4096\nfree_pages = 4096\nversion = 0x32\n",
     {kNoXms, " Expanded memory (EMS)..: Total: 65536KB",
      kPad + "Available: 65536KB", kPad + "EMM version: 3.02",
      kPad + "Page frame: E000h", kNoVcpi}},
    {"EMS status error",
     std::string(kEms) + "status = 0x80\n",
     {kNoXms, kNoEms, kNoVcpi}},
    {"EMS without its device name",
     std::string(kEms) + "name = \"EMMQXXX0\"\n",
     {kNoXms, kNoEms, kNoVcpi}},
    {"VCPI with 20000 free pages",
     "[vcpi]\nversion = \"1.00\"\nfree_pages = 20000\n",
     {kNoEms, " VCPI...................: Version: 1.00",
      kPad + "Available: 80000KB", kNoDpmi}},
    {"VCPI refused (84h)",
     "[vcpi]\nerror = 0x84\nfree_pages = 100\n",
     {kNoEms, kNoVcpi, kNoDpmi}},
    {"no INT 67h handler at all",
     std::string(kEms) + "[vcpi]\nfree_pages = 1\n"
                         "[[vector]]\nn = 0x67\nat = \"0000:0000\"\n",
     {kNoXms, kNoEms, kNoVcpi, kNoDpmi}},
    {"DPMI 0.90 in real mode",
     "[dpmi]\nversion = \"0.90\"\ncpu = 3\n",
     {kNoVcpi, " DPMI server............: Version: 0.90, Real/V86 mode",
      kPad + "Processor: 80386", kPad + "Switch mode entry: 0D00h:0000h",
      kNoDpms}},
    {"DPMI in protected mode, 80486",
     "[dpmi]\nversion = \"1.00\"\ncpu = 4\nprotected_mode = true\n",
     {kNoVcpi, " DPMI server............: Version: 1.00, protected mode",
      kPad + "Processor: 80486", kPad + "Switch mode entry: 0D00h:0000h",
      kNoDpms}},
    {"DPMI on a 80286",
     "[dpmi]\ncpu = 2\n",
     {kNoVcpi, " DPMI server............: Version: 0.90, Real/V86 mode",
      kPad + "Processor: 80286", kPad + "Switch mode entry: 0D00h:0000h",
      kNoDpms}},
    {"DPMI processor type 1",
     "[dpmi]\ncpu = 1\n",
     {kNoVcpi, " DPMI server............: Version: 0.90, Real/V86 mode",
      kPad + "Processor: ?????", kPad + "Switch mode entry: 0D00h:0000h",
      kNoDpms}},
    {"DPMI processor type beyond the table",
     "[dpmi]\ncpu = 5\n",
     {kNoVcpi, " DPMI server............: Version: 0.90, Real/V86 mode",
      kPad + "Processor: ?????", kPad + "Switch mode entry: 0D00h:0000h",
      kNoDpms}},
    {"DPMS record in the caller's buffer",
     "[dpms]\noem = \"NOVELL\"\n",
     {kNoDpmi, " DPMS server............: Version: 1.00",
      kPad + "OEM -name: NOVELL", kPad + "OEM version: 1.00"}},
    // The OEM name fills its 8 bytes; the OEM version bytes after it
    // ("IJ") are not part of it.
    {"DPMS OEM name of 8 characters",
     "[dpms]\nrecord = [0x44, 0x50, 0x4D, 0x53, 0x00, 0x01, 0x41, 0x42, "
     "0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x02, 0x00, 0x03]\n",
     {kNoDpmi, " DPMS server............: Version: 1.00",
      kPad + "OEM -name: ABCDEFGH", kPad + "OEM version: 74.73"}},
    {"DPMS record kept by the server",
     "[dpms]\nrecord_at = \"0D40:0000\"\nversion = \"1.10\"\n"
     "oem = \"NOVELL\"\noem_version = \"7.00\"\n",
     {kNoDpmi, " DPMS server............: Version: 1.10",
      kPad + "OEM -name: NOVELL", kPad + "OEM version: 7.00"}},
    {"DPMS answer without the signature",
     "[dpms]\nrecord = \"DPMX\"\n",
     {kNoDpmi, kNoDpms}},
};

TEST(MemoryPage, Sections) {
  for (const SectionCase &c : kSections) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = Lines(MemoryPage(c.toml));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], kDma);
    EXPECT_EQ(lines[1], kConv);
    // The expected rows follow one another somewhere below.
    bool found = false;
    for (size_t i = 2; i + c.rows.size() <= lines.size() && !found; i++)
      found = std::equal(c.rows.begin(), c.rows.end(), lines.begin() + i);
    EXPECT_TRUE(found) << [&] {
      std::string t;
      for (const std::string &l : lines)
        t += l + "\n";
      return t;
    }();
  }
}

// Without an answer to the A20 query the HMA label moves up to row 5.
TEST(MemoryPage, HmaOnRow5WithoutA20Handler) {
  EXPECT_EQ(Panel(MemoryPage(""), 5), kNoHma);
  EXPECT_EQ(Panel(MemoryPage("[a20]\nhandler = 1\n"), 6), kNoHma);
}

TEST(MemoryPage, DmaAndConventionalMemory) {
  const std::pair<const char *, const char *> cases[] = {
      {"[bios]\nequipment = 0x0000\nmemory_kb = 512\n", "Enabled"},
      {"[bios]\nequipment = 0x0009\nmemory_kb = 512\n", "Enabled"},
      {"[bios]\nequipment = 0x0100\nmemory_kb = 512\n", "Disabled"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    sim::Snapshot s = MemoryPage(c.first);
    EXPECT_EQ(Panel(s, 3),
              std::string(" DMA support............: ") + c.second);
    EXPECT_EQ(Panel(s, 4), " Conventional memory....: Total: 512KB");
  }
}

// A server that writes more than the record: only the record comes back,
// and the program goes on (the next page, then quit).
TEST(MemoryPage, DpmsServerWritingPastTheRecord) {
  std::string rec = "record = [0x44, 0x50, 0x4D, 0x53, 0x00, 0x01";
  for (int i = 0; i < 60; i++)
    rec += ", 0x58";
  rec += "]\n";
  sim::RunOptions opts;
  opts.dump_each = true;
  sim::RunResult r = testing_support::RunKorvane(
      std::string(kToPage) + ",Down,F10,Y", "[dpms]\n" + rec, opts, "msdos401");
  EXPECT_EQ(r.end, sim::RunResult::End::Exit);
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_GE(r.dumps.size(), 4u);
  const sim::Snapshot &s = r.dumps[3].screen;
  EXPECT_EQ(Panel(s, 10), " DPMS server............: Version: 1.00");
  EXPECT_EQ(Panel(s, 11), kPad + "OEM -name: XXXXXXXX");
  EXPECT_EQ(Panel(s, 12), kPad + "OEM version: 88.88");
}

TEST(MemoryPage, XmsErrorTable) {
  EXPECT_STREQ(KorvaneMem::XMSErrorText(0x00), "Successful");
  EXPECT_STREQ(KorvaneMem::XMSErrorText(0x82), "An A20 error occurred");
  EXPECT_STREQ(KorvaneMem::XMSErrorText(0x90),
               "HMA does not exist or is not managed by XMS provider");
  EXPECT_STREQ(KorvaneMem::XMSErrorText(0xB2), "UMB segment number is invalid");
  EXPECT_EQ(KorvaneMem::XMSErrorText(0x83), nullptr);
  EXPECT_EQ(KorvaneMem::XMSErrorText(0xB3), nullptr);
  EXPECT_EQ(KorvaneMem::XMSErrorText(0xFF), nullptr);
}

// The device models' own answers, errors included.
TEST(MemoryDevices, AnswerAsTheRealOnes) {
  auto m = testing_support::MakeMachine(
      std::string(kXms) + kEms + "[vcpi]\nerror = 0x84\nfree_pages = 7\n",
      "msdos401");
  sim::Regs r;
  r.ax = 0x4310;
  m->interrupt(0x2F, r);
  const uint16_t seg = r.es, off = r.bx;
  EXPECT_EQ(m->rd8(seg, off), 0xEB); // the hook: a short jump
  r = {};
  r.ax = 0x0900; // allocate: not modelled, so not implemented
  m->far_call(seg, off, r);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bl(), 0x80);
  r = {};
  r.ax = 0x5A00; // no such EMS function
  m->interrupt(0x67, r);
  EXPECT_EQ(r.ah(), 0x84);
  r = {};
  r.ax = 0xDE00;
  r.bx = 0x1234;
  m->interrupt(0x67, r);
  EXPECT_EQ(r.ah(), 0x84);
  EXPECT_EQ(r.bx, 0x1234);
  r = {};
  r.ax = 0xDE03;
  m->interrupt(0x67, r);
  EXPECT_EQ(r.ax, 0x0003);
  EXPECT_EQ(r.dx, 7);
  uint16_t s67 = m->vector_seg(0x67);
  char name[9] = {};
  m->read_bytes(s67, 0x0A, name, 8);
  EXPECT_STREQ(name, "EMMXXXX0");
}

// The memory profiles show what their machines are known for.
TEST(MemoryProfiles, KeyLines) {
  const std::pair<const char *, std::vector<std::string>> cases[] = {
      {"default",
       {" A20 handler............: Handler number: 1 [Medium]",
        " High Memory Area (HMA).: Available memory: 2720B",
        " Expanded memory (EMS)..: Total: 7424KB",
        " VCPI...................: Version: 1.00"}},
      {"msdos401", {kNoHma, kNoXms, kNoEms, kNoVcpi, kNoDpmi, kNoDpms}},
      {"himem622", {" Extended memory (XMS)..: Total: 3072KB", kNoEms}},
      {"dpmi_protected",
       {" DPMI server............: Version: 0.90, protected mode"}},
      {"novelldos7_dpms", {" DPMS server............: Version: 1.00"}},
      {"xms_allocated",
       {" Extended memory (XMS)..: All extended memory is allocated"}},
      {"dosbox",
       {kNoHma, " Extended memory (XMS)..: Total: 15168KB",
        " Expanded memory (EMS)..: Total: 16384KB", kNoVcpi}},
      {"dosbox-noxms", {kNoXms, " Expanded memory (EMS)..: Total: 16384KB"}},
      {"dosbox-noems", {" Extended memory (XMS)..: Total: 15296KB", kNoEms}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    std::vector<std::string> lines = Lines(MemoryPage("", c.first));
    for (const std::string &want : c.second)
      EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end())
          << want;
  }
}

} // namespace
