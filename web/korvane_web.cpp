// The browser's side of the session (session.cpp): waits that return to
// the page through asyncify, and the screen drawn as the PNG pictures draw
// it, in RGBA pixels for the page's canvas.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "frontend/picture.h"
#include "web/session.h"

// Implemented by the page (page.js).
EM_JS(void, web_sleep, (int ms), {
  Asyncify.handleSleep(function(wakeUp) { Module.korvaneSleep(ms, wakeUp); });
});
EM_JS(void, web_drawn, (), { Module.korvaneDrawn(); });
EM_JS(void, web_became_idle, (), { Module.korvaneIdle(); });

uint64_t web_wall_us() { return uint64_t(emscripten_get_now() * 1000.0); }

namespace {

std::vector<uint8_t> g_rgba;
int g_width = 0, g_height = 0;
int g_dirty_top = 0, g_dirty_bottom = 0;

} // namespace

extern "C" {

// The screen as last taken, drawn: RGBA pixels, web_width() x
// web_height(); web_dirty_top() and web_dirty_bottom() give the pixel
// rows [top, bottom) that changed since the call before.
EMSCRIPTEN_KEEPALIVE const uint8_t *web_pixels() {
  int first = 0, last = -1;
  const sim::Snapshot *s = web_screen(&first, &last);
  if (!s)
    return nullptr;
  const frontend::Image im = frontend::render(*s);
  if (im.width != g_width || im.height != g_height) {
    first = 0;
    last = sim::Snapshot::kRows - 1;
  }
  g_width = im.width;
  g_height = im.height;
  const int cell_h = im.height / sim::Snapshot::kRows;
  g_dirty_top = first > last ? 0 : first * cell_h;
  g_dirty_bottom = first > last ? 0 : (last + 1) * cell_h;
  g_rgba.resize(size_t(im.width) * size_t(im.height) * 4);
  for (size_t i = 0, n = size_t(im.width) * size_t(im.height); i < n; ++i) {
    g_rgba[i * 4] = im.rgb[i * 3];
    g_rgba[i * 4 + 1] = im.rgb[i * 3 + 1];
    g_rgba[i * 4 + 2] = im.rgb[i * 3 + 2];
    g_rgba[i * 4 + 3] = 0xFF;
  }
  return g_rgba.data();
}
EMSCRIPTEN_KEEPALIVE int web_width() { return g_width; }
EMSCRIPTEN_KEEPALIVE int web_height() { return g_height; }
EMSCRIPTEN_KEEPALIVE int web_dirty_top() { return g_dirty_top; }
EMSCRIPTEN_KEEPALIVE int web_dirty_bottom() { return g_dirty_bottom; }

} // extern "C"
