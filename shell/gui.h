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
// Menu key with which the user left a page at its Page Down prompt, until
// the shell acts on it (0: none).
extern byte PageKey;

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
  // Acts on menu key k as the dispatcher does; returns the key a page
  // handed back (0: none).
  static byte ActOn(byte k);
  // Shows "Press <Page Down> to continue." and waits. Page Down: a fresh
  // panel, `row` 3, returns 1. Up, Down, F1 or F10: returns 0; the key
  // goes back to the shell, which acts on it as soon as the page returns.
  // Whatever the page writes after that is not shown, so it may return at
  // once or go on; every further call returns 0 at once.
  static byte TurnPage();
  static void GetDateAndTime();
  static void ShowHelpInfo();
  static void ShowAboutInfo();
  static void QuitReally();
  static void ExitProgram(byte opt);
  // Shows menu entry r as selected (1) or not selected (0).
  static void MarkEntry(byte r, byte selected);
};

#endif
