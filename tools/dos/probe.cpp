// Asks the machine it runs on what it answers, one request per line of
// standard input, and prints each request with its answer:
//
//   int 21 ax=3000 bx=0      INT 21h with those registers (others 0); DS
//                            and ES are our segment; "es=buf", "dx=buf"
//                            and the like point at a 512-byte buffer
//   far ax=0800              far call to the ES:BX of the last int answer
//   mem F000:FFF5 8          bytes at a far address
//   poke 0040:0017 40        write a byte
//   ptr 10                   bytes at the ES:BX of the last int answer
//   buf 40                   the first bytes of the buffer
//   psp 10                   our own segment (the PSP) and its first bytes
//   in 3FB                   read a port;  out 3FB 80  write one
//   cmos 40                  CMOS registers 00h up to that count
//   # ...                    a comment, copied through
//
// Numbers are hexadecimal. Run as PROBE < CALLS.TXT > ANSWERS.TXT.
#include "tools/dos/dosio.h"

namespace {

byte buffer[512];
char line[128];
CALLREGS last;

// False at the end of the input.
bool read_line() {
  word n = 0;
  bool any = false;
  for (;;) {
    char c;
    CALLREGS r = {};
    r.ax = 0x3F00;
    r.bx = 0;
    r.cx = 1;
    r.dx = bufoff(&c, 1);
    r.ds = codeseg();
    r.es = codeseg();
    intcall(0x21, &r);
    if ((r.flags & 1) || r.ax == 0)
      break;
    any = true;
    if (c == '\n')
      break;
    if (c != '\r' && n < sizeof line - 1)
      line[n++] = c;
  }
  line[n] = 0;
  return any;
}

const char *skip(const char *p) {
  while (*p == ' ' || *p == '\t')
    ++p;
  return p;
}

const char *word_end(const char *p) {
  while (*p && *p != ' ' && *p != '\t' && *p != '=' && *p != ':')
    ++p;
  return p;
}

bool same(const char *p, const char *end, const char *s) {
  for (; p < end; ++p, ++s)
    if (*p != *s)
      return false;
  return *s == 0;
}

dword number(const char **pp) {
  const char *p = skip(*pp);
  if (p[0] == 'b' && p[1] == 'u' && p[2] == 'f') {
    *pp = p + 3;
    return bufoff(buffer, sizeof buffer);
  }
  dword v = 0;
  for (;; ++p) {
    char c = *p;
    if (c >= '0' && c <= '9')
      v = v * 16 + (dword)(c - '0');
    else if (c >= 'A' && c <= 'F')
      v = v * 16 + (dword)(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      v = v * 16 + (dword)(c - 'a' + 10);
    else
      break;
  }
  *pp = p;
  return v;
}

// Register assignments "ax=1234 es=buf ..." into r.
void registers(const char *p, CALLREGS *r) {
  static const char *const names[] = {"ax", "bx", "cx", "dx", "si",
                                      "di", "bp", "ds", "es"};
  word *slots[] = {&r->ax, &r->bx, &r->cx, &r->dx, &r->si,
                   &r->di, &r->bp, &r->ds, &r->es};
  for (;;) {
    p = skip(p);
    if (!*p)
      return;
    const char *e = word_end(p);
    for (byte i = 0; i < 9; ++i)
      if (same(p, e, names[i])) {
        const char *q = *e == '=' ? e + 1 : e;
        bool is_buf = skip(q)[0] == 'b';
        *slots[i] = (word)number(&q);
        if (is_buf && i >= 7)
          *slots[i] = codeseg();
        e = q;
      }
    p = e;
    if (*p)
      ++p;
  }
}

void show(const CALLREGS *r) {
  static const char *const names[] = {
      " ax=", " bx=", " cx=", " dx=", " si=", " di=", " bp=", " ds=", " es="};
  const word v[] = {r->ax, r->bx, r->cx, r->dx, r->si,
                    r->di, r->bp, r->ds, r->es};
  dosio::put("  ->");
  for (byte i = 0; i < 9; ++i) {
    dosio::put(names[i]);
    if ((i == 7 || i == 8) && v[i] == codeseg())
      dosio::put("ours");
    else
      dosio::hex16(v[i]);
  }
  dosio::put(" cf=");
  dosio::put(r->flags & 1 ? "1" : "0");
  dosio::nl();
}

void bytes(word seg, word off, word n) {
  for (word i = 0; i < n; ++i) {
    if (i % 16 == 0) {
      if (i)
        dosio::nl();
      dosio::put("  ");
      dosio::hex16(seg == codeseg() ? 0 : seg);
      dosio::put(":");
      dosio::hex16((word)(off + i));
      dosio::put(" ");
    }
    dosio::put(" ");
    dosio::hex8(peekb(seg, (word)(off + i)));
  }
  dosio::nl();
}

void request() {
  const char *p = skip(line);
  dosio::put(line);
  dosio::nl();
  if (!*p || *p == '#')
    return;
  const char *e = word_end(p);
  if (same(p, e, "int") || same(p, e, "far")) {
    bool is_int = same(p, e, "int");
    CALLREGS r = {};
    r.ds = codeseg();
    r.es = codeseg();
    for (word i = 0; i < sizeof buffer; ++i)
      buffer[i] = 0;
    byte n = 0;
    if (is_int)
      n = (byte)number(&e);
    registers(e, &r);
    if (is_int)
      intcall(n, &r);
    else
      farcall(last.es, last.bx, &r);
    show(&r);
    if (is_int)
      last = r;
  } else if (same(p, e, "mem")) {
    word seg = (word)number(&e);
    ++e;
    word off = (word)number(&e);
    bytes(seg, off, (word)number(&e));
  } else if (same(p, e, "poke")) {
    word seg = (word)number(&e);
    ++e;
    word off = (word)number(&e);
    pokeb(seg, off, (byte)number(&e));
  } else if (same(p, e, "ptr")) {
    bytes(last.es, last.bx, (word)number(&e));
  } else if (same(p, e, "buf")) {
    bytes(codeseg(), bufoff(buffer, sizeof buffer), (word)number(&e));
  } else if (same(p, e, "psp")) {
    dosio::put("  segment ");
    dosio::hex16(codeseg());
    dosio::nl();
    bytes(codeseg(), 0, (word)number(&e));
  } else if (same(p, e, "in")) {
    dosio::put("  -> ");
    dosio::hex8(inportb((word)number(&e)));
    dosio::nl();
  } else if (same(p, e, "out")) {
    word port = (word)number(&e);
    outportb(port, (byte)number(&e));
  } else if (same(p, e, "cmos")) {
    byte n = (byte)number(&e);
    for (byte i = 0; i < n; ++i) {
      if (i % 16 == 0) {
        if (i)
          dosio::nl();
        dosio::put("  ");
        dosio::hex8(i);
        dosio::put(": ");
      }
      disable();
      outportb(0x70, i);
      byte v = inportb(0x71);
      enable();
      dosio::put(" ");
      dosio::hex8(v);
    }
    dosio::nl();
  } else {
    dosio::put("  ?? unknown request");
    dosio::nl();
  }
}

} // namespace

int main() {
  while (read_line())
    request();
  return 0;
}
