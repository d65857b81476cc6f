// The Ports page: serial columns from the UART registers and INT 14h, the
// printer columns from INT 17h, the game port probe, the wait between the
// two screens, and what the probe leaves in the UARTs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/access.h"
#include "pages/common/uart_probe.h"
#include "pages/ports/ports.h"
#include "platform/sim/chips/uart.h"
#include "platform/sim/harness/screen.h"
#include "shell/gui.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;
using testing_support::RunKorvane;

// One serial port COM1 at 3F8h, the chip configured by uart (keys of
// [serial.com1]).
std::string OneCom(const std::string &uart) {
  return "[bios]\nequipment = 0x4223\ncom = [0x3F8]\n[serial.com1]\n" + uart;
}

// Draws one section (row 3 on) on a machine from toml merged into base.
struct Drawn {
  std::unique_ptr<sim::Machine> m;
  sim::Snapshot s;
  int row_after = 0;
};
Drawn Draw(void (*section)(), const std::string &toml,
           const std::string &base = "default") {
  Drawn d;
  d.m = MakeMachine(toml, base);
  row = 3;
  section();
  d.s = sim::snapshot(*d.m);
  d.row_after = row;
  return d;
}

// The value in column x of row y: len cells, trailing blanks removed.
std::string Cell(const sim::Snapshot &s, int x, int y, int len = 6) {
  std::string t = s.raw(y, x, len);
  while (!t.empty() && t.back() == ' ')
    t.pop_back();
  return t;
}

// --- serial ports ------------------------------------------------------

TEST(SerialPorts, ColumnOfTheDefaultMachine) {
  Drawn d = Draw(KorvanePorts::GetCOMPortInfo, "");
  EXPECT_EQ(d.s.raw(3, 16, 33), " Serial ports......: Device....: ");
  const char *labels[17] = {
      "Device....: ", "Base port.: ", "UART......: ", "Timeout...: ",
      "Baud rate.: ", "Data bits.: ", "Parity....: ", "Stop bits.: ",
      "Break.....: ", "RLSD......: ", "RI........: ", "DSR.......: ",
      "CTS.......: ", "dRLSD.....: ", "-dRI......: ", "dDSR......: ",
      "dCTS......: "};
  // COM1: a 16550A with a modem that raised DCD, DSR and CTS (MSR BBh).
  const char *com1[17] = {"COM1", "03F8h", "16550A", "1",   "9600", "8",
                          "None", "1",     "No",     "Yes", "No",   "Yes",
                          "Yes",  "Yes",   "No",     "Yes", "Yes"};
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(d.s.raw(3 + i, 37, 12), labels[i]) << i;
    EXPECT_EQ(Cell(d.s, 49, 3 + i), com1[i]) << i;
  }
  // "16550A " reaches into COM2's column, which covers its blank.
  EXPECT_EQ(d.s.raw(5, 49, 12), "16550A16450 ");
  EXPECT_EQ(Cell(d.s, 55, 3), "COM2");
  EXPECT_EQ(d.s.at(37, 4).attr, 0x17); // labels light grey on blue
  EXPECT_EQ(d.s.at(49, 4).attr, 0x1D); // values light magenta
  EXPECT_EQ(d.row_after, 20);
}

struct DivisorCase {
  const char *name;
  int divisor;
  const char *baud;
};
[[maybe_unused]] void PrintTo(const DivisorCase &c, std::ostream *os) {
  *os << c.name;
}
class Divisor : public testing::TestWithParam<DivisorCase> {};

TEST_P(Divisor, BaudRateAndLineControlRestored) {
  const DivisorCase &c = GetParam();
  Drawn d =
      Draw(KorvanePorts::GetCOMPortInfo,
           OneCom("divisor = " + std::to_string(c.divisor) + "\nlcr = 0x1A\n"));
  EXPECT_EQ(Cell(d.s, 49, 7, 8), c.baud);
  EXPECT_EQ(d.m->find<sim::Uarts>()->at(0x3F8)->r.lcr, 0x1A);
  if (c.divisor == 0) // the rows below stay empty
    for (int y = 8; y <= 19; ++y)
      EXPECT_EQ(Cell(d.s, 49, y), "") << y;
  else
    EXPECT_EQ(Cell(d.s, 49, 8), "7");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Divisor,
    testing::Values(DivisorCase{"Zero", 0, "N/A"},
                    // 115200 needs more than 16 bits.
                    DivisorCase{"One", 1, "115200"},
                    DivisorCase{"Twelve", 12, "9600"},
                    // 0180h: both latch bytes count.
                    DivisorCase{"ThreeEightyFour", 384, "300"},
                    DivisorCase{"Largest", 0xFFFF, "1"},
                    DivisorCase{"Uneven", 7, "16457"}),
    [](const testing::TestParamInfo<DivisorCase> &i) { return i.param.name; });

struct LcrCase {
  int lcr;
  const char *data, *parity, *stop, *brk;
};
[[maybe_unused]] void PrintTo(const LcrCase &c, std::ostream *os) {
  *os << "LCR " << std::hex << c.lcr;
}
class LineControl : public testing::TestWithParam<LcrCase> {};

TEST_P(LineControl, Decoded) {
  const LcrCase &c = GetParam();
  Drawn d = Draw(KorvanePorts::GetCOMPortInfo,
                 OneCom("lcr = " + std::to_string(c.lcr) + "\n"));
  EXPECT_EQ(Cell(d.s, 49, 7), "9600");
  EXPECT_EQ(Cell(d.s, 49, 8), c.data);
  EXPECT_EQ(Cell(d.s, 49, 9), c.parity);
  EXPECT_EQ(Cell(d.s, 49, 10), c.stop);
  EXPECT_EQ(Cell(d.s, 49, 11), c.brk);
  EXPECT_EQ(d.m->find<sim::Uarts>()->at(0x3F8)->r.lcr, c.lcr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineControl,
    testing::Values(LcrCase{0x03, "8", "None", "1", "No"},
                    LcrCase{0x1A, "7", "Even", "1", "No"},
                    LcrCase{0x04, "5", "None", "1.5", "No"},
                    LcrCase{0x05, "6", "None", "2", "No"},
                    LcrCase{0x07, "8", "None", "2", "No"},
                    LcrCase{0x0B, "8", "Odd", "1", "No"},
                    LcrCase{0x13, "8", "None", "1", "No"},
                    LcrCase{0x2B, "8", "Mark", "1", "No"},
                    LcrCase{0x33, "8", "None", "1", "No"},
                    LcrCase{0x3B, "8", "Space", "1", "No"},
                    LcrCase{0x43, "8", "None", "1", "Yes"},
                    LcrCase{0x01, "6", "None", "1", "No"},
                    LcrCase{0x02, "7", "None", "1", "No"},
                    // DLAB already on: read as it is, not switched.
                    LcrCase{0x83, "8", "None", "1", "No"}));

TEST(SerialPorts, UartKindsByScratchAndFifo) {
  const std::pair<const char *, const char *> kinds[] = {{"8250", "8250"},
                                                         {"16450", "16450"},
                                                         {"16550", "16550"},
                                                         {"16550A", "16550A"}};
  for (auto &k : kinds) {
    Drawn d = Draw(KorvanePorts::GetCOMPortInfo,
                   OneCom(std::string("type = \"") + k.first + "\"\n"));
    EXPECT_EQ(Cell(d.s, 49, 5, 7), k.second) << k.first;
  }
}

TEST(SerialPorts, ModemStatusBitsAndTimeout) {
  Drawn d = Draw(KorvanePorts::GetCOMPortInfo,
                 OneCom("msr = 0x30\n") +
                     "[[memory]]\nat = \"0040:007C\"\nbytes = [200]\n");
  EXPECT_EQ(Cell(d.s, 49, 6), "200");
  const char *bits[8] = {"No", "No", "Yes", "Yes", "No", "No", "No", "No"};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Cell(d.s, 49, 12 + i), bits[i]) << i;
}

TEST(SerialPorts, ZeroBaseBetweenTwoPorts) {
  Drawn d = Draw(KorvanePorts::GetCOMPortInfo, "", "ports-many");
  EXPECT_EQ(Cell(d.s, 55, 3), "COM2");
  EXPECT_EQ(Cell(d.s, 55, 4), "N/A");
  for (int y = 5; y <= 19; ++y)
    EXPECT_EQ(Cell(d.s, 55, y), "") << y;
  EXPECT_EQ(Cell(d.s, 61, 3), "COM3");
  EXPECT_EQ(Cell(d.s, 61, 4), "03E8h");
  EXPECT_EQ(Cell(d.s, 61, 5), "16550");
  EXPECT_EQ(Cell(d.s, 67, 3), "COM4");
  EXPECT_EQ(Cell(d.s, 67, 5), "8250");
  EXPECT_EQ(Cell(d.s, 67, 7), "300");
  EXPECT_EQ(Cell(d.s, 67, 11), "Yes"); // LCR 43h: break
}

TEST(SerialPorts, CountFromTheEquipmentWord) {
  // Six ports in bits 9-11: four columns.
  Drawn six = Draw(KorvanePorts::GetCOMPortInfo, "[bios]\nequipment = 0x0C00\n",
                   "ports-many");
  EXPECT_EQ(Cell(six.s, 67, 3), "COM4");
  EXPECT_EQ(six.s.raw(3, 73, 7), "       ");
  // None: the section label alone.
  Drawn none =
      Draw(KorvanePorts::GetCOMPortInfo, "[bios]\nequipment = 0x4023\n");
  EXPECT_EQ(none.s.raw(3, 16, 33), " Serial ports......:             ");
  EXPECT_EQ(Cell(none.s, 37, 4, 12), "");
  EXPECT_EQ(none.row_after, 4);
}

// Every register of every UART is as it was but the FIFO control
// register (00h) and the modem status deltas (cleared by the read).
TEST(SerialPorts, RegisterFilesUnchangedButFifoControl) {
  for (const char *profile : {"default", "ports-many", "ibm-pc-xt", "dosbox"}) {
    auto m = MakeMachine("", profile);
    auto *u = m->find<sim::Uarts>();
    // Start from FIFOs on, DLAB off, a scratch value, pending deltas.
    for (auto &c : u->uarts()) {
      if (c.kind == sim::Uarts::Kind::U16550 ||
          c.kind == sim::Uarts::Kind::U16550A)
        c.r.fcr = 0x01;
      c.r.ier = 0x05;
      c.r.mcr = 0x0B;
      c.r.msr |= 0x05;
      if (c.kind != sim::Uarts::Kind::U8250)
        c.r.scr = 0x42;
    }
    std::vector<sim::UartRegs> before;
    for (auto &c : u->uarts())
      before.push_back(c.r);
    row = 3;
    KorvanePorts::GetCOMPortInfo();
    for (size_t i = 0; i < before.size(); ++i) {
      sim::UartRegs want = before[i];
      want.fcr = 0x00;
      // Only the ports the BIOS lists have their modem status read.
      bool listed = false;
      for (int n = 0; n < 4; ++n)
        listed |= m->rd16(0x40, uint16_t(2 * n)) == u->uarts()[i].base;
      if (listed)
        want.msr &= 0xF0;
      EXPECT_TRUE(u->uarts()[i].r == want)
          << profile << " " << u->uarts()[i].name;
    }
  }
}

// A port the BIOS lists but nothing answers (FFh everywhere) gets the
// first scratch test value and nothing else, and shows its address and
// "None", nothing below.
TEST(SerialPorts, AbsentPortGetsOneWrite) {
  auto m = MakeMachine("[bios]\nequipment = 0x4223\ncom = [0x3E8]\n");
  std::vector<std::pair<int, int>> writes;
  for (int r = 0; r < 8; ++r)
    m->add_port(
        uint16_t(0x3E8 + r), [](sim::Machine &, uint16_t) { return 0xFF; },
        [&writes](sim::Machine &, uint16_t p, uint8_t v) {
          writes.push_back({p, v});
        });
  row = 3;
  KorvanePorts::GetCOMPortInfo();
  sim::Snapshot s = sim::snapshot(*m);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], std::make_pair(0x3EF, 0x5A));
  EXPECT_EQ(Cell(s, 49, 4), "03E8h");
  EXPECT_EQ(Cell(s, 49, 5), "None");
  for (int y = 6; y <= 19; ++y)
    EXPECT_EQ(Cell(s, 49, y), "") << y;
}

// A scratch register that keeps 5Ah but not A5h gets its value back.
TEST(SerialPorts, HalfWorkingScratchRestored) {
  auto m = MakeMachine(OneCom("type = \"16450\"\nscratch = 0x33\n"));
  byte scr = 0x33;
  m->add_port(
      0x3FF, [&scr](sim::Machine &, uint16_t) { return scr; },
      [&scr](sim::Machine &, uint16_t, uint8_t v) { scr = v & 0x7F; });
  row = 3;
  KorvanePorts::GetCOMPortInfo();
  EXPECT_EQ(Cell(sim::snapshot(*m), 49, 5), "8250");
  EXPECT_EQ(scr, 0x33);
}

// --- chips and buses as real machines have them --------------------------

// The probe on a floating bus (a missing register reads FFh) and on an ISA
// bus whose data lines keep the last byte (bus_holds): an 8250 has no
// scratch register, and type "none" is a port the BIOS lists with no chip.
struct BusCase {
  const char *name;
  const char *uart; // keys of [serial.com1]
  const char *type;
};
[[maybe_unused]] void PrintTo(const BusCase &c, std::ostream *os) {
  *os << c.name;
}
class OnTheBus : public testing::TestWithParam<BusCase> {};

TEST_P(OnTheBus, UartType) {
  const BusCase &c = GetParam();
  Drawn d = Draw(KorvanePorts::GetCOMPortInfo, OneCom(c.uart));
  EXPECT_EQ(Cell(d.s, 49, 4), "03F8h");
  EXPECT_EQ(Cell(d.s, 49, 5, 7), c.type);
  const bool none = std::string(c.type) == "None";
  // With no chip the column ends: no line settings, no modem lines.
  EXPECT_EQ(Cell(d.s, 49, 7), none ? "" : "9600");
  EXPECT_EQ(Cell(d.s, 49, 17), none ? "" : "No");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnTheBus,
    testing::Values(
        BusCase{"Floating8250", "type = \"8250\"\n", "8250"},
        BusCase{"Held8250", "type = \"8250\"\nbus_holds = true\n", "8250"},
        BusCase{"Held16450", "type = \"16450\"\nbus_holds = true\n", "16450"},
        BusCase{"Held16550A", "bus_holds = true\n", "16550A"},
        BusCase{"FloatingNoChip", "type = \"none\"\n", "None"},
        BusCase{"HeldNoChip", "type = \"none\"\nbus_holds = true\n", "None"}),
    [](const testing::TestParamInfo<BusCase> &i) { return i.param.name; });

// A serial mouse's driver takes the port's received-data interrupts while
// the page probes: none of its handler's runs falls into the divisor latch
// window, so it always reads its byte and clears its interrupt.
TEST(SerialPorts, DriverNeverReadsTheLatchForItsByte) {
  Drawn d = Draw(KorvanePorts::GetCOMPortInfo,
                 OneCom("ier = 0x01\nmcr = 0x0B\ndriver = true\n"
                        "receiving = true\n"));
  auto *u = d.m->find<sim::Uarts>();
  const sim::Uarts::Serviced &done = u->uarts()[0].serviced;
  EXPECT_GT(done.received, 0u);
  EXPECT_EQ(done.latch, 0u);
  EXPECT_EQ(done.stuck, 0u);
  size_t latched = 0;
  for (const sim::Uarts::Access &a : u->accesses())
    if (a.dlab) {
      ++latched;
      EXPECT_TRUE(a.masked) << std::hex << a.port;
    }
  EXPECT_GE(latched, 3u); // the divisor bytes and the line control back
  EXPECT_EQ(Cell(d.s, 49, 7), "9600");
}

// The FIFO test's read of the interrupt identification takes a pending
// transmitter-empty interrupt (one that came while interrupts were masked)
// away from the driver; the probe has the chip raise it again.
TEST(SerialPorts, TransmitterEmptyInterruptSurvivesTheProbe) {
  auto m = MakeMachine(OneCom("ier = 0x02\nmcr = 0x08\ndriver = true\n"
                              "thre = true\n"));
  disable();
  byte scratch;
  const byte type = UARTType(0x3F8, scratch);
  enable();
  inportb(0x3FD); // the program goes on: the driver's handler runs
  EXPECT_EQ(type, 4);
  const auto &u = m->find<sim::Uarts>()->uarts()[0];
  EXPECT_EQ(u.serviced.sent, 1u);
  EXPECT_EQ(u.r.ier, 0x02);
}

// --- parallel ports and game port -----------------------------------

struct PrinterCase {
  int status;
  const char *busy, *ack, *paper, *selected, *error, *timeout;
};
[[maybe_unused]] void PrintTo(const PrinterCase &c, std::ostream *os) {
  *os << "status " << std::hex << c.status;
}
class PrinterStatus : public testing::TestWithParam<PrinterCase> {};

TEST_P(PrinterStatus, Bits) {
  const PrinterCase &c = GetParam();
  Drawn d = Draw(KorvanePorts::GetLPTPortInfo,
                 "[printer]\nstatus = [" + std::to_string(c.status) + "]\n");
  EXPECT_EQ(d.s.raw(3, 16, 30), " Parallel ports.: Device....: ");
  EXPECT_EQ(Cell(d.s, 46, 3), "LPT1");
  EXPECT_EQ(Cell(d.s, 46, 4), "0378h");
  EXPECT_EQ(Cell(d.s, 46, 5), "20");
  const char *want[6] = {c.busy,     c.ack,   c.paper,
                         c.selected, c.error, c.timeout};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(Cell(d.s, 46, 6 + i), want[i]) << i;
  EXPECT_EQ(d.row_after, 12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterStatus,
    testing::Values(PrinterCase{0x90, "No", "No", "No", "Yes", "No", "No"},
                    PrinterCase{0x00, "Yes", "No", "No", "No", "No", "No"},
                    PrinterCase{0x01, "Yes", "No", "No", "No", "No", "Yes"},
                    PrinterCase{0x40, "Yes", "Yes", "No", "No", "No", "No"},
                    PrinterCase{0x38, "Yes", "No", "Yes", "Yes", "Yes", "No"},
                    // Bits 1 and 2 are not shown.
                    PrinterCase{0x06, "Yes", "No", "No", "No", "No", "No"}));

TEST(ParallelPorts, ThreeColumnsAndBiosWithoutStatus) {
  // LPT2 at 0278h with no printer status in the profile: the BIOS reads
  // the floating status port (FFh -> B0h); LPT3 at 0: AH stays 02h.
  Drawn d = Draw(KorvanePorts::GetLPTPortInfo,
                 "[bios]\nequipment = 0xC023\nlpt = [0x378, 0x278]\n");
  EXPECT_EQ(Cell(d.s, 52, 3), "LPT2");
  EXPECT_EQ(Cell(d.s, 52, 4), "0278h");
  EXPECT_EQ(Cell(d.s, 52, 6), "No");  // busy
  EXPECT_EQ(Cell(d.s, 52, 8), "Yes"); // paper out
  EXPECT_EQ(Cell(d.s, 52, 9), "Yes"); // selected
  EXPECT_EQ(Cell(d.s, 58, 3), "LPT3");
  EXPECT_EQ(Cell(d.s, 58, 4), "0000h");
  EXPECT_EQ(Cell(d.s, 58, 6), "Yes");
  for (int y = 7; y <= 11; ++y)
    EXPECT_EQ(Cell(d.s, 58, y), "No") << y;
}

TEST(ParallelPorts, GamePortLineFollowsTheSection) {
  auto one = RunKorvane("wait:500,C,wait:1500,Down,Down,Down,Down,Down,PgDn");
  EXPECT_EQ(one.screen.raw(12, 16, 42),
            " Gameport.......: Not present/Not present ");
  auto none = RunKorvane("wait:500,C,wait:1500,Down,Down,Down,Down,Down,PgDn",
                         "[bios]\nequipment = 0x1023\n");
  EXPECT_EQ(none.screen.raw(3, 16, 18), " Parallel ports.: ");
  EXPECT_EQ(none.screen.raw(4, 16, 38),
            " Gameport.......: Not present/Present ");
}

struct GameCase {
  const char *name;
  std::vector<int> reads; // what 201h reads after the write, the last
                          // value repeated; empty: the [gameport] model
  std::string toml;
  const char *line;
};
[[maybe_unused]] void PrintTo(const GameCase &c, std::ostream *os) {
  *os << c.name;
}
class GamePort : public testing::TestWithParam<GameCase> {};

TEST_P(GamePort, Probe) {
  const GameCase &c = GetParam();
  auto m = MakeMachine(c.toml);
  size_t n = 0;
  if (!c.reads.empty())
    m->add_port(
        0x201,
        [&c, &n](sim::Machine &, uint16_t) {
          return uint8_t(c.reads[n < c.reads.size() ? n++ : n - 1]);
        },
        [&n](sim::Machine &, uint16_t, uint8_t) { n = 0; });
  row = 4;
  KorvanePorts::GetGameIOInfo();
  EXPECT_EQ(Cell(sim::snapshot(*m), 16, 4, 45), c.line);
  EXPECT_EQ(row, 5);
}

// n reads with bit 0 set, then clear.
std::vector<int> FallsAfter(int n) {
  std::vector<int> v(size_t(n), 0xF1);
  v.push_back(0xF0);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GamePort,
    testing::Values(
        GameCase{
            "NoGamePort", {}, "", " Gameport.......: Not present/Not present"},
        GameCase{"FloatingBus",
                 {0xFF},
                 "[bios]\nequipment = 0x5423\n",
                 " Gameport.......: Not present/Present"},
        GameCase{"TimersNeverFire",
                 {0xF0},
                 "",
                 " Gameport.......: Not present/Not present"},
        // A bit that rises after the write is no axis timer.
        GameCase{"BitRises",
                 {0xF0, 0xF0, 0xF1},
                 "",
                 " Gameport.......: Not present/Not present"},
        GameCase{"AxisFalls",
                 {0xF3, 0xF3, 0xF1},
                 "",
                 " Gameport.......: Present/Not present"},
        // The first read and 3841 more: the last one may see the fall.
        GameCase{"FallsOnTheLastRead", FallsAfter(3841), "",
                 " Gameport.......: Present/Not present"},
        GameCase{"FallsTooLate", FallsAfter(3842), "",
                 " Gameport.......: Not present/Not present"},
        GameCase{"Joystick",
                 {},
                 "[gameport]\naxes = [40, 55]\n",
                 " Gameport.......: Present/Not present"},
        GameCase{"CardWithoutStick",
                 {},
                 "[gameport]\naxes = []\n",
                 " Gameport.......: Not present/Not present"}),
    [](const testing::TestParamInfo<GameCase> &i) { return i.param.name; });

// --- the page and its wait ----------------------------------------------

const char kToPorts[] = "wait:500,C,wait:1500,Down,Down,Down,Down,Down";

TEST(PortsPage, WaitsForPageDownBetweenItsScreens) {
  sim::RunOptions o;
  o.dump_each = true;
  auto r = RunKorvane(std::string(kToPorts) + ",wait:3000,PgDn", "", o);
  ASSERT_EQ(r.dumps.size(), 10u);
  const sim::Snapshot &first = r.dumps[7].screen, &waited = r.dumps[8].screen;
  EXPECT_EQ(first.raw(2, 17, 7), "[Ports]");
  EXPECT_EQ(first.raw(23, 49, 30), "Press <Page Down> to continue.");
  EXPECT_EQ(first.at(49, 23).attr, 0x1F);
  // Waiting changes nothing on the screen, the clock included: it stands
  // still while the page waits.
  for (int y = 1; y <= 25; ++y)
    EXPECT_EQ(waited.raw(y), first.raw(y)) << y;
  EXPECT_EQ(r.screen.raw(3, 16, 30), " Parallel ports.: Device....: ");
  EXPECT_EQ(Cell(r.screen, 49, 23, 30), "");
  EXPECT_EQ(r.screen.raw(25, 2, 40),
            "Information on COM and LPT ports etc.   ");
}

// While the prompt is up no key but Page Down acts, and none is kept for
// afterwards: the screen stays as it is, the clock included.
TEST(PortsPage, OnlyPageDownLeavesTheWait) {
  const char *const keys[] = {
      "Down",       "hold:Down:2000", "Up",  "hold:Up:2000",
      "F1",         "hold:F1:600",    "F10", "F10,Y",
      "X,Enter,Esc"};
  const sim::Snapshot first = RunKorvane(kToPorts).screen;
  ASSERT_EQ(first.raw(23, 49, 30), "Press <Page Down> to continue.");
  for (const char *k : keys) {
    SCOPED_TRACE(k);
    auto r = RunKorvane(std::string(kToPorts) + "," + k);
    EXPECT_EQ(r.end, sim::RunResult::End::ScriptDone) << r.where;
    for (int y = 1; y <= 25; ++y)
      EXPECT_EQ(r.screen.raw(y), first.raw(y)) << y;
    // Page Down still goes on, to the second screen of the Ports page.
    auto on = RunKorvane(std::string(kToPorts) + "," + k + ",PgDn");
    EXPECT_EQ(on.screen.raw(2, 17, 7), "[Ports]");
    EXPECT_EQ(on.screen.raw(3, 16, 17), " Parallel ports.:");
  }
}

// A Page Down tapped the moment the prompt appears is taken: there is no
// pause before the wait.
TEST(PortsPage, PageDownTappedAtOnceGoesOn) {
  // Down held 30 ms reaches the page; Page Down follows 5 ms after its
  // release, for 20 ms.
  sim::RunOptions o;
  o.press_ms = 30;
  o.settle_ms = 0;
  o.dump_each = true;
  auto r = RunKorvane("wait:500,C,wait:1500,Down,wait:300,Down,wait:300,Down,"
                      "wait:300,Down,wait:300,Down,wait:5,hold:PgDn:20",
                      "", o);
  ASSERT_GE(r.dumps.size(), 3u);
  EXPECT_EQ(r.dumps[r.dumps.size() - 3].screen.raw(23, 49, 30),
            "Press <Page Down> to continue.");
  EXPECT_EQ(r.screen.raw(3, 16, 17), " Parallel ports.:");
}

TEST(PortsPage, PromptWithoutSerialPorts) {
  auto r = RunKorvane("wait:500,C,wait:1500,Down,Down,Down,Down,Down",
                      "[bios]\nequipment = 0x4023\n");
  EXPECT_EQ(r.screen.raw(3, 16, 21), " Serial ports......: ");
  EXPECT_EQ(r.screen.raw(23, 49, 30), "Press <Page Down> to continue.");
}

} // namespace
