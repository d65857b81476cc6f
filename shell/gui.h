// The shell: frame, menu, page navigation, clock, Help, About and Quit.
#ifndef KORVANE_SHELL_GUI_H
#define KORVANE_SHELL_GUI_H

#include "console/types.h"
#include "pages/common/panel.h"

// Selected menu row (mHardware-mQuit), which is also the page number.
extern byte Scr;
// Row counter of the panel-clearing loop.
extern byte y;
// Ctrl-Break checking state and BIOS keyboard flags found at start-up.
extern byte CBFlagState, LockState;

// Menu row -> its name, caption, status message and the operation that
// draws its page (rows 0 to mAbove unused), from KORVANE_MENU.
extern const char *const ProgNames[mEnd];
extern const char *const ProgCaptions[mEnd];
extern const char *const ProgMessages[mEnd];

typedef void (*PageOp)();
extern const PageOp PageTable[mEnd];

// Texts shared by the start-up sequence, the title bar and the Help and
// About pages.
extern const char BannerText[];
extern const char RightsText[];

// The rest of the shell; PutCaptionAndMsg and TurnPage, which the pages
// call, are in pages/common/panel.h.
namespace KorvaneGUI {
void PrepareKorvane();
void ChkKbd();
void GetDateAndTime();
void ShowHelpInfo();
void ShowAboutInfo();
void QuitReally();
void ExitProgram(byte opt);
// Shows menu entry r as selected (1) or not selected (0).
void MarkEntry(byte r, byte selected);
} // namespace KorvaneGUI

#endif
