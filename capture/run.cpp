// The capture program: asks the machine stage by stage and writes the
// profile to standard output, each stage on the disk before the next.
#include "capture/capture.h"
#include "console/doswrite.h"

namespace {

CAPTURE capture;
bool failed = false;

void ToStdout(const char *s, word n, void *) {
  if (!failed && !DosWrite(1, s, n))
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

// A processor fault in the capture's own code (a resident handler that
// left an upper register half changed): a line on standard error, the
// handlers put back, exit code 3.
void Fault() {
  static char msg[] = "KCAPTURE: stopped by a processor fault\r\n";
  DosWrite(2, msg, sizeof msg - 1);
  removehandlers();
  CALLREGS r;
  ClearRegs(r);
  r.ax = 0x4C03;
  intcall(0x21, &r);
}

void Count(const char *, word n, void *ctx) { *(dword *)ctx += n; }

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
  CALLREGS &sp = capture.space;
  const dword cluster = (dword)sp.ax * sp.cx;
  if ((r.flags & 1) || (r.dx & 0x80) ||
      (byte)(r.dx & 0x3F) != (byte)capture.current.ax || sp.ax == 0xFFFF ||
      !cluster)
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

} // namespace

int RunCapture() {
  failed = false;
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
    AskStage(capture, s);
    if (s == kDiskStage) {
      for (byte t = s + 1; t < kStages; ++t)
        AskStage(capture, t);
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
  if (!failed)
    return 0;
  // Lent to DOS like every buffer, so not in read-only data.
  static char msg[] = "KCAPTURE: the profile could not be written whole\r\n";
  DosWrite(2, msg, sizeof msg - 1);
  return 1;
}
