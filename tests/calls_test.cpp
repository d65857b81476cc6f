// The one call form: the clearing hands services the program's segment,
// and every question a page puts to the machine is one the capture puts
// too, with the same registers (both ask from one table).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>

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

class PageQuestions : public testing::TestWithParam<std::string> {};

// Every page drawn, then the capture on a fresh machine of the same
// profile: a question a page asks that the capture does not (or asks with
// other registers) shows here.
TEST_P(PageQuestions, AreTheCapturesQuestions) {
  auto pages = MakeMachine("", GetParam());
  pages->record_calls = true;
  sim::RunOptions o;
  o.keys = testing_support::kEveryPageKeys;
  const sim::RunResult run = sim::run_headless(*pages, o);
  ASSERT_EQ(run.exit_code, 0);

  auto capture = MakeMachine("", GetParam());
  sim::set_current(capture.get());
  capture->record_calls = true;
  static CAPTURE c;
  // As KCAPTURE runs it: a drive that is not ready fails the call.
  installhandlers([] { FAIL() << "processor fault"; });
  AskMachine(c);
  removehandlers();
  std::set<CallKey> asked;
  for (const auto &k : capture->calls)
    asked.insert(KeyOf(k));

  std::set<CallKey> missing;
  for (const auto &k : pages->calls) {
    const CallKey key = KeyOf(k);
    if (!ConsoleCall(key) && !asked.count(key))
      missing.insert(key);
  }
  std::string list;
  for (const CallKey &k : missing)
    list += Text(k) + "\n";
  EXPECT_EQ(list, "");
}

INSTANTIATE_TEST_SUITE_P(Builtin, PageQuestions,
                         testing::ValuesIn(sim::Profile::builtin_names()),
                         [](const testing::TestParamInfo<std::string> &i) {
                           std::string n;
                           for (char ch : i.param)
                             n += isalnum((unsigned char)ch) ? ch : '_';
                           return n;
                         });

} // namespace
