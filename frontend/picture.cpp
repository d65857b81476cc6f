// PNG and HTML pictures of the simulated text screen.
//
// The glyphs come from the PSF console font built into the program (see
// CMakeLists.txt); each code page 437 character is looked up through its
// Unicode character in the font's Unicode table. The colours are the
// sixteen text colours at the levels a VGA's DAC gives them (00h, 55h, AAh,
// FFh), as DOSBox shows them; mode 7 shows the monochrome attributes as a
// monochrome adapter does, on a green phosphor.
#include "frontend/picture.h"
#include "frontend/walk.h"
#include "platform/sim/core/escape.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace frontend {

extern const unsigned char kConsoleFont[];
extern const size_t kConsoleFontSize;

namespace {

// PSF version 1: magic 36h 04h, mode byte, glyph height; 256 or 512
// glyphs; with mode bit 1 a Unicode table follows: for each glyph its
// 16-bit characters, FFFFh-terminated (FFFEh starts combining sequences).
Font load_font(int height) {
  const unsigned char *d = kConsoleFont;
  const size_t n = kConsoleFontSize;
  if (n < 4 || d[0] != 0x36 || d[1] != 0x04 || d[3] != 16 || !(d[2] & 0x02))
    throw std::runtime_error("built-in font: not an 8x16 PSF with a table");
  const size_t glyphs = (d[2] & 0x01) ? 512 : 256;
  size_t u = 4 + glyphs * 16;
  if (u > n)
    throw std::runtime_error("built-in font: truncated");
  // Unicode character -> glyph, for the characters code page 437 needs.
  std::vector<int> glyph_of(0x10000, -1);
  for (size_t g = 0; g < glyphs && u + 1 < n; ++g) {
    bool sequence = false;
    for (; u + 1 < n; u += 2) {
      unsigned v = unsigned(d[u] | (d[u + 1] << 8));
      if (v == 0xFFFF)
        break;
      if (v == 0xFFFE)
        sequence = true;
      else if (!sequence && glyph_of[v] < 0)
        glyph_of[v] = int(g);
    }
    u += 2;
  }
  Font f;
  f.height = height;
  // The 14-row glyphs leave out the first and the last row of the 16.
  const int skip = height == 16 ? 0 : 1;
  for (int c = 0; c < 256; ++c) {
    int g = glyph_of[sim::cp437_unicode(uint8_t(c))];
    if (g < 0)
      throw std::runtime_error("built-in font: a code page 437 glyph missing");
    std::memcpy(f.rows[c], d + 4 + size_t(g) * 16 + skip, size_t(height));
  }
  return f;
}

const Rgb kBlack{0x00, 0x00, 0x00};

Rgb text_colour(int i) {
  // The sixteen colours: bit 0 blue, 1 green, 2 red, 3 bright; brown (6)
  // has half the green.
  static const uint8_t kLevel[4] = {0x00, 0x55, 0xAA, 0xFF};
  static const uint8_t kEga[16][3] = {
      {0, 0, 0}, {0, 0, 2}, {0, 2, 0}, {0, 2, 2}, {2, 0, 0}, {2, 0, 2},
      {2, 1, 0}, {2, 2, 2}, {1, 1, 1}, {1, 1, 3}, {1, 3, 1}, {1, 3, 3},
      {3, 1, 1}, {3, 1, 3}, {3, 3, 1}, {3, 3, 3}};
  return Rgb{kLevel[kEga[i][0]], kLevel[kEga[i][1]], kLevel[kEga[i][2]]};
}

// The scan lines the cursor covers in a cell of height h: the cursor
// shape is given in 8-line units, and the video BIOS moves a cursor set
// for an 8-line cell to the bottom of a taller one. False: no cursor.
bool cursor_lines(uint16_t shape, int h, int *first, int *last) {
  if (shape & 0x2000)
    return false;
  int a = (shape >> 8) & 0x1F, b = shape & 0x1F, top = h - 1;
  if (b < a) {
    if (b == 0)
      return false;
    a = b;
    b = top;
  } else if ((a | b) >= top || b != top - 1 || a != top) {
    if (b > 3) {
      if (a + 2 < b) {
        if (a > 2)
          a = (top + 1) / 2;
        b = top;
      } else {
        a = a - b + top;
        b = top;
        if (top > 12) {
          --a;
          --b;
        }
      }
    }
  }
  if (a > b || a >= h)
    return false;
  *first = a;
  *last = b < h ? b : h - 1;
  return true;
}

void append_hex(std::string &s, const Rgb &c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  s += buf;
}

} // namespace

bool write_file(const std::string &path, const std::string &text,
                std::string *err) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *err = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok)
    *err = "cannot write " + path + ": " + std::strerror(errno);
  return ok;
}

namespace {

bool write_one(const std::string &format, const std::string &path,
               const sim::Snapshot &s, const std::string &title,
               std::string *err) {
  if (format == "png")
    return write_png(path, render(s), err);
  return write_file(path, screen_html(s, title), err);
}

} // namespace

const Font &font_for_mode(uint8_t mode) {
  static const Font f16 = load_font(16), f14 = load_font(14);
  return mode == 7 ? f14 : f16;
}

const Rgb kMonoNormal{0x00, 0xAA, 0x00}, kMonoBright{0x55, 0xFF, 0x55};

MonoLook mono_look(uint8_t attr) {
  MonoLook m;
  const int fg = attr & 0x07, bg = (attr >> 4) & 0x07;
  m.reverse = fg == 0 && bg == 7;
  m.shown = fg != 0 || m.reverse;
  m.bright = fg != 0 && (attr & 0x08) != 0;
  m.underline = fg == 1 && bg == 0;
  return m;
}

CellLook cell_look(uint8_t mode, uint8_t attr) {
  CellLook l;
  if (mode == 7) {
    const MonoLook m = mono_look(attr);
    l.bg = m.reverse ? kMonoNormal : kBlack;
    l.fg = !m.shown || m.reverse ? kBlack
           : m.bright            ? kMonoBright
                                 : kMonoNormal;
    l.underline = m.underline;
    return l;
  }
  // Bit 7 blinks (DOSBox's default), so the background has eight colours.
  l.fg = text_colour(attr & 0x0F);
  l.bg = text_colour((attr >> 4) & 0x07);
  return l;
}

Image render(const sim::Snapshot &s) {
  const Font &font = font_for_mode(s.mode);
  const int h = font.height;
  Image im;
  im.width = sim::Snapshot::kCols * 8;
  im.height = sim::Snapshot::kRows * h;
  im.rgb.resize(size_t(im.width) * size_t(im.height) * 3);
  int cur_first = 0, cur_last = -1;
  bool cursor = !s.cursor_hidden && s.cursor_row < sim::Snapshot::kRows &&
                s.cursor_col < sim::Snapshot::kCols &&
                cursor_lines(s.cursor_shape, h, &cur_first, &cur_last);
  for (int r = 0; r < sim::Snapshot::kRows; ++r)
    for (int c = 0; c < sim::Snapshot::kCols; ++c) {
      const sim::Cell &cell = s.cells[r][c];
      CellLook look = cell_look(s.mode, cell.attr);
      bool here = cursor && r == s.cursor_row && c == s.cursor_col;
      for (int y = 0; y < h; ++y) {
        uint8_t bits = font.rows[cell.ch][y];
        if (look.underline && y == h - 1)
          bits = 0xFF;
        if (here && y >= cur_first && y <= cur_last)
          bits = 0xFF;
        uint8_t *p =
            &im.rgb[(size_t(r * h + y) * size_t(im.width) + size_t(c * 8)) * 3];
        for (int x = 0; x < 8; ++x, p += 3) {
          const Rgb &col = (bits & (0x80 >> x)) ? look.fg : look.bg;
          p[0] = col.r;
          p[1] = col.g;
          p[2] = col.b;
        }
      }
    }
  return im;
}

Image shrink(const Image &im, int factor) {
  Image t;
  t.width = im.width / factor;
  t.height = im.height / factor;
  t.rgb.resize(size_t(t.width) * size_t(t.height) * 3);
  const int n = factor * factor;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x)
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx)
            sum += im.rgb[(size_t(y * factor + dy) * size_t(im.width) +
                           size_t(x * factor + dx)) *
                              3 +
                          size_t(k)];
        t.rgb[(size_t(y) * size_t(t.width) + size_t(x)) * 3 + size_t(k)] =
            uint8_t((sum + n / 2) / n);
      }
  return t;
}

std::string html_escape(const std::string &text) {
  return sim::html_text(text);
}

const char kScreenStyle[] =
    "pre { display: inline-block; margin: 0; font-family: \"DejaVu Sans "
    "Mono\", \"Noto Mono\", \"Courier New\", monospace; font-size: 16px; "
    "line-height: 1.15; }\n"
    ".u { text-decoration: underline; }\n"
    ".cursor { box-shadow: inset 0 -3px currentColor; }\n";

std::string screen_html(const sim::Snapshot &s, const std::string &title,
                        const std::string &back) {
  std::string h =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>";
  h += html_escape(title);
  h += "</title>\n<style>\n"
       "body { margin: 0; padding: 8px; background: #202020; }\n";
  if (!back.empty())
    h += "p.back { margin: 0 0 8px; font-family: sans-serif; }\n"
         "p.back a { color: #aac; }\n";
  h += kScreenStyle;
  h += "</style>\n</head>\n<body>\n";
  if (!back.empty())
    h += "<p class=\"back\"><a href=\"" + html_escape(back) +
         "\">Back to the gallery</a></p>\n";
  h += screen_pre(s);
  h += "\n</body>\n</html>\n";
  return h;
}

std::string screen_pre(const sim::Snapshot &s) {
  std::string h = "<pre>";
  int first, last;
  const bool cursor = !s.cursor_hidden && s.cursor_row < sim::Snapshot::kRows &&
                      s.cursor_col < sim::Snapshot::kCols &&
                      cursor_lines(s.cursor_shape, 16, &first, &last);
  for (int r = 0; r < sim::Snapshot::kRows; ++r) {
    int c = 0;
    while (c < sim::Snapshot::kCols) {
      // One span per run of cells that look the same.
      CellLook look = cell_look(s.mode, s.cells[r][c].attr);
      bool here = cursor && r == s.cursor_row && c == s.cursor_col;
      int end = c + 1;
      if (!here)
        while (end < sim::Snapshot::kCols &&
               !(cursor && r == s.cursor_row && end == s.cursor_col)) {
          CellLook next = cell_look(s.mode, s.cells[r][end].attr);
          if (!(next.fg == look.fg) || !(next.bg == look.bg) ||
              next.underline != look.underline)
            break;
          ++end;
        }
      h += "<span ";
      if (look.underline || here) {
        h += "class=\"";
        h += look.underline ? (here ? "u cursor" : "u") : "cursor";
        h += "\" ";
      }
      h += "style=\"color:";
      append_hex(h, look.fg);
      h += ";background:";
      append_hex(h, look.bg);
      h += "\">";
      std::string text;
      for (int k = c; k < end; ++k)
        text += sim::cp437_utf8(s.cells[r][k].ch);
      h += html_escape(text);
      h += "</span>";
      c = end;
    }
    h += "\n";
  }
  h += "</pre>";
  return h;
}

std::string output_problem(const std::string &path) {
  if (path.empty())
    return "an empty output path";
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return "cannot write " + path + ": it is a directory";
    if (access(path.c_str(), W_OK) != 0)
      return "cannot write " + path + ": " + std::strerror(errno);
    return "";
  }
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "."
                    : slash == 0               ? "/"
                                               : path.substr(0, slash);
  if (stat(dir.c_str(), &st) != 0)
    return "cannot write " + path + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode))
    return "cannot write " + path + ": " + dir + " is not a directory";
  if (access(dir.c_str(), W_OK) != 0)
    return "cannot write " + path + ": " + std::strerror(errno);
  return "";
}

std::string tagged_path(const std::string &path, const std::string &tag) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  size_t name = slash == std::string::npos ? 0 : slash + 1;
  if (dot == std::string::npos || dot <= name)
    return path + "-" + tag;
  return path.substr(0, dot) + "-" + tag + path.substr(dot);
}

std::string screen_title(const std::string &machine, const sim::Snapshot &s,
                         bool ended) {
  std::string what = caption_of(s);
  if (ended)
    what = what.empty() ? "end" : what + " (end)";
  else if (what.empty())
    what = "start-up";
  return "System Korvane on " + machine + ": " + what;
}

bool write_pictures(const std::string &format, const std::string &path,
                    const std::string &machine, const sim::RunResult &r,
                    std::string *err) {
  const bool ended = r.end == sim::RunResult::End::Exit;
  if (r.dumps.empty())
    return write_one(format, path, r.screen,
                     screen_title(machine, r.screen, ended), err);
  const int width =
      std::max<int>(2, int(std::to_string(r.dumps.size()).size()));
  for (size_t i = 0; i < r.dumps.size(); ++i) {
    std::string n = std::to_string(i + 1);
    n.insert(0, size_t(width) - std::min(n.size(), size_t(width)), '0');
    if (!write_one(format, tagged_path(path, n), r.dumps[i].screen,
                   screen_title(machine, r.dumps[i].screen, false), err))
      return false;
  }
  return write_one(format, tagged_path(path, "end"), r.screen,
                   screen_title(machine, r.screen, ended), err);
}

} // namespace frontend
