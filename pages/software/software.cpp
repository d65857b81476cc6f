#include "pages/software/software.h"

#include "console/machine.h"
#include "shell/gui.h"

void KorvaneSWare::GetOSInfo() {
  row = 3;
  KorvaneGUI::PutCaptionAndMsg(4);
}

word KorvaneSWare::_GetWindowsInfo() {
  REGS r = {};
  word modeflag = 0;
  r.x.ax = 0x160A;
  r.x.bx = 0;
  r.x.cx = 0;
  r.x.dx = 0;
  r.x.si = 0;
  r.x.di = 0;
  int86(0x2F, &r, &r);
  modeflag = r.x.cx;
  if (modeflag != 2 && modeflag != 3)
    modeflag = 0;
  return modeflag;
}
