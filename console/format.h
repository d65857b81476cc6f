// printf-style formatting shared by the console and its tests.
//
// Supported: %% %c %s %u %d %X %x with an optional '0' flag and width, and
// the 'l' length for 32-bit values (pass a dword or int32_t). The width
// pads %s with blanks on the left.
#ifndef KORVANE_CONSOLE_FORMAT_H
#define KORVANE_CONSOLE_FORMAT_H

#include <stdarg.h>

#include "console/types.h"

typedef void (*FormatSink)(char c, void *ctx);

void vformat(FormatSink sink, void *ctx, const char *fmt, va_list ap);

// Formats into buf (always NUL-terminated, truncated to size - 1
// characters). Returns the number of characters stored.
word sformat(char *buf, word size, const char *fmt, ...);

#endif
