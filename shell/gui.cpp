#include "shell/gui.h"

#include "console/access.h"
#include "console/format.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "pages/cmos/cmos.h"
#include "pages/disk/disk.h"
#include "pages/hardware/hardware.h"
#include "pages/memory/memory.h"
#include "pages/network/network.h"
#include "pages/ports/ports.h"
#include "pages/software/software.h"
#include "pages/video/video.h"

byte Scr, row, y, CBFlagState, LockState;

namespace {

struct CALENDAR {
  word year, day, month, wday, hour, min, sec;
};

const char *const WDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const Months[13] = {"???", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char ReleaseText[] = "Release date Feb 10 1998";
const char ReservedText[] = "All rights reserved.";

} // namespace

// By menu row, as the texts (texts.cpp).
#define KORVANE_MENU_PAGE(row, page, name, caption, message) page,
const PageOp PageTable[mEnd] = {0, 0, 0, KORVANE_MENU(KORVANE_MENU_PAGE)};
#undef KORVANE_MENU_PAGE

void KorvaneGUI::PrepareKorvane() {
  Scr = 0;
  LockState = 0;
  CBFlagState = 0;
  CBFlagState = GetCBFlagState();
  SetCBFlagState(0);
  LockState = peekb(0x40, 0x17);
  pokeb(0x40, 0x17, (byte)(LockState & 0x0E));
  pokeb(0x40, 0x17, (byte)(peekb(0x40, 0x17) | 0x20));
}

void KorvaneGUI::MarkEntry(byte r, byte selected) {
  textbackground(selected ? 3 : 9);
  textcolor(selected ? 5 : 11);
  _Center(1, 13, r, ProgNames[r]);
}

void KorvaneGUI::PutCaptionAndMsg(MENUROW prog) {
  Scr = prog;
  GetChAttr(1, 24);
  for (y = 3; y <= 23; ++y)
    SetChAttr(16, y, chr, at, 63);
  SetXYPosT(17, 2);
  textbackground(9);
  textcolor(7);
  cprintf("%s", ProgCaptions[Scr]);
  SetXYPosT(2, 25);
  textbackground(7);
  textcolor(1);
  cprintf("%s", ProgMessages[Scr]);
}

// Up and Down act once per keystroke: at the press and at each typematic
// repeat while the key is held, not on every pass because the make code is
// still in port 60h.
void KorvaneGUI::ChkKbd() {
  if (ReadKbdPort() >= KEY_RELEASE) {
    FlushKbdBuf();
    return;
  }
  const byte k = ReadKbdPort();
  switch (k) {
  case KEY_F1:
    ShowHelpInfo();
    break;
  case KEY_F10:
    QuitReally();
    break;
  case KEY_UP:
  case KEY_DOWN: {
    if (!NewKeystroke(k))
      break;
    if (k == KEY_UP && Scr == mHardware) {
      QuitReally();
      break;
    }
    const byte to = (byte)(k == KEY_UP    ? Scr - 1
                           : Scr == mQuit ? mHardware
                                          : Scr + 1);
    MarkEntry(Scr, 0);
    MarkEntry(to, 1);
    PageTable[to]();
    // Every move, the wrap to Hardware included, paces a held key.
    delay(125);
    break;
  }
  default:
    FlushKbdBuf();
    break;
  }
}

void KorvaneGUI::TurnPage() {
  SetXYPosT(49, 23);
  textbackground(9);
  textcolor(15);
  cprintf("Press <Page Down> to continue.");
  // A Page Down still held from an earlier prompt of the same page goes on
  // only at its typematic repeat, so that no screen passes unseen.
  for (;;) {
    GiveTimeSlice();
    const byte k = ReadKbdPort();
    if (k != KEY_PGDN)
      FlushKbdBuf(); // keeps room in the buffer for the repeat awaited
    else if (NewKeystroke(k))
      break;
  }
  PutCaptionAndMsg((MENUROW)Scr);
  row = 3;
}

namespace {

// The clock as last written to the status bar.
char ClockShown[26];

} // namespace

void KorvaneGUI::GetDateAndTime() {
  CALENDAR c;
  CALLREGS r;
  ClearRegs(r);
  r.ax = 0x2A00;
  intcall(0x21, &r);
  c.year = r.cx;
  c.month = (byte)(r.dx >> 8);
  c.day = (byte)r.dx;
  c.wday = (byte)r.ax;
  ClearRegs(r);
  r.ax = 0x2C00;
  intcall(0x21, &r);
  c.hour = (byte)(r.cx >> 8);
  c.min = (byte)r.cx;
  c.sec = (byte)(r.dx >> 8);
  // DOS answers 0-6 and 1-12; anything else shows "???" rather than
  // reading past the name tables. A number too long for its field (a day
  // of 100, a year of five digits) would push the clock past its 26 cells:
  // then every digit shows as "?".
  const char *wd = c.wday < 7 ? WDays[c.wday] : Months[0];
  char t[40];
  if (sformat(t, sizeof t, "\xB3 %03s %02u-%03s-%04u %02u:%02u:%02u", wd, c.day,
              c.month < 13 ? Months[c.month] : Months[0], c.year, c.hour, c.min,
              c.sec) != 26)
    sformat(t, sizeof t, "\xB3 %03s ?\?-??\?-???? ??:??:??", wd);
  // Written only when its text changes: on an IBM CGA every write into
  // video memory while the screen is drawn shows as snow.
  byte changed = 0;
  for (byte i = 0; i < 26; ++i)
    if (ClockShown[i] != t[i]) {
      ClockShown[i] = t[i];
      changed = 1;
    }
  if (!changed)
    return;
  SetXYPosT(54, 25);
  textbackground(7);
  textcolor(0);
  cprintf("%s", t);
}

namespace {

// The About page's texts by panel row from row 3 (none: the row stays
// empty); the Help page shows the first four.
const char *const AboutTexts[13] = {
    BannerText,
    ReleaseText,
    RightsText,
    ReservedText,
    0,
    "Please tell me ideas how could I make this program better",
    "and if you find bugs or you think that something does not",
    "work properly. Please let *me* also know about it.",
    0,
    "Write to: korvane@example.org",
    0,
    "Thanks to Aino Aalto, Bruno Berg,",
    "Carla Castell and Dan Dahl for their help.",
};

} // namespace

void KorvaneGUI::ShowHelpInfo() {
  row = 3;
  MarkEntry(Scr, 0);
  MarkEntry(mHelp, 1);
  PutCaptionAndMsg(mHelp);
  textbackground(9);
  textcolor(7);
  for (byte i = 0; i < 4; ++i)
    _Center(15, 80, row++, AboutTexts[i]);
}

void KorvaneGUI::ShowAboutInfo() {
  PutCaptionAndMsg(mAbout);
  textbackground(9);
  textcolor(7);
  for (byte i = 0; i < 13; ++i)
    if (AboutTexts[i])
      _Center(15, 80, (byte)(i + 3), AboutTexts[i]);
}

void KorvaneGUI::QuitReally() {
  row = 10;
  MarkEntry(Scr, 0);
  MarkEntry(mQuit, 1);
  PutCaptionAndMsg(mQuit);
  textbackground(9);
  textcolor(15);
  _Center(15, 80, row++, "Do you really want to quit System Korvane?");
  _Center(15, 80, row++, "Press <Y> to quit this program");
  _Center(15, 80, row++, "Press <N> to return back to XJ");
  for (;;) {
    GiveTimeSlice();
    byte k = ReadKbdPort();
    if (k == KEY_Y)
      ExitProgram(0);
    if (k == KEY_N)
      return;
  }
}

void KorvaneGUI::ExitProgram(byte opt) {
  // 2: after a processor fault in the program (its vector 0Dh handler):
  // the same end as a confirmed quit, with a message on row 25 and exit
  // code 3.
  if (opt == 0 || opt == 2) {
    // A Ctrl-Break pressed during the run stays marked in the BIOS data
    // area, where DOS (FreeDOS) would act on it once checking is back on:
    // "^C" over the screen, then INT 23h. The run ignored it; so does the
    // end.
    pokeb(0x40, 0x71, (byte)(peekb(0x40, 0x71) & 0x7F));
    SetCBFlagState(CBFlagState);
    pokeb(0x40, 0x17, LockState);
    SetXYPosT(1, 25);
    textbackground(0);
    textcolor(7);
    cprintf(" ");
    GetChAttr(1, 25);
    SetChAttr(1, 25, chr, at, 80);
    if (opt)
      Center("System Korvane stopped by a processor fault!");
    SetXYPosT(1, 24);
    FlushKbdBuf();
    Exit(opt ? 3 : 0);
  }
  if (opt == 1) {
    Center("System Korvane terminated by a user! \n");
    FlushKbdBuf();
    Exit(1);
  }
}
