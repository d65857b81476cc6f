// The machine-state invariant (tests/support/machine_state.h): the checks
// themselves, then every page of every built-in profile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/core/profile.h"
#include "platform/sim/dos/dos.h"
#include "tests/support/machine_state.h"
#include "tests/support/sim_run.h"

namespace {

using machine_state::Breaches;
using machine_state::Observe;
using testing_support::MakeMachine;

// An empty list gives an empty string, so a test that expects "" expects no breach at all. Two
// breaches come out as "a; b" in the order of the list, which makes that order part of the
// comparison.
std::string Joined(const std::vector<std::string> &v) {
  std::string out;
  for (const std::string &s : v)
    out += (out.empty() ? "" : "; ") + s;
  return out;
}

// A UART register that keeps what is written, in place of the profile's
// chip (the default profile has UARTs at 3F8h and 2F8h; the XT's 8250 at
// 3F8h has no scratch register and keeps nothing there).
void Register(sim::Machine &m, uint16_t port, uint8_t value) {
  // Both handlers copy this pointer, so a write through one is seen by the next read through the
  // other, and the cell lives on after this function returns for as long as the handlers do.
  auto cell = std::make_shared<uint8_t>(value);
  m.add_port(
      port, [cell](sim::Machine &, uint16_t) { return *cell; },
      [cell](sim::Machine &, uint16_t, uint8_t v) { *cell = v; });
}

// The whole joined text is compared, so a case fails on a missing breach, an extra one or changed
// wording. Accepted and refused sequences stand in pairs that differ in a step or two, which pins
// down where each rule begins.
TEST(MachineState, ChecksEachRule) {
  struct {
    const char *what;
    std::function<void(sim::Machine &)> run;
    std::string breaches;
    const char *profile = "default";
  } const cases[] = {
      {"CMOS index, then data read",
       [](sim::Machine &m) {
         // Writing port 70h only selects a register, here 0Fh with bit 7 set as well. It is the
         // data port, 71h, that must not be written.
         m.out(0x70, 0x8F);
         m.in(0x71);
       },
       ""},
      {"CMOS data written", [](sim::Machine &m) { m.out(0x71, 0x05); },
       "port 071h written (05h)"},
      {"game port triggered",
       [](sim::Machine &m) {
         m.out(0x201, 0x01);
         m.in(0x201);
       },
       ""},
      {"port of no serial port the BIOS lists",
       [](sim::Machine &m) { m.out(0x3E8 + 7, 0x5A); },
       "port 3EFh written (5Ah)"},
      {"FIFO enabled and left on",
       [](sim::Machine &m) {
         // Reads at 3FAh return the interrupt identification, not the FIFO control byte just
         // written. The old value cannot be read back, so the rule asks for a final 00h.
         m.out(0x3FA, 0x01);
         m.in(0x3FA);
       },
       "port 3FAh (FIFO control) left 01h, not 00h"},
      {"FIFO enabled, then off",
       [](sim::Machine &m) {
         m.out(0x3FA, 0x01);
         m.in(0x3FA);
         m.out(0x3FA, 0x00);
       },
       ""},
      {"divisor read under DLAB, LCR restored",
       [](sim::Machine &m) {
         Register(m, 0x3FB, 0x03);
         uint8_t lcr = m.in(0x3FB);
         m.out(0x3FB, lcr | 0x80);
         // With DLAB set, 3F9h and 3F8h hold the high and low divisor bytes. Reading them is no
         // breach as long as the line control register gets its old value back.
         m.in(0x3F9);
         m.in(0x3F8);
         m.out(0x3FB, lcr);
       },
       ""},
      {"LCR left with DLAB set",
       [](sim::Machine &m) {
         Register(m, 0x2FB, 0x03);
         // 03h | 80h = 83h, the value the breach reports as left behind.
         m.out(0x2FB, m.in(0x2FB) | 0x80);
       },
       "port 2FBh (line control) left 83h, was 03h"},
      {"divisor latch written",
       [](sim::Machine &m) {
         // The line control register ends at its starting 03h and is still reported: a register
         // must be read before its first write, since otherwise the right final value is mere
         // luck.
         Register(m, 0x3FB, 0x03);
         Register(m, 0x3F8, 0x0C);
         m.out(0x3FB, 0x83);
         // The 83h written just before has set DLAB, so this byte goes to the divisor latch and
         // not to the transmitter.
         m.out(0x3F8, 0x01);
         m.out(0x3FB, 0x03);
       },
       "port 3FBh (line control) written before it was read (nothing to "
       "restore it from); port 3F8h (receive/transmit buffer, divisor "
       "latch low, DLAB set) written before it was read (nothing to "
       "restore it from)"},
      {"scratch restored",
       [](sim::Machine &m) {
         Register(m, 0x3FF, 0x42);
         uint8_t s = m.in(0x3FF);
         m.out(0x3FF, 0x5A);
         m.in(0x3FF);
         m.out(0x3FF, s);
       },
       ""},
      {"scratch not restored",
       [](sim::Machine &m) {
         Register(m, 0x3FF, 0x42);
         m.in(0x3FF);
         m.out(0x3FF, 0x5A);
         m.in(0x3FF);
       },
       "port 3FFh (scratch) left 5Ah, was 42h"},
      {"8250: no scratch register to restore",
       [](sim::Machine &m) {
         // The steps of the case above without a Register call. The 5Ah is never undone, yet
         // nothing is reported, because the chip did not keep it.
         m.in(0x3FF);
         m.out(0x3FF, 0x5A);
         m.in(0x3FF);
       },
       "", "ibm-pc-xt"},
      {"video RAM, keyboard flags, own segment",
       [](sim::Machine &m) {
         // The permitted edges: offset 0F9Fh is 3999, the last byte of an 80 by 25 text page (4000
         // bytes), and FFFFh is the last byte of the program's 64 KB.
         m.program_wr8(0xB800, 0x0F9F, 1);
         m.program_wr8(0xB000, 0x0000, 1);
         m.program_wr8(0x0040, 0x0017, 0x20);
         m.program_wr8(m.psp_seg, 0xFFFF, 1);
       },
       ""},
      {"ROM, BIOS data, past the own segment",
       [](sim::Machine &m) {
         // Two neighbouring bytes, to show that adjacent addresses are reported as one range.
         m.program_wr8(0xF000, 0xFFFE, 0);
         m.program_wr8(0xF000, 0xFFFF, 0);
         m.program_wr8(0x0040, 0x0018, 0);
         // 1000h paragraphs are 64 KB, so with the program at 1000h this is 2000:0000, linear
         // 20000h, the first byte past its segment.
         m.program_wr8(uint16_t(m.psp_seg + 0x1000), 0, 1);
       },
       "memory written at 00418h; memory written at 20000h; memory "
       "written at FFFFEh to FFFFFh"},
      {"far call where no driver gave an entry",
       [](sim::Machine &m) {
         sim::Regs r;
         m.far_call(0x0000, 0x0000, r);
       },
       "1 far call(s) to an address no driver gave"},
      {"service writing past the buffer it was lent",
       [](sim::Machine &m) {
         uint8_t buf[4] = {};
         uint16_t off = m.lend(buf, sizeof buf);
         m.copy_loans_in();
         // The loan is 4 bytes at off, so off + 4 is the first byte beyond it. The next case
         // writes off + 3, the last byte inside.
         m.wr8(m.psp_seg, uint16_t(off + sizeof buf), 0x58);
         m.copy_loans_out();
       },
       "1 buffer(s) written past their end by a service"},
      {"service filling the buffer it was lent",
       [](sim::Machine &m) {
         uint8_t buf[4] = {};
         uint16_t off = m.lend(buf, sizeof buf);
         m.copy_loans_in();
         m.wr8(m.psp_seg, uint16_t(off + sizeof buf - 1), 0x58);
         m.copy_loans_out();
       },
       ""},
      {"vectors left to the program's handlers",
       [](sim::Machine &m) {
         m.set_vector(0x24, m.psp_seg, 0x0500);
         m.set_vector(0x0D, m.psp_seg, 0x0504);
       },
       "vector 24h 1000:0500 at the end, 0A2B:0110 before; vector 0Dh "
       "1000:0504 at the end, F000:FF53 before"},
      {"interrupt controller: in-service register read",
       [](sim::Machine &m) {
         // 0Bh makes the next read of port 20h return the in-service register; 0Ah afterwards
         // selects the request register again.
         m.out(0x20, 0x0B);
         m.in(0x20);
         m.out(0x20, 0x0A);
       },
       ""},
  };
  for (const auto &c : cases) {
    auto m = MakeMachine("", c.profile);
    // Taken before the case runs, so cells added by Register are not in it yet. The "was 42h" of
    // the scratch case therefore comes from the port's first read, not from here.
    machine_state::Before b = Observe(*m);
    c.run(*m);
    EXPECT_EQ(Joined(Breaches(*m, b, false)), c.breaches) << c.what;
  }
}

TEST(MachineState, ChecksTheStateAfterTheQuit) {
  auto m = MakeMachine("[dos]\nbreak = true\n");
  machine_state::Before b = Observe(*m);
  m->wr8(0x40, 0x17, 0x60);
  m->interrupts_enabled = false;
  EXPECT_EQ(Joined(Breaches(*m, b, true)),
            "keyboard flags 60h after the quit, 20h before; interrupts left "
            "disabled");
  // The second half compares with the same first observation. Flags and interrupts are put back
  // below, so that only the Ctrl-Break breach remains.
  m->find<sim::Dos>()->break_check = false;
  m->wr8(0x40, 0x17, 0x20);
  m->interrupts_enabled = true;
  EXPECT_EQ(Joined(Breaches(*m, b, true)),
            "Ctrl-Break checking off after the quit, on before");
}

// A BIOS that reports the cursor far off the screen (found by the
// hostile-answers fuzz target): text still lands in video memory.
TEST(MachineState, CursorReportedOffTheScreen) {
  // DH is the row and DL the column: FFFFh is far off in both, 1950h is row 25, column 80, one
  // past the last of each, and 0063h is column 99 of a valid row.
  for (const char *dx : {"0xFFFF", "0x1950", "0x0063"}) {
    SCOPED_TRACE(dx);
    auto m = MakeMachine(std::string("[[answer]]\nint = 0x10\nah = 0x03\n"
                                     "out = { dx = ") +
                         dx + " }\n");
    machine_state::Before b = Observe(*m);
    sim::RunOptions o;
    o.keys = testing_support::kEveryPageKeys;
    sim::RunResult res = sim::run_headless(*m, o);
    EXPECT_EQ(res.end, sim::RunResult::End::Exit) << res.where;
    // Text placed by the false cursor outside video memory would show here as "memory written at".
    EXPECT_EQ(Joined(Breaches(*m, b, false)), "");
  }
}

// Every page of every built-in profile, then Y; and the default machine
// with Ctrl-Break checking and every lock on, which start-up switches off.
TEST(MachineState, EveryPageOfEveryProfile) {
  struct Run {
    std::string profile, extra;
  };
  std::vector<Run> runs;
  for (const std::string &name : sim::Profile::builtin_names())
    runs.push_back({name, ""});
  runs.push_back(
      {"default", "[dos]\nbreak = true\n[keyboard]\nflags = 0x70\n"});
  // A serial mouse's driver at COM1; COM2 listed with no chip, on a bus
  // that keeps its last byte.
  runs.push_back({"default", "[serial.com1]\nier = 0x03\nmcr = 0x0B\n"
                             "driver = true\nreceiving = true\n"
                             "[serial.com2]\ntype = \"none\"\n"
                             "bus_holds = true\n"});
  for (const Run &r : runs) {
    SCOPED_TRACE(r.profile + (r.extra.empty() ? "" : " with " + r.extra));
    auto m = MakeMachine(r.extra, r.profile);
    // The machine already has the extra settings here, so Ctrl-Break checking and the locks count
    // as on before, and the quit must bring them back.
    machine_state::Before b = Observe(*m);
    sim::RunOptions o;
    o.keys = testing_support::kEveryPageKeys;
    sim::RunResult res = sim::run_headless(*m, o);
    // Stops the whole test, since a run that never quit has no state after the quit to compare.
    ASSERT_EQ(res.end, sim::RunResult::End::Exit) << res.where;
    EXPECT_EQ(res.exit_code, 0);
    EXPECT_EQ(Joined(Breaches(*m, b, true)), "");
    // The frame was recorded, in colour or monochrome text memory.
    EXPECT_TRUE(m->poked()[0xB8000] || m->poked()[0xB0000]);
  }
}

// Drivers that answer badly: an XMS driver that gives no entry point and
// a DPMS server that writes far more than its record. Every page, then Y.
TEST(MachineState, DriversThatAnswerBadly) {
  // The array stays open for the loop to append to; its closing bracket follows the loop.
  std::string dpms = "[dpms]\nrecord = [0x44, 0x50, 0x4D, 0x53, 0x00, 0x01";
  for (int i = 0; i < 58; i++) // 64 bytes in all
    dpms += ", 0x58";
  dpms += "]\n";
  for (const std::string &extra :
       {std::string("[xms]\nentry_query = false\n"), dpms}) {
    SCOPED_TRACE(extra);
    auto m = MakeMachine(extra);
    machine_state::Before b = Observe(*m);
    sim::RunOptions o;
    o.keys = testing_support::kEveryPageKeys;
    sim::RunResult res = sim::run_headless(*m, o);
    ASSERT_EQ(res.end, sim::RunResult::End::Exit) << res.where;
    // Calling an entry the XMS driver never gave would appear as a far call breach, and a record
    // running past a lent buffer as a buffer breach.
    EXPECT_EQ(Joined(Breaches(*m, b, true)), "");
  }
}

} // namespace
