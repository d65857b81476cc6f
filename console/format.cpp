#include "console/format.h"

namespace {

// Writes the digits of v in base (10 or 16) right-aligned in width, padded
// with pad; a leading '-' when neg.
void put_number(FormatSink sink, void *ctx, dword v, byte base, bool upper,
                bool neg, byte width, char pad) {
  char digits[12];
  byte n = 0;
  const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    digits[n++] = set[v % base];
    v /= base;
  } while (v != 0);
  byte len = (byte)(n + (neg ? 1 : 0));
  if (neg && pad == '0')
    sink('-', ctx);
  for (; len < width; ++len)
    sink(pad, ctx);
  if (neg && pad != '0')
    sink('-', ctx);
  while (n > 0)
    sink(digits[--n], ctx);
}

} // namespace

void vformat(FormatSink sink, void *ctx, const char *fmt, va_list ap) {
  for (const char *p = fmt; *p; ++p) {
    if (*p != '%') {
      sink(*p, ctx);
      continue;
    }
    ++p;
    char pad = ' ';
    if (*p == '0') {
      pad = '0';
      ++p;
    }
    byte width = 0;
    while (*p >= '0' && *p <= '9')
      width = (byte)(width * 10 + (*p++ - '0'));
    bool is_long = false;
    if (*p == 'l') {
      is_long = true;
      ++p;
    }
    switch (*p) {
    case 'u':
      put_number(sink, ctx, is_long ? va_arg(ap, dword) : va_arg(ap, unsigned),
                 10, false, false, width, pad);
      break;
    case 'd': {
      int32_t v = is_long ? va_arg(ap, int32_t) : va_arg(ap, int);
      dword mag = v < 0 ? (dword)0 - (dword)v : (dword)v;
      put_number(sink, ctx, mag, 10, false, v < 0, width, pad);
      break;
    }
    case 'X':
    case 'x':
      put_number(sink, ctx, is_long ? va_arg(ap, dword) : va_arg(ap, unsigned),
                 16, *p == 'X', false, width, pad);
      break;
    case 'c':
      sink((char)va_arg(ap, int), ctx);
      break;
    case 's': {
      const char *s = va_arg(ap, const char *);
      if (!s)
        s = "(null)";
      byte len = 0;
      while (s[len] && len < 255)
        ++len;
      for (; len < width; ++len)
        sink(' ', ctx);
      while (*s)
        sink(*s++, ctx);
      break;
    }
    case '%':
      sink('%', ctx);
      break;
    case '\0':
      return;
    default:
      // Unknown conversion: shown as written.
      sink('%', ctx);
      sink(*p, ctx);
      break;
    }
  }
}

namespace {

struct BufSink {
  char *buf;
  word size, n;
};

void buf_put(char c, void *ctx) {
  BufSink *b = (BufSink *)ctx;
  if (b->n + 1 < b->size)
    b->buf[b->n++] = c;
}

} // namespace

word sformat(char *buf, word size, const char *fmt, ...) {
  BufSink b = {buf, size, 0};
  va_list ap;
  va_start(ap, fmt);
  vformat(buf_put, &b, fmt, ap);
  va_end(ap);
  if (size > 0)
    buf[b.n] = '\0';
  return b.n;
}
