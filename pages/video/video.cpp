// The Video page: mode, geometry and page size from the BIOS data area,
// the chipset from the video ROM's signatures, VESA power management.
#include "pages/video/video.h"

#include "console/access.h"
#include "console/bytes.h"
#include "console/screen.h"
#include "pages/common/layout.h"
#include "pages/common/panel.h"
#include "pages/common/questions.h"

namespace {

const word RomSeg = 0xC000;

// A line of the page: the label in light grey at column 16 of row `row`,
// then light magenta for the value.
void Line(const char *label) { PutLabel(16, label); }

// Copies n ROM bytes from offset off on, byte by byte: an offset past
// FFFFh wraps within the segment, as the processor's would.
void CopyRom(byte *dst, word off, byte n) {
  for (byte i = 0; i < n; ++i)
    dst[i] = peekb(RomSeg, (word)(off + i));
}

// Genoa model byte -> chipset names, in the order they are tested.
struct GENOAMODEL {
  byte Model;
  const char *Name;
};
const GENOAMODEL GenoaModels[] = {
    {0x00, "Genoa 6200/6300 \n"}, {0x11, "Genoa 6400/6600 \n"},
    {0x22, "Genoa 6100 \n"},      {0x33, "Genoa 5100/5200 \n"},
    {0x55, "Genoa 5300/5400 \n"},
};

// A Genoa ROM holds the bytes 77h, model, 99h, 66h where the word at
// C000:0037h points. The same signature written out as the eleven
// characters "77 11 99 66" counts too.
bool IsGenoa(const byte *g, byte model) {
  if (g[0] == 0x77 && g[1] == model && g[2] == 0x99 && g[3] == 0x66)
    return true;
  const char d = (char)('0' + (model & 0x0F));
  const char text[11] = {'7', '7', ' ', d, d, ' ', '9', '9', ' ', '6', '6'};
  return Same(g, text, 11);
}

// ATI adapter code (two characters at C000:0040h) -> adapter name.
struct ATIADAPTER {
  char Code[2];
  const char *Name;
};
const ATIADAPTER ATIAdapters[] = {
    {{'2', '2'}, "EGA Wonder"},
    {{'3', '1'}, "VGA Wonder"},
    {{'3', '2'}, "EGA Wonder800+"},
};

// ATI model byte (C000:0043h) -> model name.
struct ATIMODEL {
  byte Model;
  const char *Name;
};
const ATIMODEL ATIModels[] = {
    {0x31, "18800"},   {0x32, "18800-1"}, {0x33, "18800-2"},
    {0x34, "18800-4"}, {0x35, "18800-5"}, {0x62, "68800AX"},
};

} // namespace

void KorvaneVideo::GetVideoInfo() {
  const word colnum = peek(0x40, 0x4A);
  const byte rownum = peekb(0x40, 0x84);
  const byte cvmode = peekb(0x40, 0x49);
  const word cheight = peek(0x40, 0x85);
  const word vpages = peek(0x40, 0x4C);

  row = 3;
  KorvaneGUI::PutCaptionAndMsg(mVideo);
  textbackground(9);
  Line(" Current videomode.....: ");
  cprintf("%02Xh [%ux%u] \n", cvmode, colnum, (word)(rownum + 1));
  Line(" Character height......: ");
  cprintf("%u scanlines \n", cheight);
  Line(" Size of one videopage.: ");
  cprintf("%uB \n", vpages);
  GetAdapInfo();
  GetVESAPMInfo();
}

void KorvaneVideo::GetAdapInfo() {
  byte AheadStr[5], ParadiseStr[4], OAKStr[7], ATIStr[9], ATIAdap[2],
      GenoaStr[11];
  const word AheadOff = 0x0025, ParadiseOff = 0x007D, OAKOff = 0x0008,
             ATIOff = 0x0031, ATIAdO = 0x0040;
  const word GenoaOff = peek(RomSeg, 0x0037);
  CopyRom(AheadStr, AheadOff, sizeof AheadStr);
  CopyRom(ParadiseStr, ParadiseOff, sizeof ParadiseStr);
  CopyRom(OAKStr, OAKOff, sizeof OAKStr);
  CopyRom(ATIStr, ATIOff, sizeof ATIStr);
  CopyRom(ATIAdap, ATIAdO, sizeof ATIAdap);
  CopyRom(GenoaStr, GenoaOff, sizeof GenoaStr);

  Line(" Video adapter.........: ");
  if (Same(AheadStr, "AHEAD", 5)) {
    cprintf("AHEAD \n");
    return;
  }
  if (Same(ParadiseStr, "VGA=", 4)) {
    cprintf("Paradise \n");
    return;
  }
  if (Same(OAKStr, "OAK VGA", 7)) {
    cprintf("OAK Tech OTI-037/057/067/077 chipsets \n");
    return;
  }
  if (Same(ATIStr, "761295520", 9)) {
    const byte ATIMdl = peekb(RomSeg, 0x0043);
    const char *adapter = "Unknown", *model = "Unknown";
    for (byte i = 0; i < COUNT(ATIAdapters); ++i)
      if (Same(ATIAdap, ATIAdapters[i].Code, 2))
        adapter = ATIAdapters[i].Name;
    for (byte i = 0; i < COUNT(ATIModels); ++i)
      if (ATIModels[i].Model == ATIMdl)
        model = ATIModels[i].Name;
    SubLabel("Adapter: ");
    cprintf("%s", adapter);
    SubLabel(", Model: ");
    cprintf("%s", model);
    return;
  }
  for (byte i = 0; i < COUNT(GenoaModels); ++i)
    if (IsGenoa(GenoaStr, GenoaModels[i].Model)) {
      cprintf("%s", GenoaModels[i].Name);
      return;
    }
  cprintf("Unknown \n");
}

void KorvaneVideo::GetVESAPMInfo() {
  CALLREGS c;
  Ask(qVesaPM, c); // BL = 00h: report capabilities
  const byte VESAPMState = (byte)(c.ax >> 8), VESAPMVersion = (byte)c.bx;

  Line(" VESA Power Managment..: ");
  if (VESAPMState == 0)
    cprintf("Version: %u.%02u", VESAPMVersion >> 4, VESAPMVersion & 0x0F);
}
