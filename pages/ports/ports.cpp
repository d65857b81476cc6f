#include "pages/ports/ports.h"

#include "console/access.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "pages/common/panel.h"
#include "pages/common/questions.h"
#include "pages/common/uart_probe.h"

namespace {

// The labels of a port column: the first follows the section label on its
// row, the others stand one per row below it.
const char *const COMLabels[17] = {
    "Device....: ", "Base port.: ", "UART......: ", "Timeout...: ",
    "Baud rate.: ", "Data bits.: ", "Parity....: ", "Stop bits.: ",
    "Break.....: ", "RLSD......: ", "RI........: ", "DSR.......: ",
    "CTS.......: ", "dRLSD.....: ", "-dRI......: ", "dDSR......: ",
    "dCTS......: "};
const char *const LPTLabels[9] = {
    "Device....: ", "Base Port.: ", "Timeout...: ",
    "Busy......: ", "ACK.......: ", "Paper out.: ",
    "Selected..: ", "I/O error.: ", "Timed out.: "};

// Parity by LCR bits 3-5 (shifted down): parity off for the even values.
const char *const Parities[8] = {"None \n", "Odd \n",  "None \n", "Even \n",
                                 "None \n", "Mark \n", "None \n", "Space \n"};

// Printer status bits after Busy, in the order of the labels.
const byte LPTBits[5] = {0x40, 0x20, 0x10, 0x08, 0x01};

const char NA[] = "N/A \n";
const char YesNL[] = "Yes \n";
const char NoNL[] = "No \n";
const char *const Presence[2] = {"Not present", "Present"};

// A section label in light grey at column 16 of row `row`, then the column
// labels: the first right after it, the others at column col below.
void Labels(const char *section, byte col, const char *const *labels, byte n) {
  SetXYPosT(16, row);
  row++;
  textbackground(9);
  textcolor(7);
  cprintf("%s", section);
  if (!labels)
    return;
  cprintf("%s", labels[0]);
  for (byte i = 1; i < n; ++i) {
    SetXYPosT(col, row);
    row++;
    cprintf("%s", labels[i]);
  }
}

// Places the cursor for the next value of a column.
void At(byte x, byte &y) {
  SetXYPosT(x, y);
  y++;
}

} // namespace

void KorvanePorts::GetPortInfo() {
  KorvaneGUI::PutCaptionAndMsg(mPorts);
  row = 3;
  GetCOMPortInfo();
  KorvaneGUI::TurnPage();
  GetLPTPortInfo();
  GetGameIOInfo();
}

void KorvanePorts::GetCOMPortInfo() {
  word Equip = SerialPorts(BIOSEquipW());
  Labels(" Serial ports......: ", 37, Equip ? COMLabels : 0, 17);
  if (Equip == 0)
    return;
  if (Equip > 4)
    Equip = 4;
  byte x = 49, y = (byte)(row - 17);
  textcolor(13);
  for (word i = 1; i <= Equip; ++i, x += 6, y = (byte)(row - 17)) {
    At(x, y);
    cprintf("COM%u \n", i);
    word TempW = peek(0x40, (word)(2 * i - 2));
    At(x, y);
    if (TempW == 0) {
      cprintf(NA);
      continue;
    }
    cprintf("%04Xh \n", TempW);
    // A port the BIOS lists where no chip answers (a card taken out, a
    // port switched off in the setup): its address and "None", the rest of
    // the column empty.
    At(x, y);
    byte TempB;
    const byte type = UARTType(TempW, TempB);
    cprintf("%s \n", type ? UARTNames[type] : "None");
    if (!type)
      continue;
    At(x, y);
    cprintf("%u \n", peekb(0x40, (word)(0x7B + i)));

    const word _TempW = ReadDivisorLatch(TempW, TempB);
    At(x, y);
    if (_TempW == 0) {
      cprintf(NA);
      continue;
    }
    // 32-bit: divisor 1 gives 115200, more than a word holds.
    cprintf("%lu \n", (dword)115200UL / _TempW);
    At(x, y);
    cprintf("%u \n", (TempB & 0x03) + 5);
    At(x, y);
    cprintf("%s", Parities[(TempB >> 3) & 7]);
    At(x, y);
    cprintf((TempB & 0x07) < 4    ? "1 \n"
            : (TempB & 0x07) == 4 ? "1.5 \n"
                                  : "2 \n");
    At(x, y);
    cprintf("%s", TempB & 0x40 ? YesNL : NoNL);

    CALLREGS c;
    Load(qSerialStatus, c);
    c.dx = (word)(i - 1);
    Issue(qSerialStatus, c);
    for (byte bit = 0x80; bit; bit >>= 1) {
      At(x, y);
      cprintf("%s", (byte)c.ax & bit ? YesNL : NoNL);
    }
  }
}

void KorvanePorts::GetLPTPortInfo() {
  word Equip = ParallelPorts(BIOSEquipW());
  Labels(" Parallel ports.: ", 34, Equip ? LPTLabels : 0, 9);
  if (Equip == 0)
    return;
  byte x = 46, y = (byte)(row - 9);
  textcolor(13);
  for (word i = 1; i <= Equip; ++i, x += 6, y = (byte)(row - 9)) {
    At(x, y);
    cprintf("LPT%u \n", i);
    At(x, y);
    cprintf("%04Xh \n", peek(0x40, (word)(8 + 2 * (i - 1))));
    At(x, y);
    cprintf("%u \n", peekb(0x40, (word)(0x78 + i - 1)));
    CALLREGS c;
    Load(qPrinterStatus, c);
    c.dx = (word)(i - 1);
    Issue(qPrinterStatus, c);
    const byte status = (byte)(c.ax >> 8);
    At(x, y);
    cprintf(status & 0x80 ? "No" : "Yes");
    for (byte b = 0; b < 5; ++b) {
      At(x, y);
      cprintf(status & LPTBits[b] ? "Yes" : "No");
    }
  }
}

// The game port's axis timers start on a write and each output falls back
// to 0 after a time set by its joystick axis; with no game port the bus
// reads FFh, and an axis without a stick never falls. So the port is there
// when an axis bit set after the write falls within 3841 reads.
void KorvanePorts::GetGameIOInfo() {
  Labels(" Gameport.......: ", 0, 0, 0);
  textcolor(13);
  byte Found = 0;
  outportb(0x201, 0x01);
  const byte axes = (byte)(inportb(0x201) & 0x0F);
  for (word TempW = 0; axes && !Found && TempW < 0xF01; ++TempW)
    if ((inportb(0x201) & axes) != axes)
      Found = 1;
  cprintf("%s/", Presence[Found]);
  cprintf("%s \n", Presence[(BIOSEquipW() >> 12) & 1]);
}
