// Writing the answers as a machine profile: device sections wherever a
// device model of the simulated PC gives the same answers, scripted
// answers and memory rows only for the rest. What the devices put in place
// by default comes from their own header, so that the profile restates
// none of it.
#include <stdarg.h>

#include "capture/capture.h"
#include "console/bytes.h"
#include "console/cp437.h"
#include "console/format.h"
#include "console/version.h"
#include "pages/common/cmos_read.h"
#include "pages/common/ems_check.h"
#include "pages/common/uart_probe.h"
#include "platform/sim/core/defaults.h"

namespace {

struct OUTBUF {
  CaptureSink sink;
  void *ctx;
  word n;
  char buf[128];
};
OUTBUF out;

void Flush() {
  if (out.n)
    out.sink(out.buf, out.n, out.ctx);
  out.n = 0;
}

void Put(char ch, void *) {
  out.buf[out.n++] = ch;
  if (out.n == sizeof out.buf)
    Flush();
}

void P(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vformat(Put, 0, fmt, ap);
  va_end(ap);
}

// A TOML text of n bytes of code page 437.
void Text(const void *p, word n) {
  const byte *s = (const byte *)p;
  Put('"', 0);
  for (word i = 0; i < n; ++i) {
    const byte b = s[i];
    if (b == '"' || b == '\\') {
      P("\\%c", b);
    } else if (b < 0x20 || b == 0x7F) {
      P("\\u%04X", b);
    } else if (b < 0x80) {
      Put((char)b, 0);
    } else {
      const word u = kCp437High[b - 0x80];
      if (u < 0x800)
        P("%c%c", 0xC0 | u >> 6, 0x80 | (u & 0x3F));
      else
        P("%c%c%c", 0xE0 | u >> 12, 0x80 | ((u >> 6) & 0x3F),
          0x80 | (u & 0x3F));
    }
  }
  Put('"', 0);
}

// The text up to its zero byte (at most n bytes).
void Zstr(const void *p, word n) {
  const char *s = (const char *)p;
  word len = 0;
  while (len < n && s[len])
    ++len;
  Text(s, len);
}

void Bytes(const byte *s, word n) {
  P("[");
  for (word i = 0; i < n; ++i)
    P(i ? ", 0x%02X" : "0x%02X", s[i]);
  P("]");
}

void Key(const char *key) { P("%s = ", key); }
void Byte(const char *key, byte v) { P("%s = 0x%02X\n", key, v); }
void Word(const char *key, word v) { P("%s = 0x%04X\n", key, v); }
void Num(const char *key, word v) { P("%s = %u\n", key, v); }
void Flag(const char *key, bool v) {
  P("%s = %s\n", key, v ? "true" : "false");
}
void Addr(const char *key, word seg, word off) {
  P("%s = \"%04X:%04X\"\n", key, seg, off);
}
// A version "M.NN" of a major and a minor number.
void Version(const char *key, byte major, byte minor) {
  P("%s = \"%u.%02u\"\n", key, major, minor);
}
bool IsBCD(byte b) { return (b >> 4) < 10 && (b & 0x0F) < 10; }
// A packed-BCD version word (major in the high byte).
void BcdVersion(const char *key, word v) {
  Version(key, UnBCD((byte)(v >> 8)), UnBCD((byte)v));
}

// The registers row q went in with on the machine captured: as ClearRegs
// leaves them there (DS and ES its program's segment), or the answer of the
// row before for a row asked on it; then q's own.
void AskedWith(const CAPTURE &c, byte q, CALLREGS &in) {
  if (Questions[q].more & QAfter)
    in = c.answers[q - 1];
  else
    ClearRegs(in, c.psp);
  LoadOn(q, in);
}

bool Carry(const CALLREGS &r) { return (r.flags & 1) != 0; }
byte AH(const CALLREGS &r) { return (byte)(r.ax >> 8); }
byte AL(const CALLREGS &r) { return (byte)r.ax; }

const word *Reg(const CALLREGS &r, byte i) { return &r.ax + i; }
const char *const kRegNames[9] = {"ax", "bx", "cx", "dx", "si",
                                  "di", "bp", "ds", "es"};

// The nine registers (the block's first 18 bytes) and the carry.
bool Same(const CALLREGS &a, const CALLREGS &b) {
  return Same(&a, &b, 9 * sizeof(word)) && Carry(a) == Carry(b);
}

// A scripted answer: the registers of `set` matched (bit 9: AH alone), the
// ones that came back changed set, and the carry.
void Scripted(byte vec, word set, const CALLREGS &in, const CALLREGS &res,
              const char *note) {
  P("\n[[answer]]\nint = 0x%02X\n", vec);
  if (set & 0x200)
    Byte("ah", AH(in));
  for (byte i = 0; i < 9; ++i)
    if (set & (1 << i))
      Word(kRegNames[i], *Reg(in, i));
  bool first = true;
  for (byte i = 0; i < 9; ++i)
    if (*Reg(in, i) != *Reg(res, i)) {
      P(first ? "out = { %s = 0x%04X" : ", %s = 0x%04X", kRegNames[i],
        *Reg(res, i));
      first = false;
    }
  if (Carry(res)) {
    P(first ? "out = { carry = true" : ", carry = true");
    first = false;
  }
  if (!first)
    P(" }\n");
  P("note = \"%s\"\n", note);
}

bool AllZero(const byte *p, word n) {
  for (word i = 0; i < n; ++i)
    if (p[i])
      return false;
  return true;
}

void Memory(word seg, word off, const byte *p, word n, const char *note) {
  bool text = true;
  for (word i = 0; i < n; ++i)
    text = text && p[i] >= 0x20 && p[i] < 0x7F;
  P("\n[[memory]]\nat = \"%04X:%04X\"\n%s = ", seg, off,
    text ? "text" : "bytes");
  if (text)
    Text(p, n);
  else
    Bytes(p, n);
  P("\nnote = \"%s\"\n", note);
}

// ---------------------------------------------------------------------
void Header(const CAPTURE &c) {
  P("# Captured by KCAPTURE " KORVANE_RELEASE " on %04u-%02u-%02u "
    "%02u:%02u:%02u from the machine it\n# ran on: what System Korvane's "
    "pages ask of it (ROM marks, BIOS data area,\n# DOS, drivers, ports, "
    "CMOS). Run it with: korvane-sim --profile FILE\n",
    c.year, c.month, c.day, c.hour, c.minute, c.second);
  P("description = \"Captured %04u-%02u-%02u: BIOS ", c.year, c.month, c.day);
  for (byte i = 0; i < 8; ++i) {
    const char ch = c.date[i];
    Put(ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\' ? ch : '?', 0);
  }
  const CALLREGS &v = Answer(c, qDosVersion);
  P(", DOS %u.%02u\"\n", AL(v), AH(v));
  P("\n[clock]\nstart = \"%04u-%02u-%02u %02u:%02u:%02u\"\n", c.year, c.month,
    c.day, c.hour, c.minute, c.second);
}

void Bios(const CAPTURE &c) {
  P("\n[bios]\ndate = ");
  Text(c.date, 8);
  P("\n");
  Byte("model", c.model);
  Byte("submodel", c.submodel);
  Word("equipment", c.equipment);
  Num("memory_kb", c.memory_kb);
  byte n = 4;
  while (n && !c.com[n - 1])
    --n;
  P("com = [");
  for (byte i = 0; i < n; ++i)
    P(i ? ", 0x%X" : "0x%X", c.com[i]);
  n = 3;
  while (n && !c.lpt[n - 1])
    --n;
  P("]\nlpt = [");
  for (byte i = 0; i < n; ++i)
    P(i ? ", 0x%X" : "0x%X", c.lpt[i]);
  P("]\n\n[keyboard]\n");
  Byte("flags", c.kbflags);
}

void Dos(const CAPTURE &c) {
  const CALLREGS &v = Answer(c, qDosVersion), &t = Answer(c, qTrueVersion);
  P("\n[dos]\n");
  Word("psp", c.psp);
  Version("version", AL(v), AH(v));
  Byte("oem", (byte)(v.bx >> 8));
  P("serial = 0x%02X%04X\n", v.bx & 0xFF, v.cx);
  if (t.bx == v.bx)
    P("true_version = \"none\"\n");
  else
    Version("true_version", (byte)t.bx, (byte)(t.bx >> 8));
  Flag("msdos7", Answer(c, qMsDos7).ax == 0);
  Flag("break", (byte)Answer(c, qBreakFlag).dx != 0);
  Byte("verify", AL(Answer(c, qVerifyFlag)));

  const CALLREGS &w = Answer(c, qWindows);
  if (w.ax == 0) {
    P("\n[windows]\n");
    Num("mode", w.cx);
    Version("version", (byte)(w.bx >> 8), (byte)w.bx);
  }

  const CALLREGS &k = Answer(c, qCountry);
  P("\n[country]\n");
  if (Carry(k)) {
    Word("error", k.ax);
    return;
  }
  const byte *r = c.countryrec;
  Num("code", k.bx);
  Num("date_format", (word)(r[0] | r[1] << 8));
  Key("currency_symbol");
  Zstr(r + 2, 5);
  static const char *const kSeps[5] = {"thousands", "decimal", "date_sep",
                                       "time_sep", "list_sep"};
  static const byte kAt[5] = {0x07, 0x09, 0x0B, 0x0D, 0x16};
  for (byte i = 0; i < 5; ++i) {
    P("\n");
    Key(kSeps[i]);
    Zstr(r + kAt[i], 1);
  }
  P("\n");
  Num("currency_format", r[0x0F]);
  Num("digits", r[0x10]);
  Byte("time_format", r[0x11]);
}

void Video(const CAPTURE &c) {
  P("\n[video]\nadapter = \"%s\"\n", c.vga          ? "vga"
                                     : c.ega        ? "ega"
                                     : c.vmode == 7 ? "mda"
                                                    : "cga");
  Num("mode", c.vmode);
  Num("rows", c.vrows ? (word)(c.vrows + 1) : 0);
  Num("char_height", (byte)c.vheight);
  P("\n# The program starts on a cleared screen, as after CLS.\n[screen]\n"
    "lines = []\ncursor = [1, 1]\n");
}

// The columns and page size the BIOS keeps, where the simulated PC's
// figures for the mode are not what the machine has.
void VideoMemory(const CAPTURE &c) {
  word cols = 80, page = 0;
  for (const sim::VideoModeData &d : sim::kVideoModes)
    if (d.mode == c.vmode) {
      cols = d.cols;
      page = d.page;
    }
  if (c.vcols != cols)
    Memory(0x40, 0x4A, (const byte *)&c.vcols, 2, "columns");
  if (c.vpage != page)
    Memory(0x40, 0x4C, (const byte *)&c.vpage, 2, "page size");
  if (c.vheight >> 8)
    Memory(0x40, 0x85, (const byte *)&c.vheight, 2, "character height");
}

void Sysconf(const CAPTURE &c) {
  const CALLREGS &r = Answer(c, qSysConf);
  if (Carry(r)) {
    P("\n[sysconf]\nsupported = false\n");
    if (AH(r) != sim::kSysconfMissing)
      Byte("error", AH(r));
    return;
  }
  if (AH(r) != 0) {
    CALLREGS in;
    AskedWith(c, qSysConf, in);
    Scripted(0x15, 0x200, in, r, "configuration: failed");
    return;
  }
  const byte *t = c.systable;
  P("\n[sysconf]\n");
  Addr("at", r.es, r.bx);
  const word length = (word)(t[0] | t[1] << 8);
  Num("length", length);
  Byte("model", t[2]);
  Byte("submodel", t[3]);
  Byte("revision", t[4]);
  Key("features");
  Bytes(t + 5, 5);
  P("\n");
  const word full = (word)(length + 2), most = sizeof c.systable;
  word n = length < most && full < most ? full : most;
  while (n > 10 && !t[n - 1])
    --n;
  if (n > 10) {
    Key("tail");
    Bytes(t + 10, (word)(n - 10));
    P("\n");
  }
}

bool Unanswered(const CAPTURE &c, QUESTIONROW q) {
  CALLREGS in;
  AskedWith(c, q, in);
  return Same(in, Answer(c, q));
}

void MouseRow(QUESTIONROW q, const char *note) {
  P("\n[[answer]]\nint = 0x33\nax = 0x%04X\nnote = \"%s\"\n", Questions[q].ax,
    note);
}

void Mouse(const CAPTURE &c) {
  auto m = [&c](QUESTIONROW q) -> const CALLREGS & { return Answer(c, q); };
  if (m(qMsReset).ax != 0xFFFF)
    return; // no driver: nothing answers INT 33h
  const bool msys = m(qMsSys).ax == 0xABCD, logi = m(qMsLog).bx == 0x5353;
  const bool ini = !Unanswered(c, qMsIni);
  // The driver's resident data: where its answers point, or else a place
  // clear of the program. First, so that a profile cut in this table never
  // has the driver without it.
  P("\n[mouse]\n");
  if (msys) {
    Addr("data_at", m(qMsSys).bx, m(qMsSys).cx);
  } else if (ini && m(qMsIni).es != c.psp) {
    const dword at = ((dword)m(qMsIni).es << 4) + m(qMsIni).dx - 0x20;
    Addr("data_at", (word)(at >> 4), (word)(at & 0x0F));
  } else {
    Addr("data_at", c.psp >= 0x2000 ? 0x0E00 : (word)(c.psp + 0x1000), 0);
  }
  P("driver = \"%s\"\n", msys   ? "mouse-systems"
                         : logi ? "logitech"
                                : "microsoft");
  if (msys)
    Version("version", (byte)(c.msys_version >> 8), (byte)c.msys_version);
  else if (logi)
    Version("version", (byte)(m(qMsLog).cx >> 8), (byte)m(qMsLog).cx);
  else if (!Unanswered(c, qMsVer))
    BcdVersion("version", m(qMsVer).bx);
  Word("buttons", m(qMsReset).bx);
  if (!Unanswered(c, qMsVer)) {
    Num("type", (byte)(m(qMsVer).cx >> 8));
    Num("irq", (byte)m(qMsVer).cx);
  }
  if (!Unanswered(c, qMsLang))
    Num("language", m(qMsLang).bx);
  if (!Unanswered(c, qMsSpeed)) {
    Num("horizontal_speed", m(qMsSpeed).bx);
    Num("vertical_speed", m(qMsSpeed).cx);
    Num("double_speed_threshold", m(qMsSpeed).dx);
  }
  if (!Unanswered(c, qMsBall))
    Flag("ballpoint", m(qMsBall).ax == 0);
  if (!Unanswered(c, qMsType))
    Word("driver_flags", m(qMsType).ax);
  if (ini && m(qMsIni).es != c.psp) {
    Key("ini_path");
    Zstr(c.inipath, 127);
    P("\n");
  }
  if (logi) {
    static const char *const kBal[4] = {"off", "low", "high", "other"};
    const word bx = m(qMsBal).bx, cx = m(qMsBal).cx;
    P("ballistics = \"%s\"\n", kBal[bx == 0   ? 0
                                    : cx == 1 ? 1
                                    : cx == 2 ? 2
                                              : 3]);
    P("hand = \"%s\"\n", m(qMsHand).bx ? "left" : "right");
  }
  if (Unanswered(c, qMsVer))
    MouseRow(qMsVer, "version: not answered");
  if (Unanswered(c, qMsLang))
    MouseRow(qMsLang, "language: not answered");
  if (Unanswered(c, qMsType))
    MouseRow(qMsType, "driver type: not answered");
  if (Unanswered(c, qMsBall))
    MouseRow(qMsBall, "BallPoint status: not answered");
  if (!ini)
    MouseRow(qMsIni, "settings-file path: not answered");
  if (Unanswered(c, qMsSpeed))
    MouseRow(qMsSpeed, "speeds: not answered");
}

// The interface's version bytes are its own when they are BCD and lie in
// conventional memory, in a driver's data. Elsewhere the answer points into
// a ROM or into another device's data (on emulators without a video ROM,
// into the expanded memory manager's header): the bytes as they lie there,
// written once as memory, not as data of the interface.
void Egari(const CAPTURE &c) {
  const CALLREGS &r = Answer(c, qEgaRI);
  if (r.bx == 0)
    return;
  P("\n[egari]\n");
  Addr("at", r.es, r.bx); // first, as every address a device places data at
  const bool own = IsBCD(c.egaver[0]) && IsBCD(c.egaver[1]) &&
                   ((dword)r.es << 4) + r.bx + 2 <= 0xA0000UL;
  if (own)
    Version("version", UnBCD(c.egaver[0]), UnBCD(c.egaver[1]));
  else
    Flag("installed", true);
  if (!own)
    Memory(r.es, r.bx, c.egaver, 2, "EGA Register Interface version bytes");
}

void MemoryManagers(const CAPTURE &c) {
  const CALLREGS &xms = Answer(c, qXMS), &entry = Answer(c, qXMSEntry);
  if (AL(xms) == 0x80 && !(entry.es | entry.bx)) {
    P("\n[xms]\n");
    Flag("entry_query", false);
  } else if (AL(xms) == 0x80) {
    const CALLREGS &v = Answer(c, qXMSVersion), &f = Answer(c, qXMSFree);
    P("\n[xms]\n");
    Addr("entry", entry.es, entry.bx);
    BcdVersion("version", v.ax);
    BcdVersion("revision", v.bx);
    Flag("hma", v.dx != 0);
    Flag("a20", Answer(c, qXMSA20).ax != 0);
    Num("free_kb", f.dx);
    Num("largest_kb", f.ax);
    if ((byte)f.bx)
      Byte("error", (byte)f.bx);
  }
  const CALLREGS &a20 = Answer(c, qA20);
  if (AL(a20) == 0x43) {
    P("\n[a20]\n");
    Num("handler", (byte)a20.bx);
    Num("speed", (byte)(a20.bx >> 8));
  }
  const CALLREGS &h = Answer(c, qHMA);
  P("\n[hma]\n");
  if (h.bx == 0 && h.es == c.psp && h.di == 0) {
    Flag("query", false);
  } else {
    Num("free", h.bx);
    if (h.es != sim::kHmaSegment || h.di != sim::hma_free_offset(h.bx))
      Addr("at", h.es, h.di);
  }

  const bool vector = Int67Set(c.int67);
  const bool emm = vector && EmsFamily(c.emsname);
  if (emm) {
    P("\n[ems]\n");
    Addr("at", c.int67.seg, c.int67.off);
    if (!EmsNamed(c.emsname)) {
      Key("name");
      Text(c.emsname, 8);
      P("\n");
    } else if (AH(Answer(c, qEMSStatus))) {
      Byte("status", AH(Answer(c, qEMSStatus)));
    } else {
      const CALLREGS &pages = Answer(c, qEMSPages);
      Byte("version", AL(Answer(c, qEMSVersion)));
      Word("frame", Answer(c, qEMSFrame).bx);
      Num("total_pages", pages.dx);
      Num("free_pages", pages.bx);
    }
  }
  const CALLREGS &vcpi = Answer(c, qVCPI), &vfree = Answer(c, qVCPIFree);
  if (vector && AH(vfree) == 0) {
    P("\n[vcpi]\n");
    if (AH(vcpi))
      Byte("error", AH(vcpi));
    else
      Version("version", (byte)(vcpi.bx >> 8), (byte)vcpi.bx);
    Num("free_pages", vfree.dx);
  }
  const CALLREGS &d = Answer(c, qDPMI);
  if (d.ax == 0) {
    P("\n[dpmi]\n");
    Version("version", (byte)(d.dx >> 8), (byte)d.dx);
    Num("cpu", (byte)d.cx);
    Word("flags", d.bx);
    Num("private_paras", d.si);
    Addr("entry", d.es, d.di);
    Flag("protected_mode", Answer(c, qDPMIMode).ax == 0);
  }
  const byte *r = c.dpmsrec;
  if (r[0] == 'D' && r[1] == 'P' && r[2] == 'M' && r[3] == 'S') {
    P("\n[dpms]\n");
    Version("version", r[5], r[4]);
    Key("oem");
    Zstr(r + 6, 8);
    P("\n");
    Version("oem_version", r[15], r[14]);
    Word("flags", (word)(r[16] | r[17] << 8));
    Num("cpu", r[18]);
    const CALLREGS &dpms = Answer(c, qDPMS);
    if (dpms.es != c.psp)
      Addr("record_at", dpms.es, dpms.di);
  }
  if (!emm)
    P("\n[[vector]]\nn = 0x67\nat = \"%04X:%04X\"\n", c.int67.seg, c.int67.off);
}

void Ports(const CAPTURE &c) {
  for (byte i = 0; i < 4; ++i) {
    const CAPUART &u = c.uart[i];
    if (!u.base)
      continue;
    P("\n[serial.com%u]\n", i + 1);
    Word("base", u.base);
    P("type = \"%s\"\n", UARTNames[u.type]);
    if (!u.type)
      continue;
    Num("divisor", u.divisor);
    Byte("lcr", u.lcr);
    Byte("lsr", u.lsr);
    Byte("msr", u.msr);
    if (u.type > 1)
      Byte("scratch", u.scratch);
  }
  if (c.printers) {
    P("\n[printer]\nstatus = ");
    Bytes(c.printer, c.printers);
    P("\n");
  }
  byte n = 0;
  for (byte a = 0; a < 4; ++a)
    if (c.game_axis[a])
      n = (byte)(a + 1);
  if (c.game_first != 0xFF || n) {
    P("\n[gameport]\naxes = [");
    for (byte a = 0; a < n; ++a) {
      const word v = !(c.game_first & (1 << a)) ? 1
                     : c.game_axis[a]           ? c.game_axis[a]
                                                : 0xFFFF;
      P(a ? ", %u" : "%u", v);
    }
    P("]\n");
    Byte("buttons", (byte)(c.game_first & 0xF0));
  }
}

// The video ROM bytes the Video page reads, as the video_rom model of the
// chipset found would have them; rows for any that differ.
void VideoRom(const CAPTURE &c) {
  const sim::RomSignature *const sig = sim::kRomSignatures;
  const byte *rom = c.rom;
  const word genoa =
      (word)(rom[sim::kGenoaPointerAt] | rom[sim::kGenoaPointerAt + 1] << 8);
  const byte *const gsig = sim::kGenoaSignature;
  // The first chipset whose signature rows all match (their texts up to the
  // zero byte): rows first to last - 1 of sig (last 0: none matches).
  const char *chip = "none";
  byte first = 0, last = 0;
  for (byte i = 0; i < sim::kRomSignatureRows && !last;) {
    bool all = true;
    byte j = i;
    do {
      for (byte n = 0; sig[j].text[n]; ++n)
        all = all && sig[j].off + n < sizeof c.rom &&
              rom[sig[j].off + n] == (byte)sig[j].text[n];
    } while (++j < sim::kRomSignatureRows && !sig[j].chipset);
    if (all) {
      chip = sig[i].chipset;
      first = i;
      last = j;
    }
    i = j;
  }
  if (!last && genoa >= sim::kGenoaAtFirst && genoa <= sim::kGenoaAtLast &&
      c.genoa[0] == gsig[0] && c.genoa[2] == gsig[2] && c.genoa[3] == gsig[3])
    chip = "genoa";

  byte model[sizeof c.rom], gmodel[sizeof c.genoa];
  for (word i = 0; i < sizeof model; ++i)
    model[i] = 0;
  for (word i = 0; i < sizeof gmodel; ++i)
    gmodel[i] = 0;
  for (word i = 0; i < sizeof sim::kVideoRomHeader; ++i)
    model[i] = sim::kVideoRomHeader[i];
  for (byte j = first; j < last; ++j)
    for (word i = 0; i < sig[j].n && sig[j].off + i < sizeof model; ++i)
      model[sig[j].off + i] = (byte)sig[j].text[i];
  P("\n[video_rom]\nchipset = \"%s\"\n", chip);
  if (chip[0] == 'a' && chip[1] == 't') {
    const word at = sim::kAtiAdapterAt, mat = sim::kAtiModelAt;
    model[at] = rom[at];
    model[at + 1] = rom[at + 1];
    model[mat] = rom[mat];
    Key("ati_adapter");
    Text(rom + at, 2);
    P("\n");
    Byte("ati_model", rom[mat]);
  } else if (chip[0] == 'g') {
    model[sim::kGenoaPointerAt] = (byte)genoa;
    model[sim::kGenoaPointerAt + 1] = (byte)(genoa >> 8);
    Byte("genoa_model", c.genoa[1]);
    Word("genoa_at", genoa);
    const byte sig[4] = {gsig[0], c.genoa[1], gsig[2], gsig[3]};
    for (word i = 0; i < 4; ++i) {
      gmodel[i] = sig[i];
      if (genoa + i < sizeof model)
        model[genoa + i] = sig[i];
    }
  }
  for (word i = 0; i < sizeof gmodel; ++i)
    if ((word)(genoa + i) < sizeof model)
      gmodel[i] = model[genoa + i];
  const CALLREGS &vesa = Answer(c, qVesaPM);
  if (vesa.ax == 0x004F) {
    Byte("vesa_pm", (byte)vesa.bx);
    Byte("vesa_pm_states", (byte)(vesa.bx >> 8));
  } else {
    CALLREGS in;
    AskedWith(c, qVesaPM, in);
    if (!Same(in, vesa))
      Scripted(0x10, 1, in, vesa, "VESA power management");
  }

  // The ranges the page reads: chipset signatures, the Genoa pointer.
  static const byte kRead[7][2] = {{0x08, 7}, {0x25, 5}, {0x31, 9}, {0x40, 2},
                                   {0x43, 1}, {0x7D, 4}, {0x37, 2}};
  for (const auto &r : kRead) {
    bool same = true;
    for (byte i = 0; i < r[1]; ++i)
      same = same && model[r[0] + i] == rom[r[0] + i];
    if (!same)
      Memory(0xC000, r[0], rom + r[0], r[1], "video ROM");
  }
  bool same = true;
  for (byte i = 0; i < sizeof gmodel; ++i)
    same = same && gmodel[i] == c.genoa[i];
  if (!same)
    Memory(0xC000, genoa, c.genoa, sizeof c.genoa,
           "where the Genoa pointer points");
}

void Disk(const CAPTURE &c) {
  const CALLREGS &check = Answer(c, qCDCheck), &drives = Answer(c, qCDDrives);
  const CALLREGS &corel = Answer(c, qCorelCDX), &sp = Answer(c, qFreeSpace);
  const byte cur = (byte)(AL(Answer(c, qCurDrive)) + 'A');
  P("\n[disk]\n");
  const CALLREGS &b = Answer(c, qBootDrive);
  const byte boot = (byte)b.dx;
  if (AL(b) == 0xFF || boot == 0 || boot > 26)
    P("boot = \"none\"\n"); // a DOS before 4.0, or no drive it can name
  else
    P("boot = \"%c\"\n", 'A' - 1 + boot);
  P("current = \"%c\"\n", cur);
  Num("fixed_disks", c.fixed_disks);
  const CALLREGS &m = Answer(c, qMedia);
  const bool carry = Carry(m);
  P("media_call = \"%s\"\n", carry && m.ax == 0x6900             ? "carry"
                             : !carry && AllZero(c.mediarec, 25) ? "none"
                                                                 : "yes");
  const bool ext = AL(check) == 0xFF;
  const byte first = (byte)('A' + drives.cx), count = ext ? (byte)drives.bx : 0;
  P("\n[[disk.drive]]\nletter = \"%c\"\n", cur);
  P("kind = \"%s\"\n", cur >= first && cur < first + count ? "cdrom"
                       : cur < 'C'                         ? "floppy"
                                                           : "fixed");
  Num("bytes_per_sector", sp.cx);
  Num("sectors_per_cluster", sp.ax);
  Num("clusters", sp.dx);
  Num("free_clusters", sp.bx);
  if (carry && m.ax != 0x6900) {
    Word("media_error", m.ax);
  } else if (!carry) {
    Key("label");
    Text(c.mediarec + 6, 11);
    P("\n");
    Key("file_system");
    Text(c.mediarec + 17, 8);
    P("\nserial = 0x%02X%02X%02X%02X\n", c.mediarec[5], c.mediarec[4],
      c.mediarec[3], c.mediarec[2]);
  }
  Key("directory");
  Zstr(c.directory, 64);
  P("\n");
  for (byte i = 0; i < count && first + i <= 'Z'; ++i)
    if (first + i != cur)
      P("\n[[disk.drive]]\nletter = \"%c\"\nkind = \"cdrom\"\n", first + i);

  if (ext || corel.bx == 0xABCD) {
    const CALLREGS &v = Answer(c, qCDVersion);
    P("\n[cdrom]\nextension = \"%s\"\n",
      corel.bx == 0xABCD ? "corelcdx" : "mscdex");
    Version("version", (byte)(v.bx >> 8), (byte)v.bx);
  } else if (AL(check)) {
    CALLREGS in;
    AskedWith(c, qCDCheck, in);
    Scripted(0x2F, 1, in, check, "CD-ROM extension check");
  }
}

// The captured CMOS bytes, for the hard disk type rule.
const byte *recorded;
byte Recorded(byte index) { return recorded[index]; }

void Cmos(const CAPTURE &c) {
  if (!c.cmos_read) {
    P("\n[cmos]\npresent = false\n");
    return;
  }
  const byte *r = c.cmos;
  bool floating = true; // every register reads FFh: no CMOS behind the ports
  for (byte a = 0; a < 64; ++a)
    floating = floating && (a == 0x0C || r[a] == 0xFF);
  if (floating) {
    P("\n[cmos]\npresent = false\n");
    return;
  }
  const CALLREGS &s = Answer(c, qSysConf);
  const bool ps2 = !Carry(s) && !AH(s) && c.systable[2] == 0xF8;
  const bool h24 = (r[0x0B] & 0x02) != 0;
  const sim::CmosLayout &l = ps2 ? sim::kCmosPs2 : sim::kCmosAt;
  P("\n[cmos]\nlayout = \"%s\"\n", ps2 ? "ps2" : "at");
  Num("hour_mode", h24 ? 24 : 12);
  Flag("battery", (r[0x0D] & 0x80) != 0);
  Byte("diagnostics", r[0x0E]);
  Byte("floppy", r[0x10]);
  Byte("equipment", r[0x14]);
  Num("base_kb", (word)(r[0x15] | r[0x16] << 8));
  Num("extended_kb", (word)(r[0x17] | r[0x18] << 8));
  const byte lo = l.sum_low, hi = l.sum_high, copy = sim::kCmosExtendedCopy;
  Word("checksum", (word)(r[lo] | r[hi] << 8));
  // Every other byte the keys above do not give, as the machine has it.
  bool any = false;
  for (byte a = 0x0A; a < 0x40; ++a) {
    byte model = 0;
    if (a == 0x0C || a == 0x0D || a == 0x0E || a == 0x10 || a == lo ||
        a == hi || (a >= 0x14 && a <= 0x18) || a == l.century)
      continue;
    if (a == 0x0A)
      model = sim::kCmosRegA;
    else if (a == 0x0B)
      model = h24 ? sim::kCmosRegB24 : sim::kCmosRegB12;
    else if (a == copy || a == copy + 1)
      model = r[a - copy + 0x17];
    const byte v = a == 0x0A ? (byte)(r[a] & 0x7F) : r[a];
    if (v == model)
      continue;
    if (!any)
      P("\n[cmos.set]\n");
    any = true;
    P("0x%02X = 0x%02X\n", a, v);
  }

  P("\n[disk_table]\nstandard = false\n");
  recorded = r;
  byte types[2];
  for (byte d = 0; d < 2; ++d) {
    const byte *e = c.disktypes[d];
    const byte type = types[d] = HardDiskType(d, ps2, Recorded);
    if (AllZero(e, 16) || (d == 1 && type == types[0]))
      continue;
    P("\n[[disk_table.type]]\nn = %u\n", type);
    Num("cylinders", (word)(e[0] | e[1] << 8));
    Num("heads", e[2]);
    Word("precomp", (word)(e[5] | e[6] << 8));
    Num("landing", (word)(e[0x0C] | e[0x0D] << 8));
    Num("sectors", e[0x0E]);
  }
}

void Network(const CAPTURE &c) {
  const CALLREGS &x = Answer(c, qIPX);
  if (AL(x) != 0xFF)
    return;
  P("\n[ipx]\n");
  if (x.bx != 0) {
    Addr("at", x.es, x.bx);
    P("installed = true\n");
    Version("version", c.ipxver[0], c.ipxver[1]);
  } else {
    // An older driver keeps no version bytes: the default offset.
    Addr("at", x.es, sim::kIpxOffset);
    P("installed = true\n");
    if (!AllZero(c.ipxver, 2))
      Memory(x.es, 0, c.ipxver, 2, "IPX version bytes");
  }
}

void Vectors(const CAPTURE &c) {
  P("\n# Interrupt vectors the IRQ page shows and names the owners by.\n");
  for (byte i = 0; i < kVectors; ++i)
    P("[[vector]]\nn = 0x%02X\nat = \"%04X:%04X\"\n", kVectorNumbers[i],
      c.vectors[i].seg, c.vectors[i].off);
}

void Rom(const CAPTURE &c) {
  for (byte i = 0; i < kRomMarks; ++i)
    if (!AllZero(c.marks[i], RomMarks[i].len))
      Memory(0xF000, RomMarks[i].off, c.marks[i], RomMarks[i].len,
             "system ROM");
  const byte *t = c.timeouts;
  bool printers = true, serial = true;
  for (byte i = 0; i < 3; ++i)
    printers = printers && t[i] == sim::kPrinterTimeout;
  for (byte i = 4; i < 8; ++i)
    serial = serial && t[i] == sim::kSerialTimeout;
  if (!printers)
    Memory(0x40, 0x78, t, 3, "printer time-outs");
  if (!serial)
    Memory(0x40, 0x7C, t + 4, 4, "serial time-outs");
  VideoMemory(c);
}

// What each check of the long tail looks for, by question.
const char *const kNotes[] = {"DESQview",
                              "DESQview version",
                              "pcANYWHERE III",
                              "pcANYWHERE IV",
                              "DOSKey",
                              "SmartDrive",
                              "DISPLAY.SYS",
                              "DISPLAY.SYS pages",
                              "KEYB",
                              "KEYB mapping",
                              "GRAFTABL",
                              "APPEND",
                              "APPEND version",
                              "DoubleDOS",
                              "DOS/4G",
                              "PC-CACHE",
                              "PRINT",
                              "ASSIGN",
                              "DRIVER.SYS",
                              "SHARE",
                              "NLSFUNC",
                              "AVATAR.SYS",
                              "EGA.SYS",
                              "EGA.SYS version",
                              "POWER.EXE",
                              "APM",
                              "10Net",
                              "Connection Manager",
                              "DOS-Net",
                              "EasyNet",
                              "network interrupt"};
static_assert(COUNT(kNotes) == qTailEnd, "a note for every check");

// The registers question q matches on in a scripted answer: bit n for
// register n of CALLREGS order, bit 9 for AH alone.
word Matched(byte q) {
  const QUESTION &k = Questions[q];
  word set = k.more & QAhOnly ? 0x200 : 0x001;
  if (k.more & QRegsMask)
    set = (word)(set | QuestionRegs[(k.more & QRegsMask) - 1].load);
  if (k.more & QEsZero)
    set = (word)(set | 0x100);
  return set;
}

// A check of the long tail as it was asked: its row, the registers that
// went in and what came back.
struct CHECK {
  byte q;
  CALLREGS in;
  const CALLREGS &out;
};

// Whether anybody answered check k: nobody answering leaves the registers
// as they were, except for the invalid dates of the DESQview check, which
// DOS refuses itself.
bool Answered(const CHECK &k) {
  CALLREGS unanswered = k.in;
  if (Questions[k.q].vec == 0x21 && AH(k.in) == 0x2B)
    unanswered.ax = (word)(unanswered.ax | 0x00FF);
  return !Same(unanswered, k.out);
}

// Register numbers of CALLREGS order, and their bits in a mask.
enum { rAX, rBX, rCX, rDX, rSI, rDI, rBP, rNone = 0xFF };
enum { kAX = 1, kBX = 2, kCX = 4, kDX = 8, kSI = 16, kBP = 64 };

// A check of the long tail that a device model of the simulated PC
// answers, and how: question q; the registers the model changes
// (changes; the others come back as they went in), mark among them always
// to mark_value; the carry clear. Its keys go into table 0 ([resident]) or
// 1 ([power]): key from register reg, as form 0 a version "M.NN" of its
// high and low byte (the minor number up to 99), 1 the same in packed BCD,
// 2 the word; more, if any, from more_reg as a word. Table 3 is what a
// model answers without its keys, the carry set: nothing to write.
struct MODEL {
  byte q, table, form, mark, reg, more_reg;
  word changes, mark_value;
  const char *key, *more;
};

const MODEL kModels[] = {
    {qSmartDrive, 0, 0, rAX, rBP, rNone, kAX | kBP, 0xBABE, "smartdrv", 0},
    {qPcAnywhere3, 0, 2, rNone, rAX, rNone, kAX, 0, "pcanywhere3", 0},
    {qPcCache, 0, 0, rSI, rDX, rCX, kCX | kDX | kSI, 0x6378, "pccache",
     "pccache_segment"},
    {qPowerExe, 1, 0, rBX, rAX, rNone, kAX | kBX, 0x504D, "power_exe", 0},
    {qAPM, 1, 1, rBX, rAX, rCX, kAX | kBX | kCX, 0x504D, "apm", "apm_flags"},
    {qAPM, 3, 2, rAX, rAX, rNone, kAX, sim::kApmMissing << 8, 0, 0},
};

// The model that gives check k's answer, or 0.
const MODEL *Modelled(const CHECK &k) {
  for (const MODEL &m : kModels) {
    const word v = *Reg(k.out, m.reg);
    bool same = k.q == m.q && Carry(k.out) == (m.table == 3) &&
                (m.mark == rNone || *Reg(k.out, m.mark) == m.mark_value) &&
                (m.form != 0 || (byte)v < 100) &&
                (m.form != 1 || (IsBCD((byte)(v >> 8)) && IsBCD((byte)v)));
    for (byte i = 0; i < 9; ++i)
      same = same && (m.changes & 1 << i || *Reg(k.in, i) == *Reg(k.out, i));
    if (same)
      return &m;
  }
  return 0;
}

// [resident] and [power] for the checks their models answer, then the
// scripted answers for the rest.
void Tail(const CAPTURE &c) {
  for (byte t = 0; t < 3; ++t) {
    bool open = false;
    for (byte q = 0; q < qTailEnd; ++q) {
      CHECK k = {q, {}, Answer(c, (QUESTIONROW)q)};
      AskedWith(c, q, k.in);
      if (!Answered(k))
        continue;
      const MODEL *m = Modelled(k);
      if (t == 2 && !m)
        Scripted(Questions[q].vec, Matched(q), k.in, k.out, kNotes[q]);
      if (!m || m->table != t)
        continue;
      if (!open)
        P(t ? "\n[power]\n" : "\n[resident]\n");
      open = true;
      const word v = *Reg(k.out, m->reg);
      if (m->form == 2)
        Word(m->key, v);
      else if (m->form == 1)
        BcdVersion(m->key, v);
      else
        Version(m->key, (byte)(v >> 8), (byte)v);
      if (m->more)
        Word(m->more, *Reg(k.out, m->more_reg));
    }
  }
}

} // namespace

void WriteStage(const CAPTURE &c, byte stage, CaptureSink sink, void *ctx) {
  out.sink = sink;
  out.ctx = ctx;
  out.n = 0;
  switch (stage) {
  case 0:
    Header(c);
    Bios(c);
    Video(c);
    Sysconf(c);
    VideoRom(c);
    Vectors(c);
    Rom(c);
    break;
  case 1: // before the mouse, whose data the profile places clear of the
          // program's segment: the loader knows it only from [dos] psp
    Dos(c);
    break;
  case 2:
    Mouse(c);
    Egari(c);
    break;
  case 3:
    Tail(c);
    break;
  case 4:
    MemoryManagers(c);
    break;
  case 5:
    Ports(c);
    break;
  case 6:
    Disk(c);
    break;
  case 7:
    Cmos(c);
    break;
  case 8:
    Network(c);
    P("\n# End of the capture.\n");
    break;
  }
  Flush();
}

void WriteProfile(const CAPTURE &c, CaptureSink sink, void *ctx) {
  for (byte s = 0; s < kStages; ++s)
    WriteStage(c, s, sink, ctx);
}
