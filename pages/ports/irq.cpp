#include "console/access.h"
#include "console/screen.h"
#include "pages/common/panel.h"
#include "pages/ports/ports.h"

namespace {

// Segments that always belong to one owner: segment, owner text.
struct OWNER {
  word Seg;
  const char *Name;
};
const OWNER FixedOwners[6] = {
    {0x0040, "ROM BIOS         "}, {0x0050, "DOS Data         "},
    {0x0070, "IO.SYS           "}, {0xC800, "Fixed Disk ROM   "},
    {0xF000, "System ROM       "}, {0xFC00, "BIOS ROM         "}};

const char UnknownDesc[] = "Unknown   ";
// What each of the vectors 00h-0Fh is for.
const char *const IRQDescs[16] = {
    "Division by zero", "Single step",         "Non-maskable interrupt",
    "DEBUG breakpoint", "Arithmetic overflow", "Print screen",
    UnknownDesc,        UnknownDesc,           "Hardware clock tick",
    "Kbd action",       UnknownDesc,           UnknownDesc,
    UnknownDesc,        "Vertical retrace",    "Diskette attention",
    "Printer control"};

// The likely owner of a handler in segment Seg; the first rule that
// matches wins.
const char *Owner(word Seg) {
  for (byte i = 0; i < 6; ++i)
    if (Seg == FixedOwners[i].Seg)
      return FixedOwners[i].Name;
  if (Seg == codeseg())
    return "User program     ";
  if (Seg == getvect(0x20).seg)
    return "DOS              ";
  if (Seg == getvect(0x21).seg)
    return "DOS enhancement  ";
  if (Seg == getvect(0x24).seg)
    return "COMMAND.COM      ";
  if (Seg > getvect(0x20).seg && Seg < codeseg())
    return "Resident utility ";
  return "Unknown          ";
}

} // namespace

void KorvanePorts::GetIRQInfo() {
  row = 3;
  KorvaneGUI::PutCaptionAndMsg(mIRQ);
  textbackground(9);
  textcolor(7);
  SetXYPosT(16, row);
  row++;
  cprintf(" IRQ H Address   H Description    IRQ Description \n");
  SetXYPosT(16, row);
  row++;
  cprintf(" --- ----------- ---------------- "
          "-----------------------------");
  textcolor(13);
  for (word IRQ = 0; IRQ < 16; ++IRQ)
    DispIntVector(IRQ);
}

void KorvanePorts::DispIntVector(word IRQ) {
  const FARPTR v = getvect((byte)IRQ);
  if (v.seg == 0 || v.off == 0)
    return;
  SetXYPosT(16, row);
  row++;
  cprintf("  %02u %04Xh:%04Xh ", IRQ, v.seg, v.off);
  cprintf("%s", Owner(v.seg));
  cprintf("%s", IRQDescs[IRQ]);
}
