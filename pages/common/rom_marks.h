// The vendor marks in the system ROM (segment F000h) by which the Hardware
// page names a machine's maker: where each lies and how many bytes it
// takes. The machine capture records the same bytes.
#ifndef KORVANE_PAGES_COMMON_ROM_MARKS_H
#define KORVANE_PAGES_COMMON_ROM_MARKS_H

#include "console/access.h"

struct ROMMARK {
  word off;
  byte len;
};

enum ROMMARKROW {
  mDell,      // "DELL"
  mDellModel, // the Dell model byte
  mHP,        // "HP"
  mCompaq,    // "COMPAQ"
  mTandy,     // 21h (with FFh at FFFFh:000Eh)
  mAST,       // "COPYRIGHT AST RESEARCH"
  mToshiba,   // "TOSHIBA " and a byte after it
  kRomMarks
};
enum { kLongestMark = 22 };

extern const ROMMARK RomMarks[kRomMarks];

// Reads mark m (RomMarks[m].len bytes) into buf.
inline void ReadMark(byte m, void *buf) {
  peekbuf(0xF000, RomMarks[m].off, buf, RomMarks[m].len);
}

#endif
