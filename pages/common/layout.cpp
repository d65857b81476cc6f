#include "pages/common/layout.h"

#include "console/screen.h"
#include "pages/common/panel.h"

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

void PutWrapped(const char *s, byte n, byte col, byte width) {
  for (byte i = 0; i < n; ++i) {
    if (i != 0 && i % width == 0) {
      if (row > 23)
        return;
      SetXYPosT(col, row);
      ++row;
    }
    cprintf("%c", (byte)s[i] < ' ' ? ' ' : s[i]);
  }
}

void CutAtControl(char *s) {
  while ((byte)*s >= 0x20)
    ++s;
  *s = '\0';
}

char Shown(char c) {
  return c == '\a' || c == '\b' || c == '\n' || c == '\r' ? ' ' : c;
}
