#include "platform/sim/core/device.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/sim/core/escape.h"

namespace sim {

namespace {

std::string hex_addr(SegOff a) {
  char b[16];
  std::snprintf(b, sizeof b, "%04X:%04X", a.seg, a.off);
  return b;
}

struct RegName {
  const char *name;
  int index;
  uint16_t mask;
};

const RegName kRegNames[] = {
    {"ax", R_AX, 0xFFFF}, {"bx", R_BX, 0xFFFF}, {"cx", R_CX, 0xFFFF},
    {"dx", R_DX, 0xFFFF}, {"si", R_SI, 0xFFFF}, {"di", R_DI, 0xFFFF},
    {"bp", R_BP, 0xFFFF}, {"ds", R_DS, 0xFFFF}, {"es", R_ES, 0xFFFF},
    {"al", R_AX, 0x00FF}, {"ah", R_AX, 0xFF00}, {"bl", R_BX, 0x00FF},
    {"bh", R_BX, 0xFF00}, {"cl", R_CX, 0x00FF}, {"ch", R_CX, 0xFF00},
    {"dl", R_DX, 0x00FF}, {"dh", R_DX, 0xFF00},
};

// Reads the register keys of t into (reg, mask, value) triples.
template <class Row> std::vector<Row> read_regs(Table &t) {
  std::vector<Row> out;
  for (const RegName &r : kRegNames) {
    if (!t.has(r.name))
      continue;
    uint16_t v = r.mask == 0xFFFF ? t.u16(r.name, 0) : t.u8(r.name, 0);
    if (r.mask == 0xFF00)
      v = uint16_t(v << 8);
    out.push_back(Row{r.index, r.mask, v});
  }
  return out;
}

// Whether a row of INT 21h matches could take AH=4Ch: AH is left open or
// compared with 4Ch.
bool can_match_exit(const std::vector<ScriptedAnswer::Match> &match) {
  for (const auto &m : match)
    if (m.reg == R_AX && (m.mask & 0xFF00) == 0xFF00)
      return (m.value >> 8) == 0x4C;
  return true;
}

void apply_answers(Profile const &, Table &root, Machine &m) {
  std::vector<const char *> known = {"int", "out", "note"};
  for (const RegName &r : kRegNames)
    known.push_back(r.name);
  for (Table &t : root.tables("answer")) {
    ScriptedAnswer a;
    t.only_keys(known);
    if (!t.has("int"))
      t.fail("int", "an answer needs the interrupt number (int = 0x2F)");
    a.vector = t.u8("int", 0);
    a.where = t.where("int");
    a.match = read_regs<ScriptedAnswer::Match>(t);
    if (a.vector == 0x21 && can_match_exit(a.match))
      t.fail("int", "an answer must not match INT 21h AH=4Ch, the program's "
                    "exit (match ah or ax with another function)");
    Table out = t.sub("out");
    a.set = read_regs<ScriptedAnswer::Set>(out);
    if (out.has("carry"))
      a.carry = out.flag("carry", false) ? 1 : 0;
    t.str("note", "");
    m.add_answer(std::move(a));
  }
}

void apply_memory(Table &root, Machine &m) {
  for (Table &t : root.tables("memory")) {
    t.only_keys({"at", "text", "bytes", "word", "fill", "count", "note"});
    if (!t.has("at"))
      t.fail("at", "a memory row needs its address (at = \"F000:FFF5\")");
    SegOff a = t.addr("at", {});
    int kinds = t.has("text") + t.has("bytes") + t.has("word") + t.has("fill");
    if (kinds != 1)
      t.fail("at", "a memory row needs exactly one of text, bytes, word, fill");
    std::vector<uint8_t> b;
    if (t.has("text"))
      b = t.bytes("text");
    else if (t.has("bytes"))
      b = t.bytes("bytes");
    else if (t.has("word")) {
      uint16_t w = t.u16("word", 0);
      b = {uint8_t(w & 0xFF), uint8_t(w >> 8)};
    } else {
      uint8_t f = t.u8("fill", 0);
      b.assign(t.integer("count", 1, 1, 0x10000), f);
    }
    if (!t.has("fill") && t.has("count"))
      t.fail("count", "count goes with fill only");
    t.str("note", "");
    check_fits(t.place("at"), a, b.size());
    m.write_bytes(a.seg, a.off, b.data(), b.size());
  }
}

void apply_vectors(Table &root, Machine &m) {
  for (Table &t : root.tables("vector")) {
    t.only_keys({"n", "at", "note"});
    if (!t.has("n") || !t.has("at"))
      t.fail("n", "a vector row needs n (the vector) and at (seg:off)");
    uint8_t n = t.u8("n", 0);
    SegOff a = t.addr("at", {});
    t.str("note", "");
    m.set_vector(n, a.seg, a.off);
  }
}

} // namespace

void check_fits(const KeyPlace &where, SegOff at, size_t n) {
  if (n == 0)
    return;
  if (at.off + n > 0x10000)
    where.fail(std::to_string(n) + " bytes from " + hex_addr(at) +
               " run past the end of the segment");
  if (uint32_t(at.seg) * 16 + at.off + n > 0x100000)
    where.fail(std::to_string(n) + " bytes from " + hex_addr(at) +
               " run past the first megabyte");
}

void check_device_data(const KeyPlace &where, SegOff at, size_t n, Machine &m) {
  check_fits(where, at, n);
  if (n == 0)
    return;
  const uint32_t a = uint32_t(at.seg) * 16 + at.off, end = a + uint32_t(n);
  if (end > 0xFFFF5)
    where.fail(std::to_string(n) + " bytes from " + hex_addr(at) +
               " overlap the BIOS date and model bytes at F000:FFF5");
  const uint32_t prog = uint32_t(m.psp_seg) * 16;
  if (a < prog + 0x10000 && end > prog) {
    // The user's psp against data an inherited profile places: the
    // user's key is the one to change.
    if (m.psp_key && where.file != m.profile_file &&
        m.psp_key->file == m.profile_file)
      m.psp_key->fail("the program's 64 KB from " + hex_addr({m.psp_seg, 0}) +
                      " overlap the " + std::to_string(n) + " bytes that '" +
                      shortened(where.key) + "' places at " + hex_addr(at) +
                      " (" + where.file + ":" + std::to_string(where.line) +
                      ")");
    where.fail(std::to_string(n) + " bytes from " + hex_addr(at) +
               " overlap the program's 64 KB from " + hex_addr({m.psp_seg, 0}) +
               " ([dos] psp)");
  }
  for (const Machine::Placed &p : m.placed)
    if (a < p.end && end > p.begin) {
      // The user's key against data an inherited profile places: the
      // user's key is the one to change.
      if (where.file != m.profile_file && p.file == m.profile_file)
        KeyPlace{p.file, p.key, p.line}.fail(
            "its data overlap the " + std::to_string(n) + " bytes that '" +
            shortened(where.key) + "' places at " + hex_addr(at) + " (" +
            where.file + ":" + std::to_string(where.line) + ")");
      where.fail(std::to_string(n) + " bytes from " + hex_addr(at) +
                 " overlap the data placed by '" + shortened(p.key) + "'");
    }
  m.placed.push_back(
      Machine::Placed{a, end, where.key, where.file, where.line});
}

std::unique_ptr<Machine> build_machine(const Profile &p, TimeMode mode) {
  auto m = std::make_unique<Machine>();
  m->time_mode = mode;
  for (size_t i = 0; i < kDeviceCount; ++i)
    m->add_device(kDevices[i]());

  m->profile_file = p.name();
  Table root = p.reader();
  root.str("description", "");
  ProfileGroup group;
  if (!parse_profile_group(root.str("group", "scenario"), group))
    root.fail("group", "must be \"historic\", \"emulator\" or \"scenario\"");
  const std::string processor = root.str("processor", "");
  if (!processor.empty() && !known_processor(processor))
    root.fail("processor", "must be \"8088\", \"8086\", \"80188\", "
                           "\"80186\", \"80286\", \"80386\", \"80486\" "
                           "or \"pentium\"");
  // Every device reads its own keys of its table; tables may be shared.
  for (auto &d : m->devices())
    if (d->section()) {
      Table t = root.sub(d->section());
      d->configure(t);
    }
  for (auto &d : m->devices()) {
    m->port_owner = d->section() ? d->section() : "system";
    m->port_key = nullptr;
    d->install(*m);
  }
  m->port_owner.clear();
  m->port_key = nullptr;
  apply_vectors(root, *m);
  apply_memory(root, *m);
  apply_answers(p, root, *m);
  p.check_all_read();
  return m;
}

} // namespace sim
