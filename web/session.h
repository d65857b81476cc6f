// The program run on behalf of a web page (session.cpp): what the page
// calls, and what the page provides.
#ifndef KORVANE_WEB_SESSION_H
#define KORVANE_WEB_SESSION_H

#include <cstdint>

#include "platform/sim/harness/screen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#define KORVANE_WEB_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define KORVANE_WEB_EXPORT
#endif

extern "C" {

// --- provided by the page (korvane_web.cpp; a test's stand-in) --------
// Gives the page its turn: back after ms (at once for 0, only at a key or
// a stop for ms < 0), or sooner when the page sends a key or stops.
void web_sleep(int ms);
// The screen changed (web_screen has it).
void web_drawn();
// The program has waited for a key 300 ms with no change (web_idle).
void web_became_idle();
// Real time in microseconds, from any fixed start.
uint64_t web_wall_us();

// --- called by the page ------------------------------------------------
// The built-in machines as a JSON array of {name, description, group
// (the title of its group), below386 (KORVANE.COM needs a 386)}.
KORVANE_WEB_EXPORT const char *web_machines();
// Their names alone (web_machines reads every profile; this none).
KORVANE_WEB_EXPORT const char *web_machine_names();
// Builds the machine of a built-in profile (builtin) or of a profile's
// text (len bytes) named name, in virtual or real time; 0, or 1 with the
// loader's error in web_error() (the terminal's line without the
// program's name).
KORVANE_WEB_EXPORT int web_load(int builtin, const char *name, const char *text,
                                int len, int virtual_time);
KORVANE_WEB_EXPORT const char *web_error();
// Runs the loaded machine's program to its end; its exit code, or -1 when
// the page stopped it (web_stop) or the simulation failed (web_error).
KORVANE_WEB_EXPORT int web_run();
// Queues a key by its key script name, down or up: 1; 0 for a name no
// key has; 2 for a press refused as the queue is full, and then for its
// release (a key never stays down). A press of a key already down (a
// repeat) is merged away before a press is refused.
KORVANE_WEB_EXPORT int web_key(const char *name, int down);
// Ends the run at the program's next wait.
KORVANE_WEB_EXPORT void web_stop();
// 0 nothing loaded, 1 running, 2 waiting for a key, 3 ended.
KORVANE_WEB_EXPORT int web_state();
KORVANE_WEB_EXPORT int web_exit_code();
// Waited for a key 300 ms of the machine's time with no change, and no
// key queued or held.
KORVANE_WEB_EXPORT int web_idle();
// The text screen as the machine holds it now: 2000 character and
// attribute byte pairs.
KORVANE_WEB_EXPORT const uint8_t *web_cells();
// The screen as last taken, as UTF-8 text (25 lines).
KORVANE_WEB_EXPORT const char *web_text();

} // extern "C"

// The screen as last taken (null before the first), and the text rows
// [*first, *last] that changed since the last call (none: first > last).
const sim::Snapshot *web_screen(int *first, int *last);

#endif
