// Pictures of the simulated text screen: PNG images drawn with the code
// page 437 glyphs of a console font, HTML pages of the same cells, and the
// gallery of every page on every built-in machine.
#ifndef KORVANE_FRONTEND_PICTURE_H
#define KORVANE_FRONTEND_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/harness/run.h"
#include "platform/sim/harness/screen.h"

namespace frontend {

// The glyphs of the 256 code page 437 characters, 8 pixels wide, one byte
// per pixel row (bit 7 the leftmost pixel).
struct Font {
  int height = 16;
  uint8_t rows[256][16] = {};
};
// 8x16 for the colour modes; 8x14 (the 8x16 glyphs without their first and
// last rows) for mode 7.
const Font &font_for_mode(uint8_t mode);

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb &o) const {
    return r == o.r && g == o.g && b == o.b;
  }
};

// How a monochrome adapter (mode 7) shows an attribute: foreground 0 on
// background 7 (70h, 78h) in reverse video; any other foreground 0 (00h,
// 08h, 80h, 88h, ...) not at all; the rest in normal or, with bit 3, bright
// intensity on black, underlined for foreground 1 on background 0 (01h,
// 09h). Bit 7 blinks: this is the visible phase.
struct MonoLook {
  bool shown = false, reverse = false, bright = false, underline = false;
};
MonoLook mono_look(uint8_t attr);

// The monochrome screen's colours: a green phosphor (IBM's monochrome
// display), normal and bright intensity.
extern const Rgb kMonoNormal, kMonoBright;

// How a cell's attribute shows in a video mode: colours, and whether the
// character is underlined (monochrome attribute 01h).
struct CellLook {
  Rgb fg, bg;
  bool underline = false;
};
CellLook cell_look(uint8_t mode, uint8_t attr);

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb; // width * height * 3 bytes, row by row
};

// The screen as the display shows it: 640x400 (640x350 in mode 7), blinking
// characters in their visible phase, the cursor drawn when it is shown.
Image render(const sim::Snapshot &s);
// The image shrunk by factor in each direction, each pixel the mean of its
// block (for thumbnails).
Image shrink(const Image &im, int factor);
// Writes im as a PNG file; false with the reason in *err.
bool write_png(const std::string &path, const Image &im, std::string *err);

// text made safe for HTML text and quoted attributes (sim::html_text).
std::string html_escape(const std::string &text);

// One self-contained HTML page showing the screen in the same colours as
// selectable, monospaced text; its text is the screen's text. With back,
// a link above the screen leads there (the gallery's row of the machine).
std::string screen_html(const sim::Snapshot &s, const std::string &title,
                        const std::string &back = "");
// The screen's <pre> block alone, and the style rules it needs.
std::string screen_pre(const sim::Snapshot &s);
extern const char kScreenStyle[];

// Writes text to path; false with the reason in *err.
bool write_file(const std::string &path, const std::string &text,
                std::string *err);
// Why path cannot be written ("" when it can).
std::string output_problem(const std::string &path);
// path with "-TAG" put before its extension: shot.png -> shot-TAG.png.
std::string tagged_path(const std::string &path, const std::string &tag);
// What a screen shows, for a picture's title: the machine, and the page of
// its caption, a warning, or the program's end.
std::string screen_title(const std::string &machine, const sim::Snapshot &s,
                         bool ended);
// Writes the screens of a headless run as format ("png" or "html"): the
// final screen to path, or with dumps each step's screen to path-NN (step
// number) and the final one to path-end, each titled with the machine and
// the page it shows; false with the reason in *err.
bool write_pictures(const std::string &format, const std::string &path,
                    const std::string &machine, const sim::RunResult &r,
                    std::string *err);

// Renders every page of the profile (every built-in one when profile is
// empty) into dir, with index.html; returns the exit code.
int run_gallery(const std::string &dir, const std::string &profile);

} // namespace frontend

#endif
