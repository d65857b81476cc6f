// The questions the pages put to the BIOS, DOS and drivers, each stated
// once: the service and the registers it is asked with. The pages ask a
// row by name; the machine capture walks the same rows, so that what it
// records is what the pages ask. What a page reads back is said beside
// its row in questions.cpp.
#ifndef KORVANE_PAGES_COMMON_QUESTIONS_H
#define KORVANE_PAGES_COMMON_QUESTIONS_H

#include "console/access.h"

// One row: interrupt vec (0 for a far call into a driver's entry, the rows
// of FARROW), AX, and in `more` the index + 1 of the row's other registers
// in QuestionRegs (0: none), with the flags below.
struct QUESTION {
  byte vec, more;
  word ax;
};

// The registers beyond AX a question loads: which of them (the bits below,
// BX to SI) and their values. A register a row does not name is 0 in it
// (checked where the rows are), which is what ClearRegs leaves.
struct QUESTIONREGS {
  byte load;
  word bx, cx, dx, si;
};

enum {
  QRegsMask = 0x1F,
  QEsZero = 0x20, // ES goes in as 0000h: an answer is a segment other than 0
  QAhOnly = 0x40, // the service looks at AH alone
  // Asked directly after the row before it, on the registers of its
  // answer (AskOn): a service that leaves a register alone gives back the
  // previous answer's, and the page reads it so.
  QAfter = 0x80,
};

// Register bits of QUESTIONREGS::load, in register-block order.
enum { QBX = 2, QCX = 4, QDX = 8, QSI = 16 };

// The interrupt questions, asked with Ask, AskOn and Issue (or Vector).
enum QUESTIONROW {
  // Installation checks of the Software and Network pages (the long tail),
  // in the order the capture records them. A few have a device model in
  // the simulated PC (SmartDrive, pcANYWHERE III, PC-CACHE, POWER.EXE,
  // APM); the capture writes the others as scripted answers.
  qDESQview,
  qDESQviewVersion,
  qPcAnywhere3,
  qPcAnywhere4,
  qDOSKey,
  qSmartDrive,
  qDisplaySys,
  qDisplayPages,
  qKeyb,
  qKeybMapping,
  qGraftabl,
  qAppend,
  qAppendVersion,
  qDoubleDOS,
  qDOS4G,
  qPcCache,
  qPrint,
  qAssign,
  qDriverSys,
  qShare,
  qNlsFunc,
  qAvatar,
  qEgaSys,
  qEgaSysVersion,
  qPowerExe,
  qAPM,
  q10Net,
  qConMan,
  qDosNet,
  qEasyNet,
  qNetInt,
  qTailEnd,

  // The mouse driver, in the order the Hardware page asks.
  qMsSys = qTailEnd,
  qMsLog,
  qMsBal,
  qMsHand,
  qMsReset,
  qMsVer,
  qMsType,
  qMsIni,
  qMsLang,
  qMsSpeed,
  qMsBall,
  qMouseEnd,
  qEgaRI = qMouseEnd,

  // DOS and Windows.
  qMsDos7,
  qDosVersion,
  qTrueVersion,
  qBreakFlag,
  qVerifyFlag,
  qWindows,
  qCountry,

  // Memory managers (the XMS driver's own services are FARROW's).
  qA20,
  qHMA,
  qXMS,
  qXMSEntry,
  qEMSStatus,
  qEMSFrame,
  qEMSPages,
  qEMSVersion,
  qVCPI,
  qVCPIFree,
  qDPMIMode,
  qDPMI,
  qDPMS,

  // The Disk page.
  qBootDrive,
  qCDCheck,
  qCDVersion,
  qCorelCDX,
  qCDDrives,
  qCurDrive,
  qFreeSpace,
  qMedia,
  qCurDir,

  // BIOS services of the Hardware, CMOS, Video and Ports pages, and IPX.
  qSysConf,
  qVesaPM,
  qEquipment,
  qSerialStatus,
  qPrinterStatus,
  qIPX,
  kIntQuestions
};

// The far calls into a driver's entry, after the interrupt questions in
// the table: a type of their own, which AskAt alone takes, so that a
// far-call row can never be issued as interrupt 0 (its vec).
enum FARROW {
  // The XMS driver at the entry qXMSEntry gives.
  qXMSVersion = kIntQuestions,
  qXMSA20,
  qXMSFree,
  kQuestions
};

extern const QUESTION Questions[kQuestions];
extern const QUESTIONREGS QuestionRegs[];

// The interrupt of question q, for the int86 and int86x forms.
inline byte Vector(QUESTIONROW q) { return Questions[q].vec; }

// A cleared block (ClearRegs) with the registers of row q (either kind).
void Load(byte q, CALLREGS &c);
// Loads the registers of row q into c, keeping the others as they stand;
// AskOn issues it then (a question asked directly after another).
void LoadOn(byte q, CALLREGS &c);
void AskOn(QUESTIONROW q, CALLREGS &c);
// The same in the two-set form of int86x (cflag and flags clear).
void Load(byte q, REGS &r, SREGS &s);
// Issues question q with c as it stands.
void Issue(QUESTIONROW q, CALLREGS &c);
// Load, then Issue.
void Ask(QUESTIONROW q, CALLREGS &c);
// Far call q (a cleared block with its registers) at entry.
void AskAt(FARROW q, FARPTR entry, CALLREGS &c);

#endif
