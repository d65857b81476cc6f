// The machine capture: the capture program run on the simulated PC writes
// a profile that replays the same pages (the round trip), and the
// converter from answers to profile on hand-made answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

#include "capture/capture.h"
#include "console/bytes.h"
#include "pages/common/uart_probe.h"
#include "platform/sim/chips/cmos.h"
#include "platform/sim/chips/uart.h"
#include "platform/sim/core/defaults.h"
#include "platform/sim/core/profile.h"
#include "platform/sim/dos/dos.h"
#include "tests/support/sim_run.h"

namespace {

using testing_support::MakeMachine;

// What the capture program writes to its redirected standard output on a
// machine, as DOS has it: CR LF lines.
std::string DosCaptureOn(sim::Machine &m) {
  sim::set_current(&m);
  sim::Dos *dos = m.find<sim::Dos>();
  dos->redirected = true;
  dos->captured.clear();
  try {
    RunCapture();
  } catch (const sim::ProgramExit &) {
  }
  return dos->captured;
}

// The same with LF lines, for the tests of its content.
std::string CaptureOn(sim::Machine &m) {
  std::string text = DosCaptureOn(m), lf;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      lf += text[i];
  return lf;
}

std::string CaptureOf(const std::string &profile) {
  auto m = MakeMachine("", profile);
  return CaptureOn(*m);
}

// Every menu entry, both Ports screens, the help and the quit prompt, as
// the DOSBox end-to-end "quit" scenario walks them, and the Software page's
// further screen where it has one (elsewhere Page Down does nothing).
const char kWalk[] =
    "wait:500,C,wait:1250,Down,PgDn,Down,Down,Down,Down,PgDn,Down,Down,Down,"
    "Down,Down,Down,N,Up,Up,Up,Up,Up,Up,PgDn,Up,Up,Up,Up,PgDn,Up,F1,F10,N,"
    "F10,Y";

// Under Windows the program asks whether to go on after C: I ignores it.
sim::RunResult Walk(sim::Machine &m, bool windows) {
  sim::RunOptions o;
  o.keys = kWalk;
  if (windows)
    o.keys.insert(o.keys.find(",C,") + 2, ",I");
  o.dump_each = true;
  return sim::run_headless(m, o);
}

// The screens' differences, the clock (row 25, columns 54-79) and the CMOS
// page's date and time masked.
std::string Differences(const sim::RunResult &a, const sim::RunResult &b) {
  std::ostringstream o;
  if (a.dumps.size() != b.dumps.size())
    o << a.dumps.size() << " screens against " << b.dumps.size() << "\n";
  for (size_t i = 0; i < a.dumps.size() && i < b.dumps.size(); ++i) {
    const sim::Snapshot &x = a.dumps[i].screen, &y = b.dumps[i].screen;
    const bool cmos = x.raw(2, 17, 6) == "[CMOS]";
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        if ((r == 25 && c >= 54) ||
            (cmos && (r == 5 || r == 6) && c >= 35 && c <= 52))
          continue;
        if (!(x.at(c, r) == y.at(c, r))) {
          o << a.dumps[i].step << ", row " << r << ":\n  " << x.line(r)
            << "\n  " << y.line(r) << "\n";
          r = 26;
          break;
        }
      }
  }
  return o.str();
}

// The screen a capture starts its replay from (it writes a cleared one).
const char kCleared[] = "[screen]\nlines = []\ncursor = [1, 1]\n";

// The machine a captured profile describes; a profile that does not load
// is a test failure (the error and the profile shown) and nullptr.
std::unique_ptr<sim::Machine> Replay(const std::string &text) {
  try {
    return sim::build_machine(sim::Profile::parse(text, "captured.toml"),
                              sim::TimeMode::Virtual);
  } catch (const std::exception &e) {
    ADD_FAILURE() << e.what() << "\n" << text;
    return nullptr;
  }
}

class RoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, CapturedProfileShowsTheSamePages) {
  auto m = MakeMachine("", GetParam());
  const std::string text = DosCaptureOn(*m);
  ASSERT_FALSE(text.empty());
  auto replay = Replay(text);
  if (!replay)
    return;
  // The capture writes a cleared screen to start from: the original starts
  // from one too.
  auto original = MakeMachine(kCleared, GetParam());
  const bool windows =
      testing_support::RunKorvane("wait:500,C", kCleared, {}, GetParam())
          .screen.text()
          .find("<I> to ignore") != std::string::npos;
  const sim::RunResult want = Walk(*original, windows);
  const sim::RunResult got = Walk(*replay, windows);
  // The walk reaches the quit prompt: the last screen is not the start's.
  EXPECT_EQ(want.exit_code, 0);
  EXPECT_EQ(got.exit_code, want.exit_code);
  EXPECT_EQ(Differences(want, got), "") << text;
}

INSTANTIATE_TEST_SUITE_P(Builtin, RoundTrip,
                         testing::ValuesIn(sim::Profile::builtin_names()),
                         [](const testing::TestParamInfo<std::string> &i) {
                           std::string n;
                           for (char c : i.param)
                             n += isalnum((unsigned char)c) ? c : '_';
                           return n;
                         });

// Machines whose video BIOS answers the EGA Register Interface call with an
// address it holds no version bytes at (emulators without a video ROM): the
// replay shows the bytes found there, whatever they are, and loads where
// they are another device's data.
struct OldAdapter {
  const char *name, *toml;
};

const OldAdapter kOldAdapters[] = {
    {"bytes that are not BCD (DOSBox 0.74 on CGA, Tandy, PCjr, Hercules)",
     "[[memory]]\nat = \"C000:0030\"\nbytes = [0x7C, 0x38]\n"},
    {"the expanded memory manager's header there (DOSBox-X on CGA, MDA)",
     "[ems]\nat = \"C003:0004\"\ntotal_pages = 16\nfree_pages = 8\n"
     "[[memory]]\nat = \"C000:0030\"\nbytes = [0x00, 0x00]\n"},
};

void PrintTo(const OldAdapter &c, std::ostream *o) { *o << c.name; }

class OldAdapterRoundTrip : public testing::TestWithParam<OldAdapter> {};

TEST_P(OldAdapterRoundTrip, ReplaysTheVersionTheProgramShows) {
  const std::string machine =
      std::string("[mouse]\ndriver = \"microsoft\"\nversion = \"8.20\"\n"
                  "[egari]\ninstalled = true\nat = \"C000:0030\"\n") +
      GetParam().toml;
  auto m = MakeMachine(machine, "ibm-pc-xt");
  const std::string text = DosCaptureOn(*m);
  auto replay = Replay(text);
  if (!replay)
    return;
  auto original = MakeMachine(machine + kCleared, "ibm-pc-xt");
  const sim::RunResult want = Walk(*original, false);
  const sim::RunResult got = Walk(*replay, false);
  bool shown = false;
  for (const auto &d : want.dumps)
    shown = shown || d.screen.text().find("EGA register support: V") !=
                         std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_EQ(Differences(want, got), "") << text;
}

INSTANTIATE_TEST_SUITE_P(Emulators, OldAdapterRoundTrip,
                         testing::ValuesIn(kOldAdapters));

// Drivers that answer badly: the capture makes no far call to an entry the
// XMS driver did not give, leaves room for a DPMS server that writes more
// than its record, and its profile replays what the program shows.
TEST(Capture, DriversThatAnswerBadly) {
  std::string record = "[dpms]\nrecord = [0x44, 0x50, 0x4D, 0x53, 0x00, 0x01";
  for (int i = 0; i < 58; ++i)
    record += ", 0x41";
  record += "]\n";
  const struct {
    const char *name;
    std::string toml;
  } cases[] = {
      {"an XMS check that gives no entry", "[xms]\nentry_query = false\n"},
      {"a DPMS server writing 64 bytes", record},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto m = MakeMachine(c.toml);
    const std::string text = CaptureOn(*m);
    EXPECT_EQ(m->stray_far_calls(), 0u);
    EXPECT_EQ(m->loan_overruns(), 0u);
    auto replay = Replay(text);
    if (!replay)
      continue;
    auto original = MakeMachine(c.toml + kCleared);
    EXPECT_EQ(Differences(Walk(*original, false), Walk(*replay, false)), "")
        << text;
  }
}

// --- the converter on hand-made answers ----------------------------------

void ToString(const char *s, word n, void *ctx) {
  static_cast<std::string *>(ctx)->append(s, n);
}

std::string ProfileOf(const CAPTURE &c) {
  std::string text;
  WriteProfile(c, ToString, &text);
  return text;
}

// The answers of the default machine, the start of every case.
CAPTURE Answers() {
  auto m = MakeMachine();
  CAPTURE c;
  AskMachine(c);
  return c;
}

void Set(CALLREGS &r, word ax, word bx = 0, word cx = 0, word dx = 0) {
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
}

struct ConverterCase {
  const char *name;
  void (*change)(CAPTURE &c);
  std::vector<std::string> present, absent;
};

const ConverterCase kConverterCases[] = {
    {"default machine",
     [](CAPTURE &) {},
     {"[bios]\ndate = \"02/10/98\"\nmodel = 0xFC\n", "[dos]\npsp = 0x1000\n",
      "[xms]\n", "[ems]\n", "[vcpi]\n",
      "[serial.com1]\nbase = 0x03F8\n"
      "type = \"16550A\"\n",
      "[cmos]\nlayout = \"at\"\n", "[[vector]]\nn = 0x08\n",
      "[mouse]\ndata_at = \"0E00:0000\"\ndriver = \"microsoft\"\n"},
     {"[gameport]", "[windows]", "[dpmi]", "[dpms]"}},
    {"no mouse, no XMS, no expanded memory",
     [](CAPTURE &c) {
       Answer(c, qMsReset).ax = 0;
       Answer(c, qXMS).ax = 0x4300;
       c.int67 = FARPTR{0, 0};
     },
     {"[[vector]]\nn = 0x67\nat = \"0000:0000\"\n"},
     {"[mouse]", "[xms]", "[ems]", "[vcpi]"}},
    {"no CMOS (the CMOS page leaves the ports alone)",
     [](CAPTURE &c) { c.cmos_read = 0; },
     {"[cmos]\npresent = false\n"},
     {"[cmos.set]", "[disk_table]"}},
    {"CMOS ports floating",
     [](CAPTURE &c) {
       for (byte &b : c.cmos)
         b = 0xFF;
     },
     {"[cmos]\npresent = false\n"},
     {"layout"}},
    {"CMOS: binary clock, user bytes, 12 hours",
     [](CAPTURE &c) {
       c.cmos[0x0B] = 0x04;
       c.cmos[0x20] = 0x32;
       c.cmos[0x0D] = 0x00;
     },
     {"hour_mode = 12\nbattery = false\n", "[cmos.set]\n0x0B = 0x04\n",
      "\n0x20 = 0x32\n"},
     {}},
    {"Microsoft driver with a settings file",
     [](CAPTURE &c) {
       Set(Answer(c, qMsReset), 0xFFFF, 0x0002);
       Set(Answer(c, qMsVer), 0x0024, 0x0820, 0x020C);
       Set(Answer(c, qMsLang), 0x0023, 0x0003);
       Set(Answer(c, qMsType), 0x8000);
       Set(Answer(c, qMsBall), 0x0000);
       Set(Answer(c, qMsSpeed), 0x001B, 40, 30, 20);
       Set(Answer(c, qMsIni), 0x0034, 0, 0, 0x0120);
       Answer(c, qMsIni).es = 0x0C00;
       const char path[] = "C:\\MOUSE\\\"MOUSE\".INI";
       memcpy(c.inipath, path, sizeof path);
     },
     {"[mouse]\ndata_at = \"0C10:0000\"\ndriver = \"microsoft\"\n"
      "version = \"8.20\"\nbuttons = 0x0002\n"
      "type = 2\nirq = 12\nlanguage = 3\nhorizontal_speed = 40\n"
      "vertical_speed = 30\ndouble_speed_threshold = 20\nballpoint = true\n"
      "driver_flags = 0x8000\nini_path = "
      "\"C:\\\\MOUSE\\\\\\\"MOUSE\\\".INI\"\n"},
     {"not answered"}},
    {"a driver without the newer functions (DOSBox's)",
     [](CAPTURE &c) {
       Set(Answer(c, qMsReset), 0xFFFF, 0x0003);
       Set(Answer(c, qMsVer), 0x0024, 0x0805, 0x0400);
       Answer(c, qMsLang) = Answer(c, qMsType) = Answer(c, qMsBall) =
           Answer(c, qMsIni) = CALLREGS{};
       Set(Answer(c, qMsLang), 0x0023);
       Set(Answer(c, qMsType), 0x0025);
       Set(Answer(c, qMsBall), 0x0030);
       Set(Answer(c, qMsIni), 0x0034);
       for (QUESTIONROW q : {qMsLang, qMsType, qMsBall})
         Answer(c, q).ds = Answer(c, q).es = c.psp;
       Answer(c, qMsIni).ds = c.psp;
     },
     {"[[answer]]\nint = 0x33\nax = 0x0023\nnote = \"language: not "
      "answered\"\n",
      "[[answer]]\nint = 0x33\nax = 0x0034\n", "data_at = \"2000:0000\"\n"},
     {"ini_path", "language ="}},
    {"Mouse Systems and Logitech",
     [](CAPTURE &c) {
       Set(Answer(c, qMsReset), 0xFFFF, 0xFFFF);
       Set(Answer(c, qMsLog), 0x266C, 0x5353, 0x0603);
       Set(Answer(c, qMsBal), 0x1F6C, 1, 2);
       Set(Answer(c, qMsHand), 0x216C, 1);
     },
     {"driver = \"logitech\"\nversion = \"6.03\"\n",
      "ballistics = \"high\"\nhand = \"left\"\n"},
     {}},
    {"DOS without the true version, Windows enhanced mode",
     [](CAPTURE &c) {
       Answer(c, qTrueVersion).bx = Answer(c, qDosVersion).bx;
       Set(Answer(c, qWindows), 0x0000, 0x030A, 3);
     },
     {"true_version = \"none\"\n", "[windows]\nmode = 3\nversion = \"3.10\"\n"},
     {}},
    {"country: refused, with the error",
     [](CAPTURE &c) {
       Answer(c, qCountry).flags = 1;
       Answer(c, qCountry).ax = 2;
     },
     {"[country]\nerror = 0x0002\n"},
     {"currency_symbol"}},
    {"country: a code page 437 currency symbol",
     [](CAPTURE &c) {
       c.countryrec[2] = (byte)0x9C;
       c.countryrec[3] = 0;
     },
     {"currency_symbol = \"\xC2\xA3\"\n"},
     {}},
    {"serial: an 8250 and an address with nothing behind it",
     [](CAPTURE &c) {
       c.uart[0].type = 1;
       c.uart[1] = CAPUART{0x2F8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFFFF, 0};
     },
     {"[serial.com1]\nbase = 0x03F8\ntype = \"8250\"\ndivisor = 12\n",
      "[serial.com2]\nbase = 0x02F8\ntype = \"none\"\n"},
     {"scratch = 0x00\n\n[serial.com2]"}},
    {"a joystick with two axes, a button pressed",
     [](CAPTURE &c) {
       c.game_first = 0xE3;
       c.game_axis[0] = 300;
       c.game_axis[1] = 250;
     },
     {"[gameport]\naxes = [300, 250]\nbuttons = 0xE0\n"},
     {}},
    {"video ROM: ATI, and bytes no chipset explains",
     [](CAPTURE &c) {
       memcpy(c.rom + 0x31, "761295520", 9);
       memcpy(c.rom + 0x40, "22", 2);
       c.rom[0x43] = '3';
       memcpy(c.rom + 0x7D, "VGX=", 4);
     },
     {"chipset = \"ati\"\nati_adapter = \"22\"\nati_model = 0x33\n",
      "[[memory]]\nat = \"C000:007D\"\ntext = \"VGX=\"\n"},
     {"at = \"C000:0031\""}},
    {"system ROM marks and an unusual BIOS data area",
     [](CAPTURE &c) {
       memcpy(c.marks[0], "DELL", 4);
       c.timeouts[4] = 3;
       c.vcols = 132;
     },
     {"at = \"F000:E076\"\ntext = \"DELL\"\n",
      "at = \"0040:007C\"\nbytes = [0x03, 0x01, 0x01, 0x01]\n",
      "at = \"0040:004A\"\nbytes = [0x84, 0x00]\n"},
     {}},
    {"configuration service missing (carry, AH = 86h)",
     [](CAPTURE &c) {
       Answer(c, qSysConf).flags = 1;
       Answer(c, qSysConf).ax = 0x8600;
     },
     {"[sysconf]\nsupported = false\n"},
     {"error = 0x86"}},
    {"XMS and EMS figures, each from its own question",
     [](CAPTURE &c) {
       Set(Answer(c, qXMSVersion), 0x0300, 0x0312, 0x0000);
       Set(Answer(c, qXMSA20), 0x0001);
       Set(Answer(c, qXMSFree), 0x0400, 0x00A0, 0, 0x0800);
       Set(Answer(c, qEMSStatus), 0x0000);
       Set(Answer(c, qEMSFrame), 0x0000, 0xE000);
       Set(Answer(c, qEMSPages), 0x0000, 0x0011, 0, 0x0022);
       Set(Answer(c, qEMSVersion), 0x0032);
     },
     {"version = \"3.00\"\nrevision = \"3.12\"\nhma = false\na20 = true\n"
      "free_kb = 2048\nlargest_kb = 1024\nerror = 0xA0\n",
      "[ems]\nat = \"0CA0:0040\"\nversion = 0x32\nframe = 0xE000\n"
      "total_pages = 34\nfree_pages = 17\n"},
     {}},
    {"EMS status refused",
     [](CAPTURE &c) { Set(Answer(c, qEMSStatus), 0x8000); },
     {"[ems]\nat = \"0CA0:0040\"\nstatus = 0x80\n"},
     {"frame ="}},
    {"expanded memory manager without EMS (EMMQXXX0), VCPI refusing",
     [](CAPTURE &c) {
       memcpy(c.emsname, "EMMQXXX0", 8);
       Set(Answer(c, qVCPI), 0x8400);
     },
     {"[ems]\nat = ", "name = \"EMMQXXX0\"\n", "[vcpi]\nerror = 0x84\n"},
     {"frame ="}},
    {"DPMI host, DPMS server with its own record",
     [](CAPTURE &c) {
       Set(Answer(c, qDPMIMode), 0x0000);
       Set(Answer(c, qDPMI), 0x0000, 0x0001, 0x0004, 0x005A);
       Answer(c, qDPMI).es = 0xF000;
       Answer(c, qDPMI).di = 0x1234;
       const byte rec[19] = {'D',  'P',  'M',  'S', 0x00, 0x01, 'N',
                             'O',  'V',  'E',  'L', 'L',  0,    0,
                             0x00, 0x01, 0x02, 0,   3};
       memcpy(c.dpmsrec, rec, sizeof rec);
       Answer(c, qDPMS).es = 0x0D00;
       Answer(c, qDPMS).di = 0x0010;
     },
     {"[dpmi]\nversion = \"0.90\"\ncpu = 4\nflags = 0x0001\n",
      "entry = \"F000:1234\"\n"
      "protected_mode = true\n",
      "[dpms]\nversion = \"1.00\"\noem = \"NOVELL\"\n",
      "record_at = \"0D00:0010\"\n"},
     {}},
    {"installation checks no device model covers",
     [](CAPTURE &c) {
       Set(Answer(c, q10Net), 0xB8FF, 0x0003, 0xF041);
       Answer(c, qDESQview).ax = 0x2BFF; // refused by DOS
     },
     {"[[answer]]\nint = 0x2F\nax = 0xB800\ncx = 0xF041\n"
      "out = { ax = 0xB8FF, bx = 0x0003 }\nnote = \"10Net\"\n"},
     {"note = \"DESQview\""}},
    {"the current drive a CD-ROM, media information refused, no boot drive",
     [](CAPTURE &c) {
       Set(Answer(c, qCDCheck), 0x11FF);
       Set(Answer(c, qCDDrives), 0x1500, 2, 3);
       Set(Answer(c, qCurDrive), 0x1903);
       Set(Answer(c, qBootDrive),
           0x3305); // a DOS that leaves DL as it was: no drive
       Answer(c, qMedia).flags = 1;
       Answer(c, qMedia).ax = 0x0001;
     },
     {"[[disk.drive]]\nletter = \"D\"\nkind = \"cdrom\"\n", "boot = \"none\"\n",
      "media_error = 0x0001\n",
      "[[disk.drive]]\nletter = \"E\"\nkind = \"cdrom\"\n",
      "[cdrom]\nextension = \"mscdex\"\n"},
     {"label ="}},
};

void PrintTo(const ConverterCase &c, std::ostream *o) { *o << c.name; }

class Converter : public testing::TestWithParam<ConverterCase> {};

TEST_P(Converter, WritesTheSectionsAndTheProfileLoads) {
  CAPTURE c = Answers();
  GetParam().change(c);
  const std::string text = ProfileOf(c);
  for (const std::string &s : GetParam().present)
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n---\n" << text;
  for (const std::string &s : GetParam().absent)
    EXPECT_EQ(text.find(s), std::string::npos) << s << "\n---\n" << text;
  try {
    sim::build_machine(sim::Profile::parse(text, "captured.toml"),
                       sim::TimeMode::Virtual);
  } catch (const std::exception &e) {
    ADD_FAILURE() << e.what() << "\n" << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Converter, testing::ValuesIn(kConverterCases),
                         [](const testing::TestParamInfo<ConverterCase> &i) {
                           std::string n;
                           for (const char *p = i.param.name; *p; ++p)
                             if (isalnum((unsigned char)*p))
                               n += *p;
                             else if (!n.empty() && n.back() != '_')
                               n += '_';
                           while (!n.empty() && n.back() == '_')
                             n.pop_back();
                           return n;
                         });

TEST(Converter, CaptureSaysWhereAndWhen) {
  const std::string text = CaptureOf("default");
  EXPECT_EQ(
      text.rfind("# Captured by KCAPTURE 0.9.8e on 1998-02-10 14:05:09 ", 0),
      0u)
      << text;
  EXPECT_NE(text.find("[clock]\nstart = \"1998-02-10 14:05:09\"\n"),
            std::string::npos);
}

// A captured profile someone edited wrongly fails as any profile does:
// one line naming the file, the line and the key.
TEST(Converter, BadLineInACapturedProfile) {
  auto m = MakeMachine("", "default");
  std::string text = DosCaptureOn(*m);
  const size_t at = text.find("mode = 3\r\n");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 8, "mode = 300");
  const int line = 1 + (int)std::count(text.begin(), text.begin() + at, '\n');
  try {
    sim::build_machine(sim::Profile::parse(text, "MYPC.TOM"),
                       sim::TimeMode::Virtual);
    FAIL() << "loaded";
  } catch (const sim::ProfileError &e) {
    EXPECT_EQ(std::string(e.what()),
              "MYPC.TOM:" + std::to_string(line) +
                  ": key 'video.mode': value 300 out of range (0 to 255)");
  }
}

} // namespace

namespace {

// A profile that cannot be written whole (the disk is full: DOS writes
// nothing) is a failure, said on standard error, not a short file.
TEST(Capture, FullDiskIsAFailure) {
  auto m = MakeMachine("[[answer]]\nint = 0x21\nah = 0x40\nbx = 1\n"
                       "out = { ax = 0 }\n");
  sim::Dos *dos = m->find<sim::Dos>();
  dos->redirected = true;
  EXPECT_EQ(RunCapture(), 1);
  EXPECT_EQ(dos->captured, "");
  EXPECT_NE(sim::snapshot(*m).text().find(
                "KCAPTURE: the profile could not be written whole"),
            std::string::npos);
}

// What DOS gets is CR LF lines, so that TYPE and MORE show them as lines,
// headed by the capture's version; the screen names each stage as it
// starts and says when all are done.
TEST(Capture, DosLinesVersionAndProgress) {
  auto m = MakeMachine("");
  const std::string text = DosCaptureOn(*m);
  ASSERT_FALSE(text.empty());
  size_t lone = 0, lines = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n')
      (i && text[i - 1] == '\r' ? lines : lone) += 1;
  EXPECT_EQ(lone, 0u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), (long)lines);
  EXPECT_EQ(text.rfind("# Captured by KCAPTURE 0.9.8e on ", 0), 0u) << text;
  EXPECT_NE(text.find("\r\n# End of the capture.\r\n"), std::string::npos);
  const std::string screen = sim::snapshot(*m).text();
  EXPECT_NE(screen.find("\nCapturing: BIOS DOS mouse drivers memory ports disk "
                        "CMOS network done  "),
            std::string::npos)
      << screen;
}

// Without redirection the profile itself goes to the screen, line under
// line, and no progress is mixed into it.
TEST(Capture, ToTheScreenInLines) {
  auto m = MakeMachine("");
  sim::set_current(m.get());
  EXPECT_EQ(RunCapture(), 0);
  const sim::Snapshot s = sim::snapshot(*m);
  EXPECT_EQ(s.text().find("Capturing:"), std::string::npos);
  EXPECT_EQ(s.line(24).substr(0, 22), "# End of the capture. ");
}

// The command line: /? prints how to use it and captures nothing; anything
// else is refused in one line naming /?.
TEST(Capture, CommandLine) {
  const struct {
    const char *tail;
    int code;
    bool captured;
    const char *shows;
  } kCases[] = {
      {"", 0, true, "Capturing: BIOS"},
      {"   \t", 0, true, "Capturing: BIOS"},
      {" /?", 0, false, "  KCAPTURE > A:\\MACHINE.TOM"},
      {"/?  ", 0, false, "  korvane-sim --profile MACHINE.TOM"},
      {" /x", 2, false,
       "KCAPTURE: unknown option (KCAPTURE /? tells how to use it)"},
      {" /??", 2, false, "KCAPTURE: unknown option"},
      {" A:\\MYPC.TOM", 2, false, "KCAPTURE: unknown option"},
  };
  for (const auto &k : kCases) {
    SCOPED_TRACE(k.tail);
    auto m = MakeMachine("");
    sim::set_current(m.get());
    const uint16_t psp = m->find<sim::Dos>()->psp;
    const std::string tail = std::string(k.tail) + "\r";
    m->wr8(psp, 0x80, uint8_t(tail.size() - 1));
    m->write_bytes(psp, 0x81, tail.data(), tail.size());
    sim::Dos *dos = m->find<sim::Dos>();
    dos->redirected = true;
    EXPECT_EQ(RunCapture(), k.code);
    EXPECT_EQ(dos->captured.find("[clock]") != std::string::npos, k.captured);
    const std::string screen = sim::snapshot(*m).text() + dos->captured;
    EXPECT_NE(screen.find(k.shows), std::string::npos) << screen;
  }
}

// Code page 437 80h-FFh: the capture writes each character of the
// current directory as the simulated PC read it from the profile.
TEST(Capture, CodePage437TextsComeBackAsTheyWent) {
  for (const char *dir :
       {"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
        "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ "}) {
    auto m = MakeMachine(std::string("[[disk.drive]]\nletter = \"C\"\n"
                                     "kind = \"fixed\"\ndirectory = \"") +
                         dir + "\"\n");
    EXPECT_NE(CaptureOn(*m).find("directory = \"" + std::string(dir) + "\"\n"),
              std::string::npos)
        << dir;
  }
}

} // namespace

namespace {

// A capture that stops in a stage (the machine hung at a question) has
// written the stages before it: the profile loads, without the end line.
TEST(Capture, CutShortStillLoads) {
  CAPTURE c = Answers();
  for (byte stop = 1; stop < kStages; ++stop) {
    std::string text;
    for (byte s = 0; s < stop; ++s)
      WriteStage(c, s, ToString, &text);
    EXPECT_EQ(text.find("# End of the capture."), std::string::npos);
    try {
      sim::build_machine(sim::Profile::parse(text, "cut.toml"),
                         sim::TimeMode::Virtual);
    } catch (const std::exception &e) {
      ADD_FAILURE() << "stopped before stage " << int(stop) << ": " << e.what();
    }
  }
  EXPECT_NE(ProfileOf(c).find("\n# End of the capture.\n"), std::string::npos);
}

} // namespace

namespace {

// A capture cut at any line, of a machine whose program lies below or at
// the simulated PC's default segment (1000h), loads, or fails with a
// profile error at the cut's own table; a cut between stages always
// loads. Never does the capture's order make its data overlap the program.
TEST(Capture, CutAtAnyLineLoads) {
  const struct {
    const char *base, *extra;
  } kMachines[] = {{"dosbox", "[dos]\npsp = 0x0192\n"},
                   {"dosbox", ""},
                   {"default", ""},
                   {"resident-hooks", ""}};
  for (const auto &k : kMachines) {
    SCOPED_TRACE(std::string(k.base) + " " + k.extra);
    auto m = MakeMachine(k.extra, k.base);
    CAPTURE c;
    AskMachine(c);
    std::vector<size_t> stages;
    std::string text;
    for (byte s = 0; s < kStages; ++s) {
      WriteStage(c, s, ToString, &text);
      stages.push_back(text.size());
    }
    for (size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', end + 1)) {
      const std::string cut = text.substr(0, end + 1);
      const bool boundary =
          std::find(stages.begin(), stages.end(), cut.size()) != stages.end();
      try {
        sim::build_machine(sim::Profile::parse(cut, "cut.toml"),
                           sim::TimeMode::Virtual);
      } catch (const sim::ProfileError &e) {
        const std::string what = e.what();
        EXPECT_FALSE(boundary) << what;
        EXPECT_EQ(what.find("overlap"), std::string::npos) << what;
        EXPECT_EQ(what.rfind("cut.toml:", 0), 0u) << what;
      } catch (const std::exception &e) {
        ADD_FAILURE() << "cut after " << cut.size() << " bytes: " << e.what();
      }
    }
  }
}

} // namespace

namespace {

// The capture leaves the serial chips as the program leaves them (scratch
// and line control put back, FIFO control 00h), reads the CMOS with
// interrupts masked around every index and data pair, never its status
// register C, writes none of it, and leaves the CMOS of a machine without
// one alone.
TEST(Capture, ChangesNoMoreThanTheProgram) {
  for (const char *profile : {"default", "ports-many", "dosbox"}) {
    SCOPED_TRACE(profile);
    auto program = MakeMachine("", profile);
    Walk(*program, false);
    auto machine = MakeMachine("", profile);
    CaptureOn(*machine);
    const sim::Machine &captured = *machine;
    auto &after = captured.find<sim::Uarts>()->uarts();
    auto &want = program->find<sim::Uarts>()->uarts();
    ASSERT_EQ(after.size(), want.size());
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_TRUE(after[i].r == want[i].r) << after[i].name;
    const auto &log = captured.find<sim::Cmos>()->accesses();
    EXPECT_FALSE(log.empty());
    for (const sim::Cmos::Access &a : log) {
      EXPECT_TRUE(a.masked);
      EXPECT_FALSE(a.port == 0x71 && a.write);
      EXPECT_NE(a.index & 0x7F, 0x0C);
    }
  }
  // A PC, XT or PCjr is known by its model byte, even where its BIOS
  // answers the configuration call: its ports 70h and 71h are left alone.
  for (const char *model : {"0xFF", "0xFE", "0xFD", "0xFB"}) {
    SCOPED_TRACE(model);
    auto xt = MakeMachine(
        std::string("[bios]\nmodel = ") + model +
            "\n[sysconf]\nsupported = true\nmodel = " + model + "\n",
        "xt-clone");
    CaptureOn(*xt);
    EXPECT_TRUE(xt->find<sim::Cmos>()->accesses().empty());
  }
  // A serial driver's handler never runs while the divisor latch is in.
  auto driven = MakeMachine("[bios]\nequipment = 0x4223\ncom = [0x3F8]\n"
                            "[serial.com1]\nier = 0x01\nmcr = 0x0B\n"
                            "driver = true\nreceiving = true\n");
  CaptureOn(*driven);
  const sim::Uarts::Uart &com1 = driven->find<sim::Uarts>()->uarts()[0];
  EXPECT_EQ(com1.serviced.latch, 0u);
  for (const sim::Uarts::Access &a : driven->find<sim::Uarts>()->accesses())
    if (a.dlab) {
      EXPECT_TRUE(a.masked) << std::hex << a.port;
    }
}

// The chip names the capture writes are those the simulated PC reads: the
// chip a profile names is the one the Ports page's probe tells apart by
// that name's number, "none" no chip at all.
TEST(Capture, UartNamesAreTheSimulatorsChips) {
  for (byte type = 0; type < COUNT(UARTNames); ++type) {
    SCOPED_TRACE(UARTNames[type]);
    auto m = MakeMachine(std::string("[serial.com1]\nbase = 0x3F8\ntype = \"") +
                         UARTNames[type] + "\"\n");
    byte scratch;
    EXPECT_EQ(UARTType(0x3F8, scratch), type);
  }
}

} // namespace

namespace {

// Table `header` ("[hma]") of a profile text, up to the next table.
std::string Section(const std::string &text, const std::string &header) {
  size_t at = text.find("\n" + header + "\n");
  if (at == std::string::npos)
    return "";
  at += header.size() + 2;
  return text.substr(at, text.find("\n[", at) - at);
}

// A machine that has what the simulated PC's devices put in place by
// default is captured without rows restating it: every video mode of every
// adapter, every chipset's ROM, no configuration service, DOS outside the
// HMA, the CMOS clock in both hour modes and both layouts, DOS refusing the
// invalid dates of the DESQview check, no APM BIOS, SmartDrive as its
// model answers. The profile writer takes these from the devices' own
// header; a device that keeps figures of its own shows here, while the
// round trip replays the rows it caused and stays blind to them.
TEST(Capture, DeviceDefaultsNeedNoRows) {
  struct Machine {
    std::string base, toml;
  };
  std::vector<Machine> machines;
  const struct {
    uint8_t bit;
    const char *name;
  } kAdapters[] = {{sim::kModeVga, "vga"},
                   {sim::kModeEga, "ega"},
                   {sim::kModeCga, "cga"},
                   {sim::kModeMda, "mda"}};
  for (const sim::VideoModeData &d : sim::kVideoModes)
    for (const auto &a : kAdapters)
      if (d.adapters & a.bit)
        machines.push_back(
            {"default", std::string("[video]\nadapter = \"") + a.name +
                            "\"\nmode = " + std::to_string(d.mode) + "\n"});
  for (const char *chip :
       {"none", "ahead", "paradise", "oak", "ati", "genoa", "s3"})
    machines.push_back(
        {"default", std::string("[video_rom]\nchipset = \"") + chip + "\"\n"});
  machines.push_back({"default", "[sysconf]\nsupported = false\n"});
  machines.push_back({"default", "[hma]\nfree = 0\n"});
  machines.push_back({"default", "[cmos]\nhour_mode = 12\n"});
  machines.push_back({"ibm-ps2-80", ""});

  for (const Machine &k : machines) {
    SCOPED_TRACE(k.base + ": " + k.toml);
    auto m = MakeMachine(k.toml, k.base);
    const std::string text = CaptureOn(*m);
    for (const char *row :
         {"columns", "page size", "character height", "printer time-outs",
          "serial time-outs", "video ROM", "where the Genoa pointer points",
          "DESQview", "DESQview version", "SmartDrive", "pcANYWHERE III",
          "PC-CACHE", "POWER.EXE", "APM"})
      EXPECT_EQ(text.find(std::string("note = \"") + row + "\""),
                std::string::npos)
          << text;
    EXPECT_EQ(Section(text, "[hma]").find("at = "), std::string::npos);
    EXPECT_EQ(Section(text, "[sysconf]").find("error = "), std::string::npos);
    const std::string set = Section(text, "[cmos.set]");
    for (const char *reg : {"0x0A = ", "0x0B = ", "0x30 = ", "0x31 = "})
      EXPECT_EQ(set.find(reg), std::string::npos) << set;
  }
}

// The resident programs and power management that device models answer
// are captured as those models' keys, not as scripted answers.
TEST(Capture, ModelledChecksInTheirTables) {
  const std::string text = CaptureOf("tsr_all");
  const std::string resident = Section(text, "[resident]"),
                    power = Section(text, "[power]");
  for (const char *key : {"smartdrv = \"5.00\"\n", "pcanywhere3 = 0xFFFD\n",
                          "pccache = \"8.00\"\n", "pccache_segment = 0xD400\n"})
    EXPECT_NE(resident.find(key), std::string::npos) << key << text;
  for (const char *key :
       {"power_exe = \"1.00\"\n", "apm = \"1.02\"\n", "apm_flags = 0x0003\n"})
    EXPECT_NE(power.find(key), std::string::npos) << key << text;
  for (const char *note :
       {"SmartDrive", "pcANYWHERE III", "PC-CACHE", "POWER.EXE", "APM"})
    EXPECT_EQ(text.find(std::string("note = \"") + note + "\""),
              std::string::npos)
        << note;
  // A check nobody answered gives no key, though the model would give the
  // same registers: the default machine has SmartDrive alone.
  const std::string other = CaptureOf("default");
  EXPECT_EQ(Section(other, "[resident]"), "smartdrv = \"5.00\"\n") << other;
  EXPECT_EQ(other.find("\n[power]\n"), std::string::npos) << other;
}

// Answers of those checks that their models do not give (every register
// counts) stay scripted answers, and the replay shows what the program
// showed.
TEST(Capture, AnswersNoModelGivesStayScripted) {
  using testing_support::Answer;
  const struct {
    const char *note, *toml;
  } kCases[] = {
      {"SmartDrive", "[[answer]]\nint = 0x2F\nax = 0x4A10\n"
                     "out = { ax = 0xBABE, bx = 0x0003, bp = 0x0500 }\n"},
      {"POWER.EXE", "[[answer]]\nint = 0x2F\nax = 0x5400\n"
                    "out = { ax = 0x01A0, bx = 0x504D }\n"},
      {"APM", "[[answer]]\nint = 0x15\nax = 0x5300\n"
              "out = { ah = 0x80, carry = true }\n"},
      {"APM", "[[answer]]\nint = 0x15\nax = 0x5300\n"
              "out = { ax = 0x010A, bx = 0x504D }\n"},
  };
  for (const auto &k : kCases) {
    SCOPED_TRACE(k.toml);
    auto m = MakeMachine(k.toml);
    const std::string text = CaptureOn(*m);
    EXPECT_NE(text.find(std::string("note = \"") + k.note + "\""),
              std::string::npos)
        << text;
    auto replay = Replay(text);
    if (!replay)
      continue;
    auto original = MakeMachine(std::string(k.toml) + kCleared);
    EXPECT_EQ(Differences(Walk(*original, false), Walk(*replay, false)), "")
        << text;
  }
}

} // namespace

// Captured into a file on the drive it describes, the profile gives the
// free space that drive has once the capture is complete, as KORVANE.COM
// finds it afterwards; a capture to another drive gives it as asked.
TEST(CaptureDisk, OwnOutputFileCounted) {
  const struct {
    const char *profile;
    char output_drive;
  } cases[] = {
      {"dosbox-floppy-a", 'A'}, // 512-byte clusters: many of them
      {"default", 'C'},         // 4 KiB clusters
      {"dosbox-floppy-a", 0},   // to a file elsewhere
      {"default", 'A'},         // to another drive
  };
  for (const auto &c : cases) {
    auto m = MakeMachine("", c.profile);
    m->find<sim::Dos>()->output_drive = c.output_drive;
    const std::string text = CaptureOn(*m);
    sim::Regs r;
    r.ax = 0x3600;
    m->interrupt(0x21, r);
    const size_t at = text.find("\nfree_clusters = ");
    ASSERT_NE(at, std::string::npos) << c.profile;
    EXPECT_EQ(std::stoul(text.substr(at + 17)), r.bx)
        << c.profile << " to " << (c.output_drive ? c.output_drive : '-');
  }
}
