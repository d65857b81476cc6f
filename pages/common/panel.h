// What a page needs of the shell: the panel it draws on (right of the
// menu, rows 3-23), its caption and status message, and a fresh panel
// after Page Down; and the menu, whose rows number the pages. The shell
// defines `row` and the two functions declared here.
#ifndef KORVANE_PAGES_COMMON_PANEL_H
#define KORVANE_PAGES_COMMON_PANEL_H

#include "console/types.h"

// The menu, one entry per row from row 3 down: the entry's row, the
// operation that draws its page, its name in the menu, its caption in the
// panel's top border and its message on the status bar. The shell's
// tables are made from this list alone.
// clang-format off
#define KORVANE_MENU(X) \
  X(mHardware, KorvaneHWare::GetHardwareInfo, " Hardware  ", \
    "[Hardware]\xC4\xC4", "Processor, printer, gameport etc.       ") \
  X(mSoftware, KorvaneSWare::GetOSInfo, " Software  ", \
    "[Software]\xC4\xC4", "Information on installed software etc.  ") \
  X(mMemory, KorvaneMem::GetMemoryInfo, " Memory    ", \
    "[Memory]\xC4\xC4\xC4\xC4", "XMS- and EMS-memory information, etc.   ") \
  X(mVideo, KorvaneVideo::GetVideoInfo, " Video     ", \
    "[Video]\xC4\xC4\xC4\xC4\xC4", "Video mode- and VESA-information, etc.  ") \
  X(mDisk, KorvaneDisk::GetDiskInfo, " Disk      ", \
    "[Disk]\xC4\xC4\xC4\xC4\xC4\xC4", "Information on disks, CD-ROM drives etc.") \
  X(mPorts, KorvanePorts::GetPortInfo, " Ports     ", \
    "[Ports]\xC4\xC4\xC4\xC4\xC4", "Information on COM and LPT ports etc.   ") \
  X(mIRQ, KorvanePorts::GetIRQInfo, " IRQ       ", \
    "[IRQ]\xC4\xC4\xC4\xC4\xC4\xC4\xC4", "Information on IRQs.                    ") \
  X(mCMOS, KorvaneCMOS::GetCMOSInfo, " CMOS      ", \
    "[CMOS]\xC4\xC4\xC4\xC4\xC4\xC4", "Information on CMOS.                    ") \
  X(mHelp, KorvaneGUI::ShowHelpInfo, " Help      ", \
    "[Help]\xC4\xC4\xC4\xC4\xC4\xC4", "This feature is under construction.     ") \
  X(mAbout, KorvaneGUI::ShowAboutInfo, " About     ", \
    "[About]\xC4\xC4\xC4\xC4\xC4", "Briefly information on this program.    ") \
  X(mNetwork, KorvaneNWork::GetNetworkInfo, " Network   ", \
    "[Network]\xC4\xC4\xC4", "Information on network systems, etc.    ") \
  X(mQuit, KorvaneGUI::QuitReally, " Quit      ", \
    "[Quit]\xC4\xC4\xC4\xC4\xC4\xC4", "Quits this program and returns to DOS.  ")
// clang-format on

// A menu row, which is also the page's number.
enum MENUROW : byte {
  mAbove = 2, // rows 1 and 2: the title bar and the frame's top border
#define KORVANE_MENU_ROW(row, page, name, caption, message) row,
  KORVANE_MENU(KORVANE_MENU_ROW)
#undef KORVANE_MENU_ROW
      mEnd // one past the last entry: the length of the menu's tables
};

// Panel row on which a page writes its next line.
extern byte row;

namespace KorvaneGUI {
// Selects menu row prog's page: clears the panel, writes its caption and
// its status message.
void PutCaptionAndMsg(MENUROW prog);
// Shows "Press <Page Down> to continue.", waits for Page Down (nothing
// else runs meanwhile: no clock, no other key), then gives the page a
// fresh panel with `row` 3.
void TurnPage();
} // namespace KorvaneGUI

#endif
