#include "platform/sim/bios/video.h"

#include <algorithm>

#include "platform/sim/core/cp437_text.h"
#include "platform/sim/core/defaults.h"

namespace sim {

namespace {
const int kCols = 80, kRows = 25;

const VideoModeData *find_mode(Video::Adapter a, uint8_t md) {
  for (const VideoModeData &d : kVideoModes)
    if (d.mode == md) {
      const uint8_t has = a == Video::Adapter::Vga   ? kModeVga
                          : a == Video::Adapter::Ega ? kModeEga
                          : a == Video::Adapter::Cga ? kModeCga
                                                     : kModeMda;
      return d.adapters & has ? &d : nullptr;
    }
  return nullptr;
}

} // namespace

void Video::configure(Table &t) {
  const std::string a = t.str("adapter", "vga");
  if (a == "vga")
    adapter = Adapter::Vga;
  else if (a == "ega")
    adapter = Adapter::Ega;
  else if (a == "cga")
    adapter = Adapter::Cga;
  else if (a == "mda")
    adapter = Adapter::Mda;
  else
    t.fail("adapter", "expected \"vga\", \"ega\", \"cga\" or \"mda\"");
  mode = t.u8("mode", adapter == Adapter::Mda ? 7 : mode);
  if (!find_mode(adapter, mode))
    t.fail("mode", "a mode this adapter does not have");
  if (t.has("rows"))
    rows_ = t.u8("rows", 25);
  if (t.has("char_height"))
    char_height_ = t.u8("char_height", 16);
}

void Video::set_mode_data(Machine &m, uint8_t md) {
  const VideoModeData *d = find_mode(adapter, md);
  if (!d)
    return;
  m.wr8(0x40, 0x49, md);
  m.wr16(0x40, 0x4A, d->cols);
  m.wr16(0x40, 0x4C, d->page);
  m.wr16(0x40, 0x4E, 0);
  m.wr16(0x40, 0x63, md == 7 || md == 0x0F ? 0x3B4 : 0x3D4);
  int rows = 0, height = 0; // the CGA and MDA BIOS keep neither
  if (adapter == Adapter::Vga || adapter == Adapter::Ega) {
    rows = d->rows;
    height = adapter == Adapter::Vga ? d->vga_height : d->ega_height;
  }
  if (rows_ >= 0)
    rows = rows_;
  if (char_height_ >= 0)
    height = char_height_;
  m.wr8(0x40, 0x84, uint8_t(rows > 0 ? rows - 1 : 0));
  m.wr16(0x40, 0x85, uint16_t(height));
}

void DosScreen::configure(Table &t) {
  if (t.has("lines")) {
    std::vector<std::string> texts = t.strings("lines");
    if (texts.size() > 25)
      t.fail("lines", "at most 25 lines");
    // Each line as code page 437 bytes.
    lines.clear();
    for (size_t i = 0; i < texts.size(); ++i) {
      std::vector<uint8_t> b;
      if (!utf8_to_cp437(texts[i], &b))
        t.fail("lines", "a character outside code page 437");
      if (b.size() > 80)
        t.fail("lines", "a line is longer than 80 characters");
      lines.push_back(b);
    }
  }
  attr = t.u8("attr", attr);
  if (t.has("cursor")) {
    auto v = t.integers("cursor", 1, 80);
    if (v.size() != 2 || v[1] > 25)
      t.fail("cursor", "expected [column, row], 1-based");
    start_col = int(v[0]) - 1;
    start_row = int(v[1]) - 1;
  }
}

void DosScreen::install(Machine &m) {
  Video *v = m.find<Video>();
  uint16_t seg = v->segment(m);
  for (int i = 0; i < kCols * kRows; ++i)
    m.wr16(seg, uint16_t(i * 2), uint16_t(0x20 | (attr << 8)));
  int r = 0;
  for (const auto &l : lines) {
    for (size_t c = 0; c < l.size(); ++c)
      m.wr8(seg, uint16_t((r * kCols + int(c)) * 2), l[c]);
    ++r;
  }
  if (start_row >= 0)
    v->set_cursor(m, start_col, start_row);
  else
    v->set_cursor(m, 0, std::min(r, kRows - 1));
}

uint16_t Video::segment(const Machine &m) const {
  return m.rd8(0x40, 0x49) == 7 ? 0xB000 : 0xB800;
}

void Video::set_cursor(Machine &m, int col, int row) {
  m.wr8(0x40, 0x50, uint8_t(col));
  m.wr8(0x40, 0x51, uint8_t(row));
}

void Video::scroll_window(Machine &m, int n, uint8_t a, int top, int left,
                          int bottom, int right, bool up) {
  uint16_t seg = segment(m);
  int height = bottom - top + 1;
  if (n == 0 || n > height)
    n = height;
  auto cell = [&](int r, int c) { return uint16_t((r * kCols + c) * 2); };
  if (up) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) {
        int src = r + n;
        uint16_t v = src <= bottom ? m.rd16(seg, cell(src, c))
                                   : uint16_t(0x20 | (a << 8));
        m.wr16(seg, cell(r, c), v);
      }
  } else {
    for (int r = bottom; r >= top; --r)
      for (int c = left; c <= right; ++c) {
        int src = r - n;
        uint16_t v =
            src >= top ? m.rd16(seg, cell(src, c)) : uint16_t(0x20 | (a << 8));
        m.wr16(seg, cell(r, c), v);
      }
  }
}

void Video::teletype(Machine &m, uint8_t c) {
  int col = cursor_col(m), row = cursor_row(m);
  uint16_t seg = segment(m);
  switch (c) {
  case 0x07:
    ++bells;
    return;
  case 0x08:
    if (col > 0)
      --col;
    break;
  case 0x0A:
    ++row;
    break;
  case 0x0D:
    col = 0;
    break;
  default:
    m.wr8(seg, uint16_t((row * kCols + col) * 2), c);
    ++col;
    break;
  }
  if (col >= kCols) {
    col = 0;
    ++row;
  }
  if (row >= kRows) {
    // The new line takes the attribute of the cell at the cursor.
    uint8_t a = m.rd8(seg, uint16_t(((kRows - 1) * kCols + col) * 2 + 1));
    scroll_window(m, 1, a, 0, 0, kRows - 1, kCols - 1, true);
    row = kRows - 1;
  }
  set_cursor(m, col, row);
}

bool Video::service(Machine &m, Regs &r) {
  uint16_t seg = segment(m);
  int col = cursor_col(m), row = cursor_row(m);
  uint16_t at_cursor = uint16_t((row * kCols + col) * 2);
  switch (r.ah()) {
  case 0x00: { // set mode; one the adapter lacks is ignored
    uint8_t md = r.al() & 0x7F;
    if (!find_mode(adapter, md))
      return true;
    set_mode_data(m, md);
    if (!(r.al() & 0x80))
      for (int i = 0; i < kCols * kRows; ++i)
        m.wr16(segment(m), uint16_t(i * 2), 0x0720);
    set_cursor(m, 0, 0);
    return true;
  }
  case 0x01: // cursor shape
    m.wr16(0x40, 0x60, r.cx);
    return true;
  case 0x02: // set cursor position (page 0 only)
    if (r.bh() == 0)
      set_cursor(m, r.dl(), r.dh());
    return true;
  case 0x03:
    r.dx = uint16_t((row << 8) | col);
    r.cx = m.rd16(0x40, 0x60);
    return true;
  case 0x05:
    return true;
  case 0x06:
  case 0x07:
    scroll_window(m, r.al(), r.bh(), r.ch(), r.cl(),
                  std::min<int>(r.dh(), kRows - 1),
                  std::min<int>(r.dl(), kCols - 1), r.ah() == 0x06);
    return true;
  case 0x08: // read character and attribute at the cursor
    if (row < kRows && col < kCols)
      r.ax = m.rd16(seg, at_cursor);
    return true;
  case 0x09: // write character and attribute, cursor stays
  case 0x0A: {
    for (unsigned i = 0; i < r.cx; ++i) {
      unsigned pos = unsigned(row * kCols + col) + i;
      if (pos >= unsigned(kCols * kRows))
        break;
      m.wr8(seg, uint16_t(pos * 2), r.al());
      if (r.ah() == 0x09)
        m.wr8(seg, uint16_t(pos * 2 + 1), r.bl());
    }
    return true;
  }
  case 0x0E:
    teletype(m, r.al());
    return true;
  case 0x0F:
    r.ax = uint16_t((m.rd8(0x40, 0x4A) << 8) | m.rd8(0x40, 0x49));
    r.set_bh(0);
    return true;
  case 0x1A: // display combination: a VGA BIOS function
    if (adapter != Adapter::Vga)
      return false;
    if (r.al() == 0x00) {
      r.set_al(0x1A);
      r.bx = m.rd8(0x40, 0x49) == 7 ? 0x0007 : 0x0008;
    }
    return true;
  default:
    return false;
  }
}

void Video::install(Machine &m) {
  set_mode_data(m, mode);
  m.wr16(0x40, 0x60, 0x0607);
  m.set_vector(0x10, 0xC000, 0x0364);
  m.write_bytes(0xC000, 0, kVideoRomHeader, sizeof kVideoRomHeader);
  m.add_service(0x10,
                [this](Machine &mm, Regs &rr) { return service(mm, rr); });
}

SIM_DEVICE(Video);
SIM_DEVICE(DosScreen);

} // namespace sim
