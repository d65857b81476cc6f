// Scratch globals for version numbers, shared by the pages. A version word
// holds the major number in its high byte and the minor in its low byte.
// Every probe sets them before use.
#ifndef KORVANE_CONSOLE_SHARED_H
#define KORVANE_CONSOLE_SHARED_H

#include "console/types.h"

extern word version;
extern byte major, minor;

#endif
