// The browser's side of the session (session.cpp): waits that return to
// the page through asyncify, and the screen drawn as the PNG pictures draw
// it, in RGBA pixels for the page's canvas.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/version.h"
#include "frontend/picture.h"
#include "frontend/walk.h"
#include "korvane_commit.h"
#include "platform/sim/core/profile.h"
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
std::string g_report;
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
// The report of a machine (format "text", "md", "bbcode" or "html") made
// by the command-line tool's own code, as korvane-sim --report --profile
// NAME makes it in the file's folder: a built-in profile by name, or a
// file's text (len bytes) under its name. Its length, or -1 with the reason in
// web_report_text(). Called on a module of its own: the walk runs the
// program, whose state is the running session's.
EMSCRIPTEN_KEEPALIVE int web_report(int builtin, const char *name,
                                    const char *text, int len,
                                    const char *format) {
  std::string profile = name;
  if (!builtin) {
    // The file under its own name (the name only: a path in it names no
    // folder here) in a folder of its own, the report made there.
    const size_t slash = profile.find_last_of("/\\");
    if (slash != std::string::npos)
      profile = profile.substr(slash + 1);
    if (profile.empty() || profile == "." || profile == "..")
      profile = "profile.toml";
    mkdir("/profile", 0700);
    std::ofstream f("/profile/" + profile, std::ios::binary | std::ios::trunc);
    f.write(text, len);
    if (!f || chdir("/profile") != 0) {
      g_report = "cannot keep the file for the report";
      return -1;
    }
  }
  const std::string out = "/report.out";
  std::remove(out.c_str());
  frontend::ReportOptions o;
  o.format = format;
  o.output = out;
  std::string bad;
  o.pages = frontend::report_pages("", &bad); // the report's own choice
  o.made_by = "the System Korvane web page " KORVANE_RELEASE
              " (commit " KORVANE_COMMIT ")";
  const int rc = frontend::run_report(profile, o);
  std::ifstream in(out, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  g_report = s.str();
  std::remove(out.c_str());
  if (!builtin) {
    std::remove(profile.c_str());
    chdir("/");
  }
  if (rc == 2 || g_report.empty()) {
    g_report = "the report could not be made";
    return -1;
  }
  return int(g_report.size());
}
EMSCRIPTEN_KEEPALIVE const char *web_report_text() { return g_report.c_str(); }

// The menu's pages as a JSON array of {name, slug}, in menu order.
EMSCRIPTEN_KEEPALIVE const char *web_pages() {
  static std::string json;
  if (json.empty()) {
    json = "[";
    for (int i = 0; i < frontend::kMenuEntryCount; ++i)
      json += std::string(i ? "," : "") + "{\"name\":\"" +
              frontend::menu_entry(i).name + "\",\"slug\":\"" +
              frontend::menu_entry(i).slug + "\"}";
    json += "]";
  }
  return json.c_str();
}
// The loader's limit of a profile's size.
EMSCRIPTEN_KEEPALIVE int web_max_profile_bytes() {
  return int(sim::kMaxProfileBytes);
}

EMSCRIPTEN_KEEPALIVE int web_width() { return g_width; }
EMSCRIPTEN_KEEPALIVE int web_height() { return g_height; }
EMSCRIPTEN_KEEPALIVE int web_dirty_top() { return g_dirty_top; }
EMSCRIPTEN_KEEPALIVE int web_dirty_bottom() { return g_dirty_bottom; }

} // extern "C"
