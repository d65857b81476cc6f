// The DOS write (INT 21h AH=40h): every program's way to standard output
// and standard error, so that redirection works as for any DOS program.
#ifndef KORVANE_CONSOLE_DOSWRITE_H
#define KORVANE_CONSOLE_DOSWRITE_H

#include "console/types.h"

// Writes n bytes of s to DOS handle h; false when not all of them went out
// (a full disk).
bool DosWrite(word h, const char *s, word n);

#endif
