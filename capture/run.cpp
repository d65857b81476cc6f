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

// Counts what ToStdout would write: each LF as CR LF.
void Count(const char *s, word n, void *ctx) {
  dword &total = *(dword *)ctx;
  total += n;
  for (word i = 0; i < n; ++i)
    if (s[i] == '\n')
      ++total;
}

// Standard output as a file on the drive the Disk page describes (IOCTL
// 4400h: bit 7 clear, bits 0-5 the drive): the free space asked while the
// file still grows becomes what it is once the file is complete, the rest
// of the profile (stages `from` on, their questions asked) included.
void CountOwnFile(byte from) {
  CALLREGS r;
  ClearRegs(r);
  r.ax = 0x4400;
  r.bx = 1;
  intcall(0x21, &r);
  CALLREGS &sp = Answer(capture, qFreeSpace);
  const dword cluster = (dword)sp.ax * sp.cx;
  if ((r.flags & 1) || (r.dx & 0x80) ||
      (byte)(r.dx & 0x3F) != (byte)Answer(capture, qCurDrive).ax ||
      sp.ax == 0xFFFF || !cluster)
    return;
  ClearRegs(r);
  r.ax = 0x4201; // where the file stands: its size so far
  r.bx = 1;
  intcall(0x21, &r);
  if (r.flags & 1)
    return;
  const dword size = ((dword)r.dx << 16) | r.ax;
  const word now = (word)((size + cluster - 1) / cluster), free = sp.bx;
  // The free-space figures are part of the text: count until it settles.
  for (byte i = 0; i < 3; ++i) {
    dword rest = 0;
    for (byte s = from; s < kStages; ++s)
      WriteStage(capture, s, Count, &rest);
    const word extra = (word)((size + rest + cluster - 1) / cluster - now);
    sp.bx = free > extra ? (word)(free - extra) : 0;
  }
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
  // Ctrl-C still stops the capture: vector 23h back to the one DOS keeps
  // in the PSP (the program's own, which goes on, is for KORVANE.COM).
  CALLREGS v;
  ClearRegs(v);
  v.ax = 0x2523;
  v.dx = peek(codeseg(), 0x0E);
  v.ds = peek(codeseg(), 0x10);
  intcall(0x21, &v);
  // Stage by stage, each on the disk before the next one's questions.
  // The disk stage asks the rest before it writes (CountOwnFile).
  for (byte s = 0; s < kStages; ++s) {
    if (progress)
      Say(2, kStageNames[s]);
    AskStage(capture, s);
    if (s == kDiskStage) {
      for (byte t = s + 1; t < kStages; ++t) {
        if (progress)
          Say(2, kStageNames[t]);
        AskStage(capture, t);
      }
      CountOwnFile(s);
      for (; s < kStages; ++s) {
        WriteStage(capture, s, ToStdout, 0);
        Commit();
      }
      break;
    }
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
