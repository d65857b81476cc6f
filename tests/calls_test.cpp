// The one call form: the clearing hands services the program's segment.
// And whatever a page asks of the machine the capture asks too: every
// question with the same registers (both ask from one table), every
// memory byte a page reads and every port access it makes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "capture/capture.h"
#include "pages/common/questions.h"
#include "platform/sim/core/profile.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;

TEST(Calls, ClearingGivesTheProgramsSegment) {
  auto m = MakeMachine();
  sim::set_current(m.get());
  CALLREGS c;
  word *w = &c.ax;
  for (int i = 0; i < 10; ++i)
    w[i] = 0xA5A5;
  ClearRegs(c);
  EXPECT_EQ(c.ds, m->psp_seg);
  EXPECT_EQ(c.es, m->psp_seg);
  for (word v : {c.ax, c.bx, c.cx, c.dx, c.si, c.di, c.bp, c.flags})
    EXPECT_EQ(v, 0);
}

// The machine records the program's own reads and port accesses, not
// those the services make for it: the serial status call reads the BIOS
// data area and the UART's status registers itself.
TEST(Calls, RecordsOnlyTheProgramsOwnReadsAndPorts) {
  auto m = MakeMachine();
  sim::set_current(m.get());
  m->record_probes = true;
  CALLREGS c;
  Ask(qSerialStatus, c);
  EXPECT_EQ(c.ax >> 8, 0x60); // the line status came from the UART
  EXPECT_TRUE(m->reads.empty());
  EXPECT_TRUE(m->port_accesses.empty());

  const word base = peek(0x40, 0);
  const byte lsr = inportb((word)(base + 5));
  outportb((word)(base + 7), 0x5A);
  ASSERT_EQ(m->reads.size(), 1u);
  EXPECT_EQ(m->reads[0].seg, 0x40);
  EXPECT_EQ(m->reads[0].off, 0);
  EXPECT_EQ(m->reads[0].size, 2);
  ASSERT_EQ(m->port_accesses.size(), 2u);
  EXPECT_EQ(m->port_accesses[0].port, base + 5);
  EXPECT_EQ(m->port_accesses[0].value, lsr);
  EXPECT_FALSE(m->port_accesses[0].write);
  EXPECT_EQ(m->port_accesses[1].port, base + 7);
  EXPECT_EQ(m->port_accesses[1].value, 0x5A);
  EXPECT_TRUE(m->port_accesses[1].write);
}

// The country call with its 34-byte record at DS:DX. A block zeroed by
// hand leaves DS = 0000h: DOS writes the record into the bottom of memory,
// at 0000h:DX, and the program's buffer stays empty.
struct DsCase {
  const char *name;
  bool cleared; // ClearRegs, or a block zeroed by hand
  bool filled;  // the program's buffer filled
};

class CountryBuffer : public testing::TestWithParam<DsCase> {};

TEST_P(CountryBuffer, LandsWhereDsPoints) {
  auto m = MakeMachine();
  sim::set_current(m.get());
  byte rec[34] = {};
  CALLREGS c = {};
  if (GetParam().cleared)
    Load(qCountry, c);
  else
    c.ax = Questions[qCountry].ax;
  c.dx = bufoff(rec, sizeof rec);
  const word dx = c.dx;
  intcall(0x21, &c);
  EXPECT_EQ(c.flags & 1, 0);
  // The default machine's record has "," and "." among its separators.
  const bool filled = rec[7] != 0 || rec[9] != 0;
  EXPECT_EQ(filled, GetParam().filled);
  byte low[34];
  m->read_bytes(0, dx, low, sizeof low);
  bool written = false;
  for (byte b : low)
    written = written || b != 0;
  EXPECT_EQ(written, !GetParam().filled);
}

const DsCase kDsCases[] = {
    {"ClearRegs", true, true},
    {"ZeroedByHand", false, false},
};

INSTANTIATE_TEST_SUITE_P(Blocks, CountryBuffer, testing::ValuesIn(kDsCases),
                         [](const testing::TestParamInfo<DsCase> &i) {
                           return std::string(i.param.name);
                         });

// One call as the machine saw it go in.
using CallKey =
    std::tuple<int, int, int, int, int, int, int, int, int, int, int, int>;

CallKey KeyOf(const sim::Machine::ProgramCall &k) {
  const sim::Regs &r = k.in;
  return CallKey{k.vector, k.seg, k.off, r.ax, r.bx, r.cx,
                 r.dx,     r.si,  r.di,  r.bp, r.ds, r.es};
}

std::string Text(const CallKey &k) {
  char s[120];
  std::snprintf(s, sizeof s,
                "INT %02Xh (far %04X:%04X) AX=%04X BX=%04X CX=%04X DX=%04X "
                "SI=%04X DI=%04X BP=%04X DS=%04X ES=%04X",
                std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k),
                std::get<4>(k), std::get<5>(k), std::get<6>(k), std::get<7>(k),
                std::get<8>(k), std::get<9>(k), std::get<10>(k),
                std::get<11>(k));
  return s;
}

// The screen, the keyboard, the clock, the DOS flag the program switches
// and the process end: the program's own business, not questions about
// the machine.
bool ConsoleCall(const CallKey &k) {
  const int vec = std::get<0>(k), ah = std::get<3>(k) >> 8;
  const int ax = std::get<3>(k);
  switch (vec) {
  case 0x10:
    return ah == 0x01 || ah == 0x02 || ah == 0x03 || ah == 0x06 || ah == 0x08 ||
           ah == 0x09 || ah == 0x0E;
  case 0x21:
    return ah == 0x08 || ah == 0x0C || ah == 0x25 || ah == 0x2A || ah == 0x2C ||
           ah == 0x40 || ah == 0x4C || ax == 0x3301;
  case 0x2F:
    return ax == 0x1680;
  }
  return false;
}

// Every page drawn, then the capture on a fresh machine of the same
// profile, each recording what the program itself asks of the machine.
struct Drawn {
  std::unique_ptr<sim::Machine> pages, capture;
  int exit_code; // of the pages' run
};

Drawn DrawAndCapture(const std::string &profile) {
  Drawn d;
  d.pages = MakeMachine("", profile);
  d.pages->record_calls = d.pages->record_probes = true;
  sim::RunOptions o;
  o.keys = testing_support::kEveryPageKeys;
  d.exit_code = sim::run_headless(*d.pages, o).exit_code;

  d.capture = MakeMachine("", profile);
  sim::set_current(d.capture.get());
  d.capture->record_calls = d.capture->record_probes = true;
  static CAPTURE c;
  // As KCAPTURE runs it: a drive that is not ready fails the call.
  installhandlers([] { FAIL() << "processor fault"; });
  AskMachine(c);
  removehandlers();
  return d;
}

class PageQuestions : public testing::TestWithParam<std::string> {};

// A question a page asks that the capture does not (or asks with other
// registers) shows here.
TEST_P(PageQuestions, AreTheCapturesQuestions) {
  const Drawn d = DrawAndCapture(GetParam());
  ASSERT_EQ(d.exit_code, 0);
  std::set<CallKey> asked;
  for (const auto &k : d.capture->calls)
    asked.insert(KeyOf(k));

  std::set<CallKey> missing;
  for (const auto &k : d.pages->calls) {
    const CallKey key = KeyOf(k);
    if (!ConsoleCall(key) && !asked.count(key))
      missing.insert(key);
  }
  std::string list;
  for (const CallKey &k : missing)
    list += Text(k) + "\n";
  EXPECT_EQ(list, "");
}

// What the program reads for itself: its own segment (its data, the
// buffers it lends, its PSP), the screen memory of its console, and of
// its loop the keyboard flags, the keyboard buffer's head and tail, the
// Ctrl-Break mark and the keyboard ports. Everything else a page reads
// or makes is a probe the capture must make too.
bool ConsoleByte(uint32_t a, uint16_t psp) {
  const uint32_t own = uint32_t(psp) * 16;
  return (a >= own && a < own + 0x10000) || (a >= 0xB0000 && a < 0xC0000) ||
         a == 0x417 || (a >= 0x41A && a < 0x41E) || a == 0x471;
}

bool ConsolePort(uint16_t port) { return port == 0x60 || port == 0x64; }

// The probes by where they reach, for the messages.
struct Area {
  uint32_t begin, end; // linear, [begin, end)
  const char *probe;
};
const Area kAreas[] = {
    {0x00000, 0x00400, "interrupt vectors"},
    {0x00400, 0x00500, "BIOS data area"},
    {0x00500, 0xA0000, "DOS and driver records"},
    {0xC0000, 0xC8000, "video ROM"},
    {0xC8000, 0xF0000, "adapter ROMs"},
    {0xFE401, 0xFE6F1, "ROM disk types"},
    {0xFFFF5, 0x100000, "ROM date and model"},
    {0xF0000, 0x100000, "ROM marks"},
    {0x100000, sim::Machine::kMemSize, "high memory area"},
};

const char *AreaOf(uint32_t a) {
  for (const Area &r : kAreas)
    if (a >= r.begin && a < r.end)
      return r.probe;
  return "memory";
}

// Each byte a read covers, as a linear address. A20 is left aside: a
// read above 1 MiB stands for itself either way.
uint32_t ByteAt(const sim::Machine::ProgramRead &r, uint16_t i) {
  return uint32_t(r.seg) * 16 + uint16_t(r.off + i);
}

// One port access as a probe makes it: the value written, but not the
// value read (a timing loop or a polled status reads what the moment
// gives), and for a register behind a selector the selection in force:
// the CMOS index for port 71h, the divisor latch bit for a UART's first
// two registers, and for a time or date byte (CMOS 00h-09h) whether it
// is selected after the update wait: status register A read since the
// last read of another byte. The order of the accesses is left aside.
struct PortKey {
  const char *probe;
  uint16_t port;
  bool write;
  int value;    // written, or -1
  int selected; // CMOS index, update wait, DLAB bit, or -1
  bool operator<(const PortKey &o) const {
    return std::tie(port, write, value, selected) <
           std::tie(o.port, o.write, o.value, o.selected);
  }
};

std::string Text(const PortKey &k) {
  char s[80];
  int n = std::snprintf(s, sizeof s, "%s: %s %04Xh", k.probe,
                        k.write ? "OUT" : "IN", k.port);
  if (k.write)
    n += std::snprintf(s + n, sizeof s - n, ", %02Xh", k.value);
  if (k.port == 0x71 && k.selected >= 0)
    std::snprintf(s + n, sizeof s - n, " (index %02Xh)", k.selected);
  else if (k.port == 0x70 && k.selected >= 0)
    std::snprintf(s + n, sizeof s - n, " (%s the update wait)",
                  k.selected ? "after" : "without");
  else if (k.selected >= 0)
    std::snprintf(s + n, sizeof s - n, " (DLAB %d)", k.selected);
  return s;
}

// The program's port accesses as keys. The UARTs are those of the BIOS
// data area, the ones the Ports page probes.
std::set<PortKey> PortKeys(const sim::Machine &m) {
  std::vector<uint16_t> uarts;
  for (uint16_t i = 0; i < 4; ++i)
    if (uint16_t base = m.rd16(0x40, uint16_t(2 * i)))
      uarts.push_back(base);
  std::set<PortKey> keys;
  constexpr int kStatusA = 0x0A; // bit 7: an update is under way
  int index = -1;
  bool waited = false;
  std::map<uint16_t, int> dlab; // by base
  for (const sim::Machine::PortAccess &a : m.port_accesses) {
    if (ConsolePort(a.port))
      continue;
    PortKey k{"port", a.port, a.write, a.write ? a.value : -1, -1};
    if (a.port == 0x70 || a.port == 0x71) {
      k.probe = "CMOS read";
      if (a.port == 0x71) {
        k.selected = index;
        waited = index == kStatusA;
      } else if (a.write) {
        index = a.value;
        if (index <= 0x09)
          k.selected = waited;
      }
    } else if (a.port == 0x201) {
      k.probe = "game port";
    }
    for (uint16_t base : uarts) {
      if (a.port < base || a.port >= base + 8)
        continue;
      const uint16_t reg = a.port - base;
      k.probe = "UART probe";
      if (reg <= 1 && dlab.count(base))
        k.selected = dlab[base];
      if (reg == 3)
        dlab[base] = a.value >> 7;
      // The line control written (DLAB on and back), the latch read, and
      // the receiver buffer (which no probe reads) are the latch read's.
      if ((reg == 3 && a.write) || reg == 0 || (reg == 1 && k.selected == 1))
        k.probe = "UART latch read";
    }
    keys.insert(k);
  }
  return keys;
}

// The bytes a page reads that the capture does not, by linear address,
// each with the segment the page read it through, as lines of runs.
std::set<std::string> Runs(const std::map<uint32_t, uint16_t> &unread) {
  std::set<std::string> lines;
  for (auto it = unread.begin(); it != unread.end();) {
    const uint32_t first = it->first;
    const uint16_t seg = it->second;
    const char *probe = AreaOf(first);
    uint32_t n = 0;
    while (it != unread.end() && it->first == first + n && it->second == seg &&
           AreaOf(it->first) == probe)
      ++it, ++n;
    char s[96];
    std::snprintf(s, sizeof s, "%s: %04X:%04X, %u byte%s", probe, seg,
                  unsigned(first - uint32_t(seg) * 16), unsigned(n),
                  n == 1 ? "" : "s");
    lines.insert(s);
  }
  return lines;
}

class PageProbes : public testing::TestWithParam<std::string> {};

// A memory location a page reads, or a port access it makes, that the
// capture does not shows here under the name of its probe.
TEST_P(PageProbes, AreTheCapturesProbes) {
  const Drawn d = DrawAndCapture(GetParam());
  ASSERT_EQ(d.exit_code, 0);

  std::set<uint32_t> read;
  for (const auto &r : d.capture->reads)
    for (uint16_t i = 0; i < r.size; ++i)
      read.insert(ByteAt(r, i));
  std::map<uint32_t, uint16_t> unread;
  for (const auto &r : d.pages->reads)
    for (uint16_t i = 0; i < r.size; ++i) {
      const uint32_t a = ByteAt(r, i);
      if (!read.count(a) && !ConsoleByte(a, d.pages->psp_seg))
        unread.emplace(a, r.seg);
    }

  std::string list;
  for (const std::string &line : Runs(unread))
    list += line + "\n";
  EXPECT_EQ(list, "") << "read by the pages, not by the capture";

  const std::set<PortKey> made = PortKeys(*d.capture);
  std::set<std::string> unmade;
  for (const PortKey &k : PortKeys(*d.pages))
    if (!made.count(k))
      unmade.insert(Text(k));
  list.clear();
  for (const std::string &line : unmade)
    list += line + "\n";
  EXPECT_EQ(list, "") << "made by the pages, not by the capture";
}

std::string ProfileName(const testing::TestParamInfo<std::string> &i) {
  std::string n;
  for (char ch : i.param)
    n += isalnum((unsigned char)ch) ? ch : '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Builtin, PageQuestions,
                         testing::ValuesIn(sim::Profile::builtin_names()),
                         ProfileName);
INSTANTIATE_TEST_SUITE_P(Builtin, PageProbes,
                         testing::ValuesIn(sim::Profile::builtin_names()),
                         ProfileName);

} // namespace
