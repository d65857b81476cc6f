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

} // namespace

int RunCapture() {
  failed = false;
  // A drive that is not ready fails DOS's call instead of asking the user
  // (the capture of a machine started from a diskette taken out).
  installhandlers(Fault);
  // Stage by stage, each on the disk before the next one's questions.
  for (byte s = 0; s < kStages; ++s) {
    AskStage(capture, s);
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
