// The Disk page: what DOS, the BIOS data area and the CD-ROM extension
// tell about the drives, for the current drive.
#include "pages/disk/disk.h"

#include "console/access.h"
#include "console/bytes.h"
#include "console/screen.h"
#include "console/shared.h"
#include "pages/common/layout.h"
#include "pages/common/panel.h"
#include "pages/common/questions.h"

namespace {

// Column of the values; the labels start at 16.
const byte ValueCol = 47;

// DOS drive number (1 = A:) -> letter; index 0 is "?".
const char DriveLet[] = "?ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The letter of drive number n (1 = A:); "?" for a number outside the
// table, which a service may hand back.
char Letter(word n) { return n < sizeof DriveLet - 1 ? DriveLet[n] : '?'; }

// The fourteen labels of rows 3 to 16, each ended by a zero byte.
const char Labels[] = " Number of fixed disk drives.: \n\0"
                      " Bootdrive...................: \n\0"
                      " Current drive...............: \n\0"
                      " Bytes per sectors...........: \n\0"
                      " Sectors per clusters........: \n\0"
                      " Total number of clusters....: \n\0"
                      " Number of free clusters.....: \n\0"
                      " Total disk space............: \n\0"
                      " Used disk space.............: \n\0"
                      " Free disk space.............: \n\0"
                      " CD-ROM extension............: \n\0"
                      " Disk label..................: \n\0"
                      " File system.................: \n\0"
                      " Current directory...........: \n";

// File-system field of the media information -> the page's text.
struct FILESYSTEM {
  char Name[8];
  const char *Text;
};
const FILESYSTEM FileSystems[] = {
    {{'F', 'A', 'T', '1', '2', ' ', ' ', ' '}, "12-bit FAT \n"},
    {{'F', 'A', 'T', '1', '6', ' ', ' ', ' '}, "16-bit FAT \n"},
    {{'C', 'D', 'R', 'O', 'M', ' ', ' ', ' '},
     "High Sierra CD-ROM filesystem \n"},
    {{'C', 'D', '0', '0', '1', ' ', ' ', ' '}, "ISO 9660 CD-ROM filesystem \n"},
    {{'C', 'D', 'A', 'U', 'D', 'I', 'O', ' '}, "Audio CD \n"},
};

// The current directory with its drive ("C:\" and up to 64 characters)
// is shown whole: 32 characters a row from the value column up to column
// 78, going on at the value column of the rows below (17 and 18).
const byte DirRowChars = 32;

// Cursor to the value column of row y.
void At(byte y) { SetXYPosT(ValueCol, y); }

// A number or a drive letter (1 = A:) at the value column of row y.
void PutNum(byte y, word v) {
  At(y);
  cprintf("%u \n", v);
}
void PutDrive(byte y, word n) {
  At(y);
  cprintf("%c \n", Letter(n));
}

// One character of a text the machine handed back; control codes, which
// the console would act on, show as blanks so the text keeps its field.
void PutText(char c) { cprintf("%c", (byte)c < ' ' ? ' ' : c); }

// Bytes per sector x clusters x sectors per cluster. A product beyond 32
// bits (a drive of more than 4 GB) shows as "over"; up to it the figure is
// printed unsigned, so drives of 2 to 4 GB show true figures.
void PutBytes(byte y, word BPerSec, word clusters, word SPerClus,
              dword *result) {
  At(y);
  const dword sectors = (dword)clusters * SPerClus;
  if (BPerSec != 0 && sectors > 0xFFFFFFFFUL / BPerSec) {
    *result = 0xFFFFFFFFUL;
    cprintf("over 4294967295 B \n");
    return;
  }
  *result = sectors * BPerSec;
  cprintf("%lu B \n", *result);
}

} // namespace

void KorvaneDisk::GetDiskInfo() {
  KorvaneGUI::PutCaptionAndMsg(mDisk);
  textbackground(9);
  textcolor(7);
  const char *label = Labels;
  for (byte line = 3; line <= 16; ++line) {
    SetXYPosT(16, line);
    cprintf("%s", label);
    label += StrLen(label) + 1;
  }
  textcolor(13);
  GetDiskSpace(0);
  GetCurDir(0);
}

void KorvaneDisk::GetDiskSpace(byte drive) {
  CALLREGS c;
  Ask(qBootDrive, c);
  const byte bootdrive = (byte)c.dx;
  Ask(qCDCheck, c);
  const byte MSCDEXState = (byte)c.ax;
  Ask(qCDVersion, c);
  version = c.bx;
  Ask(qCorelCDX, c);
  const word CorelCDXState = c.bx;
  Ask(qCDDrives, c);
  // BX is the number of CD-ROM drives; CX, the first one, means nothing
  // when there is none (DOSBox's extension answers with no drive).
  const char letter = c.bx ? Letter((word)(c.cx + 1)) : '?';
  const byte fixdisk = peekb(0x40, 0x75);

  PutNum(3, fixdisk);
  PutDrive(4, bootdrive);
  Ask(qCurDrive, c);
  PutDrive(5, (word)((byte)c.ax + 1));

  DISK_INFO d;
  REGS r;
  SREGS s;
  Load(qFreeSpace, r, s);
  r.h.dl = drive;
  int86(Vector(qFreeSpace), &r, &r);
  d.SPerClus = r.x.ax;
  d.NofFreeClus = r.x.bx;
  d.BPerSec = r.x.cx;
  d.NofTotalClus = r.x.dx;

  // Filled with FFh: a DOS before 4.0 has no such function and answers
  // AL = 00h with the carry clear, leaving the record as it was. A record
  // still all FFh bytes is that answer, shown as the DOS error "invalid
  // function" (0001h); a real record holds at least a label or a file
  // system name.
  DISKINFO info;
  byte *const rec = (byte *)&info;
  for (byte i = 0; i < sizeof info; ++i)
    rec[i] = 0xFF;
  Load(qMedia, r, s);
  r.h.bl = drive;
  r.x.dx = bufoff(&info, sizeof info);
  int86x(Vector(qMedia), &r, &r, &s);
  word ErrCode = r.x.ax;
  bool failed = r.x.cflag != 0;
  if (!failed) {
    failed = true;
    ErrCode = 0x0001;
    for (byte i = 0; i < sizeof info; ++i)
      if (rec[i] != 0xFF)
        failed = false;
  }

  PutNum(6, d.BPerSec);
  PutNum(7, d.SPerClus);
  PutNum(8, d.NofTotalClus);
  PutNum(9, d.NofFreeClus);
  PutBytes(10, d.BPerSec, d.NofTotalClus, d.SPerClus, &d.TotalDskSpc);
  PutBytes(11, d.BPerSec, (word)(d.NofTotalClus - d.NofFreeClus), d.SPerClus,
           &d.UsedDskSpc);
  PutBytes(12, d.BPerSec, d.NofFreeClus, d.SPerClus, &d.AvailDskSpc);

  At(13);
  if (CorelCDXState == 0xABCD)
    cprintf("CORELCDX installed \n");
  else if (MSCDEXState == 0x00)
    cprintf("Not installed [OK to install] \n");
  else if (MSCDEXState == 0x01)
    // Ends in column 79: a blank after it would cover the panel's border.
    cprintf("Not installed [Not OK to install]\n");
  else if (MSCDEXState == 0xFF) {
    major = (byte)(version >> 8);
    minor = (byte)version;
    cprintf("MSCDEX, version %u.%02u (%c)", major, minor, letter);
  } else
    cprintf("Unknown \n");

  At(14);
  if (failed) {
    // The colour stays red for the current directory too.
    textcolor(4);
    cprintf("Error occured [%04Xh]", ErrCode);
    return;
  }
  if (Same(info.VolLabel, "NO NAME    ", 11))
    cprintf("Volume has no label \n");
  else if (Same(info.VolLabel, "           ", 11))
    cprintf("Label not available \n");
  else
    for (byte i = 0; i < sizeof info.VolLabel; ++i)
      PutText(info.VolLabel[i]);

  At(15);
  for (byte i = 0; i < COUNT(FileSystems); ++i)
    if (Same(info.FileSystem, FileSystems[i].Name, 8)) {
      cprintf("%s", FileSystems[i].Text);
      break;
    }
}

void KorvaneDisk::GetCurDir(byte drive) {
  CALLREGS c;
  Ask(qCurDrive, c);
  const byte Drive = (byte)c.ax;

  DRV_PATH DrivePath = {};
  REGS r;
  SREGS s;
  Load(qCurDir, r, s);
  r.h.dl = drive;
  r.x.si = bufoff(&DrivePath, sizeof DrivePath);
  int86x(Vector(qCurDir), &r, &r, &s);

  char v[3 + sizeof DrivePath.CurrentDir];
  v[0] = Letter((word)(Drive + 1));
  v[1] = ':';
  v[2] = '\\';
  byte n = 3;
  for (byte i = 0; i < sizeof DrivePath.CurrentDir && DrivePath.CurrentDir[i];
       ++i)
    v[n++] = DrivePath.CurrentDir[i];
  At(16);
  row = 17;
  PutWrapped(v, n, ValueCol, DirRowChars);
  cprintf(" \n");
}
