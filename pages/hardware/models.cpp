// The machine model table: the model byte, submodel byte and BIOS
// revision of the configuration table and the ROM date give the machine's
// name.
//
// The table is data: rows of four bytes grouped by model byte, walked by
// one first-match lookup. Names and dates are stored once each, in pools
// the rows index.
#include "console/bytes.h"
#include "console/screen.h"
#include "pages/hardware/identify.h"

namespace {

// clang-format off

// Every machine name, once. A leading \1 stands for "PS/2 Model ".
#define PS2 "\1"
#define MODEL_NAMES(X) \
  X(TANDY_1000SL, "Tandy 1000SL") \
  X(TANDY_1000TL, "Tandy 1000TL") \
  X(OLIVETTI_M15, "Olivetti M15") \
  X(PC_ORIGINAL, "PC (original)") \
  X(PC_SOME_BUGFIXES, "PC (some bugfixes)") \
  X(PC_HD_EGA, "PC (HD, 640KB, EGA support)") \
  X(OLIVETTI_M240, "Olivetti M240") \
  X(QUADRAM_QUAD386, "Quadram Quad386") \
  X(PC_XT, "PC XT") \
  X(PC_XT_AND_PORTABLE, "PC XT and portable") \
  X(PCJR, "PCjr") \
  X(PC_XT_089, "PC XT-089") \
  X(HP_200LX, "HP 200LX") \
  X(HP_100LX, "HP 100LX") \
  X(OLIVETTI_M200, "Olivetti M200") \
  X(PS2_30, PS2 "30") \
  X(PS2_25_25L, PS2 "25/25L") \
  X(IBM_RESTAURANT_TERMINAL, "IBM Restaurant Terminal") \
  X(OLIVETTI_M111, "Olivetti M111") \
  X(IBM_PCRADIO_9075, "IBM PCradio 9075") \
  X(PC_CONVERTIBLE, "PC Convertible") \
  X(TRIUMPH_ADLER_PC_XT, "Triumph Adler PC/XT") \
  X(PS2_55_5530_LAPTOP, PS2 "55-5530 Laptop") \
  X(PEACOCK_XT, "Peacock XT") \
  X(COMPAQ_XT_COMPAQ_PLUS, "Compaq XT/Compaq Plus") \
  X(SPERRY_PC, "Sperry PC") \
  X(COMPAQ_PC_COMPAQ_DESKPRO, "Compaq PC/Compaq Deskpro") \
  X(PC3270_AT, "PC3270/AT") \
  X(AT_MODEL_239, "AT model 239") \
  X(INDUSTRIAL_AT, "7531/2 industrial AT") \
  X(COMPAQ_DESKPRO, "Compaq DESKPRO, SystemPro, ProSignia") \
  X(AST, "AST") \
  X(TANDY_3000NL, "Tandy 3000NL") \
  X(COMPAQ_LTE_LITE, "Compaq LTE Lite") \
  X(PS2_50, PS2 "50") \
  X(PS2_50Z, PS2 "50Z") \
  X(PS2_60, PS2 "60") \
  X(IBM_7552_140_GEARBOX, "IBM 7552-140 'Gearbox'") \
  X(IBM_7552_540_GEARBOX, "IBM 7552-540 'Gearbox'") \
  X(PS2_25, PS2 "25") \
  X(PS1, "PS/1") \
  X(PS1_MODEL_2011, "PS/1 Model 2011") \
  X(COMPAQ_PROLINEA, "Compaq ProLinea") \
  X(EPSON, "Epson") \
  X(OLIVETTI_M280, "Olivetti M280") \
  X(OLIVETTI_M380, "Olivetti M380") \
  X(OLIVETTI_M290, "Olivetti M290") \
  X(OLIVETTI_M250, "Olivetti M250") \
  X(OLIVETTI_PCS286, "Olivetti PCS286") \
  X(OLIVETTI_M300, "Olivetti M300") \
  X(PHOENIX_386, "Phoenix 386") \
  X(OEM_MACHINE_QUOTED, "'OEM machine'") \
  X(OEM_MACHINE, "OEM machine") \
  X(ZENITH_386, "Zenith 386") \
  X(PS2_80, PS2 "80") \
  X(PS2_75, PS2 "75") \
  X(PS2_55_5571, PS2 "55-5571") \
  X(PS2_70, PS2 "70") \
  X(IBM_PC_7568, "IBM PC 7568") \
  X(IBM_PC_7561_2, "IBM PC 7561/2") \
  X(PS2_55_5551, PS2 "55-5551") \
  X(PS2_P70, PS2 "P70") \
  X(PS2_55SX, PS2 "55SX") \
  X(PS1_486SX, "PS/1 486SX") \
  X(PS1_486DX, "PS/1 486DX") \
  X(PS2_90_XP, PS2 "90 XP") \
  X(PS2_95_XP, PS2 "95 XP") \
  X(PS2_90_AK, PS2 "90-AK/95 XP") \
  X(PS2_90_AKD, PS2 "90-AKD/95XP486") \
  X(PS2_35_40_386SX, PS2 "35/35LS or 40 (20 MHz 386SX)") \
  X(PS2_35_SX_40_SX, PS2 "35 SX/40 SX") \
  X(PS2_70_486, PS2 "70 486") \
  X(PS2_70_DASH_486, PS2 "70-486") \
  X(PS2_65_121, PS2 "65-121/65 SX") \
  X(PS2_55LS, PS2 "55LS") \
  X(PS2_L40_SX, PS2 "L40 SX") \
  X(PS2_57_SLC, PS2 "57 SLC") \
  X(PS2_M57, PS2 "M57") \
  X(PS2_57_SX, PS2 "57 SX") \
  X(PS2_57, PS2 "57") \
  X(PS2_90_90XP486, PS2 "90 / 90XP486") \
  X(PS2_95, PS2 "95") \
  X(PS2_95_XP_OR_XP486, PS2 "95 XP or\tPS/2 Model 95 XP486") \
  X(PS1_MODEL_2121, "PS/1 Model 2121") \
  X(PS2_30_386, PS2 "30-386") \
  X(PS2_25_386, PS2 "25-386") \
  X(PS2_77, PS2 "77") \
  X(PS2_90_XP_PENTIUM, PS2 "90 XP (Pentium)") \
  X(PS2_95_XP_PENTIUM, PS2 "95 XP (Pentium)") \
  X(PS2_90_95_E_PENTIUM, PS2 "90/95 E (Pentium)") \
  X(PS2_85, PS2 "85") \
  X(VALUEPOINT_325T, "PS/ValuePoint 325T") \
  X(VALUEPOINT_425SX, "PS/ValuePoint 425SX") \
  X(VALUEPOINT_433DX, "PS/ValuePoint 433DX") \
  X(PS2_295, PS2 "295") \
  X(PS2_P70_8573, PS2 "P70 (8573)") \
  X(PS2_P70_8570_031, PS2 "P70 (8570-031)") \
  X(PS2_P75, PS2 "P75") \
  X(PS2_CL57_SX, PS2 "CL57 SX") \
  X(PS2_N51_SLC, PS2 "N51 SLC") \
  X(IBM_THINKPAD_700, "IBM ThinkPad 700") \
  X(OLIVETTI_P500, "Olivetti P500") \
  X(OLIVETTI_P800, "Olivetti P800") \
  X(PS2_80_A21, PS2 "80-A21 (25 Mhz 386)") \
  X(PS2_55_5502, PS2 "55-5502") \
  X(PS2_N33SX, PS2 "N33SX") \
  X(PS2_55_5530T, PS2 "55-5530T") \
  X(PS2_55_NOTE_N23SX, PS2 "55 Note N23SX") \
  X(PS2_N51_SX, PS2 "N51 SX") \
  X(REPLY_MODEL_32, "Reply Model 32") \
  X(MEMOREX_TELEX, "Memorex Telex") \
  X(IBM_PROCESSOR_COMPLEX, "IBM Processor Complex (with VPD)") \
  X(AT_MODELS_068_099, "AT models 068,099") \
  X(LINUX_DOSEMU, "Linux DOSEMU") \
  X(PS2_90_OR_PS2_95, PS2 "90 or PS/2 Model 95")

// The ROM dates the rows compare with (month, day, year).
#define ROM_DATES(X) \
  X(04, 24, 81) \
  X(10, 19, 81) \
  X(10, 27, 82) \
  X(08, 16, 82) \
  X(11, 08, 82) \
  X(06, 01, 83) \
  X(01, 10, 86) \
  X(05, 13, 94) \
  X(05, 09, 86) \
  X(08, 19, 93) \
  X(09, 02, 86) \
  X(12, 12, 86) \
  X(02, 05, 87) \
  X(06, 26, 87) \
  X(09, 13, 85) \
  X(06, 10, 85) \
  X(06, 10, 92) \
  X(02, 13, 87) \
  X(05, 09, 87) \
  X(04, 18, 88) \
  X(06, 28, 89) \
  X(12, 01, 89) \
  X(02, 16, 90) \
  X(02, 18, 93) \
  X(01, 15, 88) \
  X(03, 30, 87) \
  X(10, 07, 87) \
  X(01, 29, 88) \
  X(04, 11, 88) \
  X(03, 17, 89) \
  X(12, 15, 89) \
  X(01, 18, 89) \
  X(12, 16, 89) \
  X(11, 02, 88) \
  X(02, 20, 89) \
  X(10, 01, 90) \
  X(04, 04, 91) \
  X(09, 29, 89) \
  X(10, 02, 89) \
  X(02, 08, 90) \
  X(02, 27, 91) \
  X(07, 03, 91) \
  X(11, 21, 89) \
  X(01, 10, 84) \
  X(02, 25, 93)

// clang-format on

enum NameId : byte {
#define NAME_ID(id, text) N_##id,
  MODEL_NAMES(NAME_ID)
#undef NAME_ID
      N_COUNT
};
static_assert(N_COUNT <= 256, "a row holds the name number in a byte");

// The names one after the other, each ended by a zero byte.
const char NamePool[] =
#define NAME_TEXT(id, text) text "\0"
    MODEL_NAMES(NAME_TEXT)
#undef NAME_TEXT
    ;

enum DateId : byte {
  D_ANY, // a row that matches any date
#define DATE_ID(m, d, y) D##m##d##y,
  ROM_DATES(DATE_ID)
#undef DATE_ID
      D_COUNT
};

// Date n (1-based) as three packed-BCD bytes: month, day, year.
const byte DatePool[][3] = {
#define DATE_BCD(m, d, y) {0x##m, 0x##d, 0x##y},
    ROM_DATES(DATE_BCD)
#undef DATE_BCD
};

// A row: submodel, revision, key (date number and match flags) and name.
enum : byte {
  KEY_DATE = 0x3F,    // date number, D_ANY for any date
  KEY_SUB_ANY = 0x40, // any submodel
  KEY_REV_MIN = 0x80, // revision rev or above (0: any revision)
};
static_assert(D_COUNT - 1 <= KEY_DATE, "date numbers fit the key");

struct ModelRow {
  byte sub, rev, key, name;
};

// Row forms: exact submodel and revision; exact submodel and revision
// rev or above; exact submodel, any revision; any submodel and revision.
#define M(sub, rev, date, name)                                                \
  { sub, rev, date, N_##name }
#define MR(sub, rev, date, name)                                               \
  { sub, rev, KEY_REV_MIN | date, N_##name }
#define MA(sub, date, name)                                                    \
  { sub, 0, KEY_REV_MIN | date, N_##name }
#define AA(date, name)                                                         \
  { 0, 0, KEY_SUB_ANY | KEY_REV_MIN | date, N_##name }

// clang-format off
// Within a model the order of the rows decides where they overlap.
const ModelRow ModelRows[] = {
  // Model FFh
  MA(0x00, D_ANY, TANDY_1000SL),
  MA(0x01, D_ANY, TANDY_1000TL),
  MA(0x46, D_ANY, OLIVETTI_M15),
  AA(D042481, PC_ORIGINAL),
  AA(D101981, PC_SOME_BUGFIXES),
  AA(D102782, PC_HD_EGA),
  // Model FEh
  MA(0x43, D_ANY, OLIVETTI_M240),
  MA(0xA6, D_ANY, QUADRAM_QUAD386),
  AA(D081682, PC_XT),
  AA(D110882, PC_XT_AND_PORTABLE),
  // Model FDh
  AA(D060183, PCJR),
  // Model FBh
  M(0x00, 0x01, D011086, PC_XT_089),
  M(0x00, 0x01, D051394, HP_200LX),
  M(0x00, 0x02, D050986, PC_XT),
  M(0x00, 0x04, D081993, HP_100LX),
  MA(0x4C, D_ANY, OLIVETTI_M200),
  // Model FAh
  M(0x00, 0x00, D090286, PS2_30),
  M(0x00, 0x01, D121286, PS2_30),
  M(0x00, 0x02, D020587, PS2_30),
  M(0x01, 0x00, D062687, PS2_25_25L),
  M(0x30, 0x00, D_ANY, IBM_RESTAURANT_TERMINAL),
  MA(0x4E, D_ANY, OLIVETTI_M111),
  M(0xFE, 0x00, D_ANY, IBM_PCRADIO_9075),
  // Model F9h
  M(0x00, 0x00, D091385, PC_CONVERTIBLE),
  M(0xFF, 0x00, D_ANY, PC_CONVERTIBLE),
  // Model E4h
  AA(D_ANY, TRIUMPH_ADLER_PC_XT),
  // Model E1h
  M(0x00, 0x00, D_ANY, PS2_55_5530_LAPTOP),
  // Model D9h
  AA(D_ANY, PEACOCK_XT),
  // Model 9Ah
  AA(D_ANY, COMPAQ_XT_COMPAQ_PLUS),
  // Model 30h
  AA(D_ANY, SPERRY_PC),
  // Model 2Dh
  AA(D_ANY, COMPAQ_PC_COMPAQ_DESKPRO),
  // Model FCh
  M(0x00, 0x00, D_ANY, PC3270_AT),
  M(0x00, 0x01, D061085, AT_MODEL_239),
  MR(0x00, 0x02, D_ANY, INDUSTRIAL_AT),
  M(0x01, 0x00, D_ANY, COMPAQ_DESKPRO),
  M(0x01, 0x20, D061092, AST),
  M(0x01, 0x30, D_ANY, TANDY_3000NL),
  M(0x02, 0x00, D_ANY, COMPAQ_LTE_LITE),
  M(0x04, 0x02, D_ANY, PS2_50),
  M(0x04, 0x04, D_ANY, PS2_50Z),
  M(0x04, 0x00, D021387, PS2_50),
  M(0x04, 0x01, D050987, PS2_50),
  M(0x04, 0x03, D041888, PS2_50Z),
  M(0x05, 0x00, D021387, PS2_60),
  M(0x06, 0x00, D_ANY, IBM_7552_140_GEARBOX),
  M(0x06, 0x01, D_ANY, IBM_7552_540_GEARBOX),
  M(0x08, 0x00, D_ANY, PS2_25),
  M(0x09, 0x00, D_ANY, PS2_25),
  M(0x09, 0x02, D062889, PS2_30),
  M(0x0B, 0x00, D120189, PS1),
  M(0x0B, 0x00, D021690, PS1_MODEL_2011),
  M(0x20, 0x00, D021893, COMPAQ_PROLINEA),
  MA(0x30, D_ANY, EPSON),
  MA(0x31, D_ANY, EPSON),
  MA(0x33, D_ANY, EPSON),
  MA(0x42, D_ANY, OLIVETTI_M280),
  MA(0x45, D_ANY, OLIVETTI_M380),
  MA(0x48, D_ANY, OLIVETTI_M290),
  MA(0x4F, D_ANY, OLIVETTI_M250),
  MA(0x50, D_ANY, OLIVETTI_M380),
  MA(0x51, D_ANY, OLIVETTI_PCS286),
  MA(0x52, D_ANY, OLIVETTI_M300),
  M(0x81, 0x00, D011588, PHOENIX_386),
  M(0x81, 0x01, D_ANY, OEM_MACHINE_QUOTED),
  M(0x82, 0x01, D_ANY, OEM_MACHINE),
  M(0x94, 0x00, D_ANY, ZENITH_386),
  // Model F8h
  M(0x00, 0x00, D033087, PS2_80),
  M(0x00, 0x00, D_ANY, PS2_75),
  M(0x01, 0x00, D100787, PS2_80),
  M(0x02, 0x00, D_ANY, PS2_55_5571),
  M(0x04, 0x00, D012988, PS2_70),
  M(0x04, 0x02, D041188, PS2_70),
  M(0x04, 0x03, D031789, PS2_70),
  M(0x05, 0x00, D_ANY, IBM_PC_7568),
  M(0x06, 0x00, D_ANY, PS2_55_5571),
  M(0x07, 0x00, D_ANY, IBM_PC_7561_2),
  M(0x07, 0x01, D_ANY, PS2_55_5551),
  M(0x07, 0x02, D_ANY, IBM_PC_7561_2),
  M(0x07, 0x03, D_ANY, PS2_55_5551),
  M(0x09, 0x00, D012988, PS2_70),
  M(0x09, 0x02, D041188, PS2_70),
  M(0x09, 0x03, D031789, PS2_70),
  M(0x09, 0x04, D121589, PS2_70),
  M(0x0B, 0x00, D011889, PS2_P70),
  M(0x0B, 0x02, D121689, PS2_P70),
  M(0x0C, 0x00, D110288, PS2_55SX),
  M(0x0D, 0x00, D_ANY, PS2_70),
  MA(0x0D, D120189, PS2_70),
  M(0x0D, 0x01, D022089, PS2_70),
  M(0x0E, 0x00, D_ANY, PS1_486SX),
  M(0x0F, 0x00, D_ANY, PS1_486DX),
  M(0x10, 0x00, D_ANY, PS2_55_5551),
  M(0x11, 0x00, D100190, PS2_90_XP),
  M(0x12, 0x00, D_ANY, PS2_95_XP),
  M(0x13, 0x00, D100190, PS2_90_XP),
  M(0x14, 0x00, D100190, PS2_90_AK),
  M(0x15, 0x00, D_ANY, PS2_90_XP),
  M(0x16, 0x00, D100190, PS2_90_AKD),
  M(0x17, 0x00, D_ANY, PS2_90_XP),
  M(0x19, 0x05, D_ANY, PS2_35_40_386SX),
  M(0x19, 0x06, D040491, PS2_35_SX_40_SX),
  M(0x1A, 0x00, D_ANY, PS2_95_XP),
  M(0x1B, 0x00, D092989, PS2_70_486),
  M(0x1B, 0x00, D100289, PS2_70_DASH_486),
  M(0x1C, 0x00, D020890, PS2_65_121),
  M(0x1E, 0x00, D020890, PS2_55LS),
  M(0x23, 0x00, D_ANY, PS2_L40_SX),
  M(0x23, 0x01, D_ANY, PS2_L40_SX),
  M(0x23, 0x02, D022791, PS2_L40_SX),
  M(0x25, 0x00, D_ANY, PS2_57_SLC),
  M(0x25, 0x06, D_ANY, PS2_M57),
  M(0x26, 0x00, D_ANY, PS2_57_SX),
  M(0x26, 0x01, D_ANY, PS2_57),
  M(0x26, 0x02, D070391, PS2_57_SX),
  M(0x28, 0x00, D_ANY, PS2_95_XP),
  M(0x29, 0x00, D_ANY, PS2_90_XP),
  M(0x2A, 0x00, D_ANY, PS2_95_XP),
  M(0x2B, 0x00, D_ANY, PS2_90_90XP486),
  M(0x2C, 0x00, D_ANY, PS2_95_XP),
  M(0x2C, 0x01, D_ANY, PS2_95),
  M(0x2D, 0x00, D_ANY, PS2_90_XP),
  M(0x2E, 0x00, D_ANY, PS2_95_XP_OR_XP486),
  M(0x2E, 0x01, D_ANY, PS2_95),
  M(0x2F, 0x00, D_ANY, PS2_90_XP),
  M(0x30, 0x00, D_ANY, PS1_MODEL_2121),
  M(0x33, 0x00, D_ANY, PS2_30_386),
  M(0x34, 0x00, D_ANY, PS2_25_386),
  M(0x36, 0x00, D_ANY, PS2_95_XP),
  M(0x37, 0x00, D_ANY, PS2_90_XP),
  M(0x38, 0x00, D_ANY, PS2_57),
  M(0x39, 0x00, D_ANY, PS2_95_XP),
  M(0x3F, 0x00, D_ANY, PS2_90_XP),
  M(0x40, 0x00, D_ANY, PS2_95_XP),
  M(0x41, 0x00, D_ANY, PS2_77),
  M(0x45, 0x00, D_ANY, PS2_90_XP_PENTIUM),
  M(0x46, 0x00, D_ANY, PS2_95_XP_PENTIUM),
  M(0x47, 0x00, D_ANY, PS2_90_95_E_PENTIUM),
  M(0x48, 0x00, D_ANY, PS2_85),
  M(0x49, 0x00, D_ANY, VALUEPOINT_325T),
  M(0x4A, 0x00, D_ANY, VALUEPOINT_425SX),
  M(0x4B, 0x00, D_ANY, VALUEPOINT_433DX),
  M(0x4E, 0x00, D_ANY, PS2_295),
  M(0x50, 0x00, D_ANY, PS2_P70_8573),
  M(0x50, 0x01, D121689, PS2_P70_8570_031),
  M(0x52, 0x00, D_ANY, PS2_P75),
  M(0x56, 0x00, D_ANY, PS2_CL57_SX),
  M(0x57, 0x00, D_ANY, PS2_90_XP),
  M(0x58, 0x00, D_ANY, PS2_95_XP),
  M(0x59, 0x00, D_ANY, PS2_90_XP),
  M(0x5A, 0x00, D_ANY, PS2_95_XP),
  M(0x5B, 0x00, D_ANY, PS2_90_XP),
  M(0x5C, 0x00, D_ANY, PS2_95_XP),
  M(0x5D, 0x00, D_ANY, PS2_N51_SLC),
  M(0x5E, 0x00, D_ANY, IBM_THINKPAD_700),
  MA(0x61, D_ANY, OLIVETTI_P500),
  MA(0x62, D_ANY, OLIVETTI_P800),
  M(0x80, 0x00, D_ANY, PS2_80),
  M(0x80, 0x01, D112189, PS2_80_A21),
  M(0x81, 0x00, D_ANY, PS2_55_5502),
  M(0x87, 0x00, D_ANY, PS2_N33SX),
  M(0x88, 0x00, D_ANY, PS2_55_5530T),
  M(0x97, 0x00, D_ANY, PS2_55_NOTE_N23SX),
  M(0x99, 0x00, D_ANY, PS2_N51_SX),
  M(0xF2, 0x30, D_ANY, REPLY_MODEL_32),
  M(0xF6, 0x30, D_ANY, MEMOREX_TELEX),
  M(0xFD, 0x00, D_ANY, IBM_PROCESSOR_COMPLEX),
};
// clang-format on

#undef M
#undef MR
#undef MA
#undef AA

struct ModelGroup {
  byte model, count; // model byte and its number of rows, in table order
};

constexpr ModelGroup ModelGroups[] = {
    {0xFF, 6}, {0xFE, 4}, {0xFD, 1},  {0xFB, 5},   {0xFA, 7},
    {0xF9, 2}, {0xE4, 1}, {0xE1, 1},  {0xD9, 1},   {0x9A, 1},
    {0x30, 1}, {0x2D, 1}, {0xFC, 35}, {0xF8, 100},
};

constexpr unsigned GroupRows(unsigned i) {
  return i == COUNT(ModelGroups) ? 0 : ModelGroups[i].count + GroupRows(i + 1);
}
static_assert(GroupRows(0) == COUNT(ModelRows), "the groups cover every row");

// True when the 8 bytes of ROMDate are date number id ("mm/dd/yy").
bool SameDate(const char *ROMDate, byte id) {
  if (id == D_ANY)
    return true;
  const byte *bcd = DatePool[id - 1];
  for (byte i = 0; i < 3; ++i) {
    const char *p = ROMDate + 3 * i;
    if (p[0] != '0' + (bcd[i] >> 4) || p[1] != '0' + (bcd[i] & 0x0F))
      return false;
    if (i < 2 && p[2] != '/')
      return false;
  }
  return true;
}

// Writes name number id followed by a blank and a line feed.
void ShowName(byte id) {
  const char *p = NamePool;
  for (byte n = id; n != 0; --n)
    while (*p++ != '\0')
      ;
  if (*p == '\1') {
    cprintf("PS/2 Model ");
    ++p;
  }
  cprintf("%s \n", p);
}

} // namespace

void KorvaneMachine::ShowModel(byte Model, byte SubModel, byte BIOSRev,
                               const char *ROMDate) {
  const ModelRow *r = ModelRows;
  const ModelRow *end = 0;
  for (const ModelGroup &g : ModelGroups) {
    if (g.model == Model) {
      end = r + g.count;
      break;
    }
    r += g.count;
  }
  if (end == 0) {
    cprintf("%02Xh %02Xh \n", Model, SubModel);
    return;
  }

  // Two dates name an FCh machine whatever its rows say.
  if (Model == 0xFC) {
    if (SameDate(ROMDate, D011084))
      ShowName(N_AT_MODELS_068_099);
    else if (SameDate(ROMDate, D022593))
      ShowName(N_LINUX_DOSEMU);
  }

  bool named = false; // some row names this submodel
  for (; r != end; ++r) {
    const bool sub = (r->key & KEY_SUB_ANY) || r->sub == SubModel;
    if (!(r->key & KEY_SUB_ANY) && r->sub == SubModel)
      named = true;
    const bool rev =
        (r->key & KEY_REV_MIN) ? BIOSRev >= r->rev : BIOSRev == r->rev;
    if (sub && rev && SameDate(ROMDate, r->key & KEY_DATE)) {
      ShowName(r->name);
      return;
    }
  }
  if (Model == 0xF8 && !named)
    ShowName(N_PS2_90_OR_PS2_95);
}
