// The machine capture: asks the machine every question the pages ask
// (AskMachine) and writes the answers as a machine profile for the
// simulated PC (WriteProfile). KCAPTURE.COM runs both on DOS; the tests run
// them on the simulated PC and on hand-made answers.
#ifndef KORVANE_CAPTURE_CAPTURE_H
#define KORVANE_CAPTURE_CAPTURE_H

#include "console/access.h"
#include "pages/common/questions.h"
#include "pages/common/rom_marks.h"

struct CAPUART {
  word base;
  byte lcr, scratch, lsr, msr;
  word divisor;
  byte type; // 0 none, 1 8250, 2 16450, 3 16550, 4 16550A
};

// The interrupt vectors the IRQ page reads: 00h-0Fh, and 20h, 21h and 24h
// by which it names the owners.
enum { kVectors = 19 };
extern const byte kVectorNumbers[kVectors];

struct CAPTURE {
  // Date and time of the capture (INT 21h AH=2Ah, 2Ch).
  word year;
  byte month, day, hour, minute, second;

  // System ROM and the BIOS data area.
  char date[8];
  byte model, submodel;
  word equipment, memory_kb, com[4], lpt[3];
  byte timeouts[8]; // 0040h:0078h-007Fh
  byte kbflags, fixed_disks;
  byte vmode, vrows;
  word vcols, vpage, vheight;
  byte vga, ega; // INT 10h AX=1A00h answered; AH=12h BL=10h answered
  byte marks[kRomMarks][kLongestMark]; // the vendor marks at RomMarks
  word psp;

  // The table INT 15h AH=C0h points at.
  byte systable[35]; // as many bytes as the Hardware page reads

  // Video ROM C000h:0000h-0081h, the Genoa pointer's target.
  byte rom[0x82];
  byte genoa[11];

  // Mouse driver, EGA Register Interface.
  byte msys[10]; // the Mouse Systems block at BX:CX of 0070h
  word msys_version;
  byte inipath[128];
  byte egaver[2];

  // DOS.
  byte countryrec[34];

  // Memory managers.
  FARPTR int67;
  char emsname[8];
  byte dpmsrec[256]; // the 19-byte record, with room for a server that writes
                     // more

  // Serial ports, printers, the game port.
  CAPUART uart[4];
  byte printers, printer[3];
  byte game_first;   // first read of port 201h after the write
  word game_axis[4]; // reads each axis bit stayed 1 (0: never dropped)

  // Disk page.
  byte mediarec[25];
  char directory[64];

  // CMOS (0: not asked: a machine the CMOS page finds without one).
  byte cmos_read;
  byte cmos[64];
  byte disktypes[2][16]; // fixed disk table entries of the CMOS's types

  // Network: the IPX driver's version bytes.
  byte ipxver[2];

  // Interrupt vectors at kVectorNumbers.
  FARPTR vectors[kVectors];

  // What came back from each question, under its row (read and written
  // through Answer below): the block as the service left it. Three rows
  // keep theirs above instead: the serial and printer status, asked once
  // a port (uart, printer), and the equipment word.
  CALLREGS answers[kQuestions];
};

// Asks the machine and fills c. Changes no more machine state than the
// pages do.
void AskMachine(CAPTURE &c);

// The answer to question q in c.
inline CALLREGS &Answer(CAPTURE &c, QUESTIONROW q) { return c.answers[q]; }
inline CALLREGS &Answer(CAPTURE &c, FARROW q) { return c.answers[q]; }
inline const CALLREGS &Answer(const CAPTURE &c, QUESTIONROW q) {
  return c.answers[q];
}
inline const CALLREGS &Answer(const CAPTURE &c, FARROW q) {
  return c.answers[q];
}

// Receives the profile text, n bytes at a time.
typedef void (*CaptureSink)(const char *s, word n, void *ctx);

// Writes c as a machine profile.
void WriteProfile(const CAPTURE &c, CaptureSink sink, void *ctx);

// The same in stages, each stage's questions and then its sections (0:
// system ROM, BIOS data area, video, vectors; 1 DOS; 2 mouse; 3 the
// installation checks; 4 memory managers; 5 ports; 6 disk; 7 CMOS; 8
// network and the end line). Stage 0 clears c. A capture that stops in a
// stage (a machine that hangs at a question) has written a profile of the
// stages before it, which loads: what is missing is the simulated PC's
// defaults, and the "# End of the capture." line is missing too.
enum { kStages = 9, kDiskStage = 6 };
void AskStage(CAPTURE &c, byte stage);
void WriteStage(const CAPTURE &c, byte stage, CaptureSink sink, void *ctx);

// The whole capture program: every stage written to standard output in
// CR LF lines, the stages named on standard error as they start (unless
// standard output is the screen), a line on standard error when the
// profile could not be written whole. KCAPTURE /? prints how to use it
// instead. Returns the exit code (0; 1 for a profile not written whole; 2
// for a command line other than /?).
int RunCapture();

#endif
