// The line layout the pages share: a label in light grey, then light
// magenta for the value that follows it.
#ifndef KORVANE_PAGES_COMMON_LAYOUT_H
#define KORVANE_PAGES_COMMON_LAYOUT_H

#include "console/types.h"

// Starts a line at column col of panel row `row` and moves `row` on.
void PutLabel(byte col, const char *label);
// A label (or sub-label) where the cursor is.
void SubLabel(const char *label);

// The n characters of s from the cursor on, every width of them going on
// at column col of panel row `row` (which moves on), up to row 23: a long
// path is shown whole rather than cut at the panel's edge. A control
// byte shows as a blank.
void PutWrapped(const char *s, byte n, byte col, byte width);

// Texts the pages copy from ROM, drivers or DOS may hold control bytes,
// some of which the console acts on (a bell, a backspace, a line feed, a
// carriage return) and which would move the cursor off the panel. A name
// ends at its first byte below 20h (CutAtControl); in a field of fixed
// width, such as a date or a separator, those four show as blanks and
// the others as their glyphs (Shown).
void CutAtControl(char *s);
char Shown(char c);

#endif
