#include "pages/common/layout.h"

#include "console/screen.h"
#include "shell/gui.h"

void PutLabel(byte col, const char *label) {
  SetXYPosT(col, row);
  row++;
  SubLabel(label);
}

void SubLabel(const char *label) {
  textcolor(7);
  cprintf("%s", label);
  textcolor(13);
}
