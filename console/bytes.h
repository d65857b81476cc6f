// Small helpers on bytes and tables that the pages and the capture share.
#ifndef KORVANE_CONSOLE_BYTES_H
#define KORVANE_CONSOLE_BYTES_H

#include "console/types.h"

// The number of entries of array t.
#define COUNT(t) ((word)(sizeof(t) / sizeof((t)[0])))

// Whether the n bytes at a and at b are the same (a ROM mark against its
// text, a field of a record against a name).
bool Same(const void *a, const void *b, word n);

// The value of a packed-BCD byte: high nibble x 10 + low nibble.
byte UnBCD(byte value);

#endif
