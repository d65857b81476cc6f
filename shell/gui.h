// The shell: frame, menu, page navigation, clock, Help, About and Quit.
#ifndef KORVANE_SHELL_GUI_H
#define KORVANE_SHELL_GUI_H

#include "console/types.h"

// Selected menu row (3-14), which is also the page number.
extern byte Scr;
// Panel row on which a page writes its next line.
extern byte row;
// Row counter of the panel-clearing loop.
extern byte y;
// Ctrl-Break checking state and BIOS keyboard flags found at start-up.
extern byte CBFlagState, LockState;

extern const char *const ProgNames[15];
extern const char *const ProgCaptions[15];
extern const char *const ProgMessages[15];

typedef void (*PageOp)();
// Menu row -> operation that draws its page (rows 0-2 unused).
extern const PageOp PageTable[15];

// Texts shared by the start-up sequence, the title bar and the Help and
// About pages.
extern const char BannerText[];
extern const char RightsText[];

class KorvaneGUI {
public:
  static void PrepareKorvane();
  static void PutCaptionAndMsg(byte prog);
  static void ChkKbd();
  // Shows "Press <Page Down> to continue.", waits for Page Down (nothing
  // else runs meanwhile: no clock, no other key), then gives the page a
  // fresh panel with `row` 3.
  static void TurnPage();
  static void GetDateAndTime();
  static void ShowHelpInfo();
  static void ShowAboutInfo();
  static void QuitReally();
  static void ExitProgram(byte opt);
  // Shows menu entry r as selected (1) or not selected (0).
  static void MarkEntry(byte r, byte selected);
};

#endif
