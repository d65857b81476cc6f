// The capture program: asks the machine stage by stage and writes the
// profile to standard output in DOS's CR LF lines, each stage on the disk
// before the next. Standard error, which stays on the screen, names each
// stage as it starts, so that a machine that hangs shows where.
#include "capture/capture.h"
#include "console/doswrite.h"
#include "console/version.h"

namespace {

CAPTURE capture;
bool failed = false;

// What DOS is lent: a copy of the text in the program's writable data.
char lent[2 * 128];

void Say(word handle, const char *s) {
  while (*s) {
    word n = 0;
    while (s[n] && n < sizeof lent)
      lent[n] = s[n], ++n;
    DosWrite(handle, lent, n);
    s += n;
  }
}

// The profile's LF lines as CR LF (the sink gets at most 128 bytes a
// time).
void ToStdout(const char *s, word n, void *) {
  word m = 0;
  for (word i = 0; i < n; ++i) {
    if (s[i] == '\n')
      lent[m++] = '\r';
    lent[m++] = s[i];
  }
  if (!failed && !DosWrite(1, lent, m))
    failed = true;
}

// Has DOS put what went to handle 1 on the disk (INT 21h AH=68h, DOS 3.3
// and later; an older DOS does not know the call, which changes nothing).
void Commit() {
  CALLREGS r;
  ClearRegs(r);
  r.ax = 0x6800;
  r.bx = 1;
  intcall(0x21, &r);
}

// Whether standard output is the screen (INT 21h AX=4400h: a character
// device that is the standard output): then the profile itself shows
// where the capture is.
bool ToScreen() {
  CALLREGS r;
  ClearRegs(r);
  r.ax = 0x4400;
  r.bx = 1;
  intcall(0x21, &r);
  return !(r.flags & 1) && (r.dx & 0x82) == 0x82;
}

// A processor fault in the capture's own code (a resident handler that
// left an upper register half changed): a line on standard error, the
// handlers put back, exit code 3.
void Fault() {
  Say(2, "\r\nKCAPTURE: stopped by a processor fault\r\n");
  removehandlers();
  CALLREGS r;
  ClearRegs(r);
  r.ax = 0x4C03;
  intcall(0x21, &r);
}

const char kUsage[] =
    "KCAPTURE " KORVANE_RELEASE " asks this PC what System Korvane's pages "
    "ask (BIOS, DOS,\r\ndrivers, memory, ports, disk, CMOS) and writes the "
    "answers to standard\r\noutput as a machine profile, a text file. It "
    "writes nothing else.\r\n\r\n  KCAPTURE > A:\\MACHINE.TOM\r\n\r\n"
    "The screen shows each part as it is asked. Should the PC hang, "
    "restart\r\nit: the file holds the parts before, and loads. On Linux:"
    "\r\n  korvane-sim --profile MACHINE.TOM\r\n";

const char *const kStageNames[kStages] = {" BIOS",    " DOS",    " mouse",
                                          " drivers", " memory", " ports",
                                          " disk",    " CMOS",   " network"};

// The command line in the PSP (length at 80h, text from 81h): 0 for
// none, 1 for /?, 2 for anything else.
byte Arguments() {
  const word psp = codeseg();
  byte n = peekb(psp, 0x80);
  if (n > 127)
    n = 127;
  word i = 0;
  char arg[3] = {0, 0, 0};
  byte len = 0;
  for (; i < n; ++i) {
    const char ch = (char)peekb(psp, (word)(0x81 + i));
    if (ch == '\r')
      break;
    if (ch == ' ' || ch == '\t')
      continue;
    if (len < 3)
      arg[len] = ch;
    ++len;
  }
  if (!len)
    return 0;
  return len == 2 && arg[0] == '/' && arg[1] == '?' ? 1 : 2;
}

} // namespace

int RunCapture() {
  failed = false;
  const byte args = Arguments();
  if (args == 1) {
    Say(1, kUsage);
    return 0;
  }
  if (args == 2) {
    Say(2, "KCAPTURE: unknown option (KCAPTURE /? tells how to use it)\r\n");
    return 2;
  }
  const bool progress = !ToScreen();
  if (progress)
    Say(2, "Capturing:");
  // A drive that is not ready fails DOS's call instead of asking the user
  // (the capture of a machine started from a diskette taken out).
  installhandlers(Fault);
  // Stage by stage, each on the disk before the next one's questions.
  for (byte s = 0; s < kStages; ++s) {
    if (progress)
      Say(2, kStageNames[s]);
    AskStage(capture, s);
    WriteStage(capture, s, ToStdout, 0);
    Commit();
  }
  removehandlers();
  if (progress)
    Say(2, failed ? "\r\n" : " done\r\n");
  if (!failed)
    return 0;
  Say(2, "KCAPTURE: the profile could not be written whole\r\n");
  return 1;
}
