// Entry point: start-up warnings, the screen frame, the main loop.
#include "console/access.h"
#include "console/format.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/version.h"
#include "pages/hardware/hardware.h"
#include "pages/software/software.h"
#include "shell/gui.h"

namespace {

// Builds frame line r (2-24) of the 80-column screen into buf.
void FrameLine(byte r, char *buf) {
  const char H = '\xC4', V = '\xB3';
  byte i;
  for (i = 0; i < 80; ++i)
    buf[i] = ' ';
  buf[80] = '\0';
  // Menu box (rows 2-15) and key box (rows 16-19), columns 1-13.
  if (r == 2 || r == 16) {
    buf[0] = '\xDA';
    for (i = 1; i < 12; ++i)
      buf[i] = H;
    buf[12] = '\xBF';
  } else if (r == 15 || r == 19) {
    buf[0] = '\xC0';
    for (i = 1; i < 12; ++i)
      buf[i] = H;
    buf[12] = '\xD9';
  } else if (r <= 18) {
    buf[0] = V;
    buf[12] = V;
  }
  if (r == 2) {
    const char *t = "[Options]";
    for (i = 0; t[i]; ++i)
      buf[2 + i] = t[i];
  } else if (r == 17 || r == 18) {
    const char *t = r == 17 ? " F1  Help  " : " F10 Quit  ";
    for (i = 0; t[i]; ++i)
      buf[1 + i] = t[i];
  }
  // Information panel, columns 15-80.
  if (r == 2 || r == 24) {
    buf[14] = r == 2 ? '\xDA' : '\xC0';
    for (i = 15; i < 79; ++i)
      buf[i] = H;
    buf[79] = r == 2 ? '\xBF' : '\xD9';
  } else {
    buf[14] = V;
    buf[79] = V;
  }
}

// Waits until port 60h holds one of two make codes; returns it.
byte WaitFor(byte a, byte b) {
  for (;;) {
    GiveTimeSlice();
    byte k = ReadKbdPort();
    if (k == a || k == b)
      return k;
  }
}

} // namespace

int main() {
  InitConsole();
  installhandlers([] { KorvaneGUI::ExitProgram(2); });
  KorvaneGUI::PrepareKorvane();

  Center(BannerText);
  StdOut("\n");
  Center(RightsText);
  StdOut("\n\n");
  Center("This is a *pre-release* version of System Korvane. That means in "
         "practice\n");
  Center("you are using this program at your own risks and you are on your\n");
  Center("own if something terrible happens.\n");
  Center("I *will not* take any responsibility of anything that would "
         "follow\n");
  Center("of using this pre-release version of System Korvane.\n\n");
  Center("Press <C> to continue or <T> to terminate this program.\n");

  if (WaitFor(KEY_C, KEY_T) == KEY_T)
    KorvaneGUI::ExitProgram(1);

  if (KorvaneSWare::_GetWindowsInfo() != 0) {
    StdOut("\n");
    Center("System Korvane might not work properly under Microsoft Windows. "
           "\n");
    Center("Your system might hang, crash or you might get fault results. "
           "\n\n");
    Center("I recommend that you quit ;).\n");
    Center("Press <I> to ignore or <A> to abort this program. \n");
    if (WaitFor(KEY_I, KEY_A) == KEY_A)
      KorvaneGUI::ExitProgram(1);
  }

  clrscr();
  setcursortype(0);
  textbackground(7);
  textcolor(0);
  SetXYPosT(1, 1);
  cprintf(" ");
  GetChAttr(1, 1);
  SetChAttr(1, 1, chr, at, 80);
  GetChAttr(1, 1);
  SetChAttr(1, 25, chr, at, 80);
  char line[81];
  sformat(line, sizeof line, "SYSTEM KORVANE " KORVANE_RELEASE " %s",
          RightsText);
  _Center(1, 80, 1, line);

  textbackground(9);
  textcolor(7);
  for (byte r = 2; r <= 24; ++r) {
    FrameLine(r, line);
    SetXYPosT(1, r);
    cprintf("%s", line);
  }
  textcolor(11);
  for (byte r = mHardware; r < mEnd; ++r)
    _Center(1, 13, r, ProgNames[r]);

  KorvaneGUI::ShowAboutInfo();
  delay(1250);

  textbackground(3);
  textcolor(5);
  _Center(1, 13, mHardware, ProgNames[mHardware]);
  KorvaneHWare::GetHardwareInfo();

  for (;;) {
    GiveTimeSlice();
    KorvaneGUI::GetDateAndTime();
    KorvaneGUI::ChkKbd();
    if (ReadKbdPort() == KEY_F10)
      KorvaneGUI::QuitReally();
  }
}
