// Text screen primitives and the console output operations.
//
// Coordinates are 1-based: columns 1-80, rows 1-25 of video page 0.
// cprintf writes cells straight into text video memory at the hardware
// cursor; "\n" is a line feed only, text wraps at column 80 and the screen
// scrolls below row 25.
#ifndef KORVANE_CONSOLE_SCREEN_H
#define KORVANE_CONSOLE_SCREEN_H

#include "console/types.h"

// Character and attribute of the cell last read by GetChAttr.
extern byte chr, at;

void SetXYPosT(byte x, byte y);
byte GetYPosT();
void GetChAttr(byte x, byte y);
void SetChAttr(byte x, byte y, byte ch, byte attr, word count);
byte StrLen(const char *s);
// Centres s on the cursor's row and writes it to standard output.
void Center(const char *s);
// Centres s between columns X1 and X2 on row y and prints it with cprintf.
void _Center(byte X1, byte X2, byte y, const char *s);

// Writes s to standard output (DOS handle 1) in text mode: "\n" becomes
// CR LF.
void StdOut(const char *s);

// Takes the console's attribute from the cell under the cursor (blink bit
// cleared), as at program start. Called first thing by main; the console
// also does it on first use.
void InitConsole();

void cprintf(const char *fmt, ...);
void textcolor(byte colour);
void textbackground(byte colour);
void clrscr();
void setcursortype(byte kind);
void gotoxy(byte x, byte y);

// The console's current attribute (bits 0-3 text, 4-6 background, 7 blink).
byte textattr();

#endif
