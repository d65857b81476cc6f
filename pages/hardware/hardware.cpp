#include "pages/hardware/hardware.h"

#include "shell/gui.h"

void KorvaneHWare::GetHardwareInfo() {
  row = 3;
  KorvaneGUI::PutCaptionAndMsg(3);
}
