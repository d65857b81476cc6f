#include "pages/network/network.h"

#include "console/screen.h"
#include "pages/common/layout.h"
#include "pages/common/panel.h"

namespace {

// Starts a line at column 16 of row `row`: the 22-character label in
// light grey, then light magenta for the value from column 38.
void Line(const char *label) { PutLabel(16, label); }

const char *const Installed = "Installed \n";

} // namespace

void KorvaneNWork::GetNetworkInfo() {
  byte Counter = 0;
  row = 3;
  KorvaneGUI::PutCaptionAndMsg(mNetwork);
  textbackground(9);

  if (TenNetIChk() != 0) {
    Line(" 10Net..............: ");
    TenNetAnalyse(TenNetIChk());
    ++Counter;
  }
  if (ConManIChk()) {
    Line(" Connection Manager.: ");
    cprintf("%s", Installed);
    ++Counter;
  }
  if (DosNetIChk()) {
    Line(" DOS-Net............: ");
    cprintf("%s", Installed);
    ++Counter;
  }
  if (EasyNetIChk()) {
    Line(" EasyNet............: ");
    cprintf("%s", Installed);
    ++Counter;
  }
  if (NetworkIChk()) {
    Line(" Network............: ");
    // The text is longer than the panel is wide after the label: it goes
    // on on the next row at the value column instead of wrapping onto the
    // menu.
    cprintf("PC LAN Program/LAN Manager/LANtastic/");
    SetXYPosT(38, row);
    ++row;
    cprintf("NetWare/10NET installed \n");
    ++Counter;
  }
  const word Version = NetwareIChk();
  if ((Version >> 8) != 0) {
    Line(" Novell Netware.....: ");
    cprintf("V%u.%02u \n", Version >> 8, Version & 0xFF);
    ++Counter;
  }
  if (Counter == 0) {
    SetXYPosT(16, row);
    ++row;
    textcolor(13);
    cprintf(" Not known network detected. \n");
  }
}
