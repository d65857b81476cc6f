// The machine section of the Hardware page: BIOS dates, the system
// configuration table (bus, SCSI, Phoenix version), vendor marks in the
// ROM and the machine name.
#include "pages/hardware/identify.h"

#include "console/access.h"
#include "console/bytes.h"
#include "console/screen.h"
#include "pages/common/layout.h"
#include "pages/common/panel.h"
#include "pages/common/questions.h"
#include "pages/common/rom_marks.h"

static_assert(sizeof(CONFIGINFO) == 35, "the table as the BIOS lays it out");

namespace {

// The two date texts; each drawing of the page fills them anew.
char ROMDateText[9];
char BIOSDateText[9];

void ReadDate(word seg, word off, char *text) {
  for (byte i = 0; i < 8; ++i)
    text[i] = Shown((char)peekb(seg, off + i));
  text[8] = '\0';
}

// Starts a line of the machine section: label in light grey at column 16
// of row `row`, then light magenta for the value.
void Label(const char *label) { PutLabel(16, label); }

// Whether ROM mark m begins with the n bytes of text.
bool Marked(byte m, const char *text, byte n) {
  byte mark[kLongestMark];
  ReadMark(m, mark);
  return Same(mark, text, n);
}

// Dell models by the byte at F000h:E845h, from 02h on.
const char *const DellModels[] = {
    "Dell 200",   "Dell 300",   0,          "Dell 220",
    "Dell 310",   "Dell 325",   0,          "Dell 310A",
    "Dell 316",   "Dell 220E",  "Dell 210", "Dell 316SX",
    "Dell 316LT", "Dell 320LX", 0,          "Dell 425E"};

} // namespace

const char *KorvaneMachine::GetROMDate() {
  ReadDate(0xFFFF, 0x0005, ROMDateText);
  return ROMDateText;
}

const char *KorvaneMachine::GetBIOSDate() {
  ReadDate(0xF000, 0xFFF5, BIOSDateText);
  return BIOSDateText;
}

void KorvaneMachine::ChkDELL() {
  if (!Marked(mDell, "DELL", 4))
    return;
  byte ModelByte;
  ReadMark(mDellModel, &ModelByte);
  const byte n = COUNT(DellModels);
  const byte i = ModelByte - 0x02;
  const char *text = ModelByte >= 0x02 && i < n ? DellModels[i] : 0;
  cprintf("%s", text ? text : "Unknown Dell model");
}

void KorvaneMachine::ChkHP() {
  if (Marked(mHP, "HP", 2))
    cprintf("Hewlett Packard");
}

void KorvaneMachine::ChkCompaq() {
  if (Marked(mCompaq, "COMPAQ", 6))
    cprintf("Compaq");
}

void KorvaneMachine::ChkTandy() {
  byte Tandy1000B1;
  ReadMark(mTandy, &Tandy1000B1);
  const byte Tandy1000B2 = peekb(0xFFFF, 0x000E);
  if (Tandy1000B1 == 0x21 && Tandy1000B2 == 0xFF)
    cprintf("Tandy");
}

void KorvaneMachine::ChkAST() {
  if (Marked(mAST, "COPYRIGHT AST RESEARCH", 22))
    cprintf("AST");
}

void KorvaneMachine::ChkToshiba() {
  // Nine bytes are read, the first eight compared.
  if (Marked(mToshiba, "TOSHIBA ", 8))
    cprintf("Toshiba");
}

void KorvaneMachine::GetMachineInfo() {
  const char *BIOSDate = GetBIOSDate();
  const char *ROMDate = GetROMDate();

  Label(" ROM............: Date: ");
  cprintf("%s", ROMDate);
  Label(" BIOS...........: Date: ");
  cprintf("%s", BIOSDate);

  Load(qSysConf, inregs, segregs);
  int86x(Vector(qSysConf), &inregs, &outregs, &segregs);
  const bool failed = outregs.x.cflag != 0 || outregs.h.ah != 0;

  // ES:BX is no table when the service failed: the bus, SCSI and Phoenix
  // parts then read an empty one (ISA, no SCSI, no Phoenix version).
  CONFIGINFO ConfigInfo;
  byte *raw = (byte *)&ConfigInfo;
  for (byte i = 0; i < sizeof ConfigInfo; ++i)
    raw[i] = 0;
  if (!failed)
    peekbuf(segregs.es, outregs.x.bx, &ConfigInfo, sizeof ConfigInfo);

  if (Same(ConfigInfo.PhoenixString, "PTL", 3))
    cprintf(", Phoenix BIOS V%u.%02u", ConfigInfo.PhoenixVersion >> 8,
            ConfigInfo.PhoenixVersion & 0xFF);

  Label(" Bus............: ");
  if (ConfigInfo.FeatByte1 & 0x01)
    cprintf("MCA and ISA");
  else if (ConfigInfo.FeatByte1 & 0x02)
    cprintf("MCA");
  else
    cprintf("ISA");

  Label(" SCSI support...: ");
  cprintf((ConfigInfo.FeatByte3 & 0x08) ? "Yes" : "No");

  Label(" Machine........: ");
  ChkDELL();
  ChkHP();
  ChkCompaq();
  ChkTandy();
  ChkAST();
  ChkToshiba();

  if (failed) {
    cprintf("Error: Function not supported \n");
    return;
  }
  ShowModel(ConfigInfo.Model, ConfigInfo.SubModel, ConfigInfo.BIOSRev, ROMDate);
}
