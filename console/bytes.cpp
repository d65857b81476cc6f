#include "console/bytes.h"

bool Same(const void *a, const void *b, word n) {
  const byte *p = (const byte *)a, *q = (const byte *)b;
  for (word i = 0; i < n; ++i)
    if (p[i] != q[i])
      return false;
  return true;
}

byte UnBCD(byte value) { return (byte)((value >> 4) * 10 + (value & 0x0F)); }
