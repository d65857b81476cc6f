// The machine section of the Hardware page: BIOS dates, the system
// configuration table (bus, SCSI, Phoenix version), vendor marks in the
// ROM and the machine name.
#include "pages/hardware/identify.h"

#include "console/access.h"
#include "console/bytes.h"
#include "console/screen.h"
#include "pages/common/layout.h"
#include "pages/common/questions.h"
#include "shell/gui.h"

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

// Reads n ROM bytes from seg:off on into buf, first address first.
void ReadROM(word seg, word off, byte *buf, byte n) {
  for (byte i = 0; i < n; ++i)
    buf[i] = peekb(seg, off + i);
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
  byte DELLString[4] = {0, 0, 0, 0};
  ReadROM(0xF000, 0xE076, DELLString, 4);
  if (!Same(DELLString, "DELL", 4))
    return;
  const byte ModelByte = peekb(0xF000, 0xE845);
  const byte n = COUNT(DellModels);
  const byte i = ModelByte - 0x02;
  const char *text = ModelByte >= 0x02 && i < n ? DellModels[i] : 0;
  cprintf("%s", text ? text : "Unknown Dell model");
}

void KorvaneMachine::ChkHP() {
  byte HPString[2] = {0, 0};
  ReadROM(0xF000, 0x00F8, HPString, 2);
  if (Same(HPString, "HP", 2))
    cprintf("Hewlett Packard");
}

void KorvaneMachine::ChkCompaq() {
  byte CompaqString[6] = {0, 0, 0, 0, 0, 0};
  ReadROM(0xF000, 0xFFEA, CompaqString, 6);
  if (Same(CompaqString, "COMPAQ", 6))
    cprintf("Compaq");
}

void KorvaneMachine::ChkTandy() {
  const byte Tandy1000B1 = peekb(0xF000, 0xC000);
  const byte Tandy1000B2 = peekb(0xFFFF, 0x000E);
  if (Tandy1000B1 == 0x21 && Tandy1000B2 == 0xFF)
    cprintf("Tandy");
}

void KorvaneMachine::ChkAST() {
  byte ASTString[22];
  for (byte &b : ASTString)
    b = 0;
  ReadROM(0xF000, 0xE710, ASTString, 22);
  if (Same(ASTString, "COPYRIGHT AST RESEARCH", 22))
    cprintf("AST");
}

void KorvaneMachine::ChkToshiba() {
  // A window on F000h:E000h-E01Fh; only E010h-E018h are read.
  byte ToshibaInfo[32];
  for (byte &b : ToshibaInfo)
    b = 0;
  ReadROM(0xF000, 0xE010, ToshibaInfo + 0x10, 9);
  if (Same(ToshibaInfo + 0x10, "TOSHIBA ", 8))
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
