// The line layout the pages share: a label in light grey, then light
// magenta for the value that follows it.
#ifndef KORVANE_PAGES_COMMON_LAYOUT_H
#define KORVANE_PAGES_COMMON_LAYOUT_H

#include "console/types.h"

// Starts a line at column col of panel row `row` and moves `row` on.
void PutLabel(byte col, const char *label);
// A label (or sub-label) where the cursor is.
void SubLabel(const char *label);

#endif
