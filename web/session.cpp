// The program on a simulated PC, run on behalf of a web page: the
// machine, the keys the page sends, the screen it shows, and the waits in
// which the page gets its turn. Built for the browser (korvane_web.cpp
// binds it to the page) and for the host's tests (which stand in for the
// page).
//
// The program runs in its own loop and never returns to the page by
// itself. Where it waits (polling the keyboard with nothing new, or in a
// delay) the machine's hooks take the screen and call web_sleep, which in
// the browser returns to the page until a key, a stop or a timer resumes
// the program where it stood. Keys from the page are queued and handed to
// the keyboard one at a time, each once the program has read the byte
// before, so that quick taps are not lost.
//
// Two kinds of time: real (people; the clock runs as the wall clock) and
// virtual (tests: the machine's time moves only as the program runs, and
// stops while the program has waited 300 ms with no change, so that
// screens come out as a headless run makes them).
#include "web/session.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/chips/keyboard.h"
#include "platform/sim/core/device.h"
#include "platform/sim/core/profile.h"
#include "platform/sim/harness/run.h"

namespace {

enum State { kNone, kRunning, kWaiting, kEnded };

// How long the program must wait with nothing changing to count as idle.
constexpr uint64_t kIdleUs = 300 * 1000;
// Shortest hold of a key: a key that goes up as it goes down is never
// seen (as a headless run's press, 100 ms).
constexpr uint64_t kMinHoldUs = 100 * 1000;
// Longest sleep while the program waits for a key in real time.
constexpr uint64_t kMaxSleepUs = 1000 * 1000;

struct Input {
  const sim::KeyDef *key;
  bool down;
};

struct Session {
  std::unique_ptr<sim::Machine> m;
  sim::Keyboard *kbd = nullptr;
  bool virtual_time = false;
  State state = kNone;
  int exit_code = 0;
  bool stop = false;
  std::string error; // why the last load failed, or why the run broke
  // Keys from the page, in order; applied one at a time. Presses are taken
  // while fewer than kMaxQueuedPresses inputs wait; releases always fit
  // (after merge_queue: at most one per press queued or key down).
  Input queue[3 * 128];
  size_t queued = 0;
  bool refused[128] = {};     // a press refused: its release is dropped too
  unsigned expect = 0;        // keyboard deliveries once the last input is in
  uint64_t made_us[128] = {}; // when each scan code last went down
  bool down[128] = {};
  // The latest make, in the machine's and in real time.
  uint64_t make_us = 0, make_wall_us = 0;
  // What the page shows.
  sim::Snapshot shown;
  bool shown_valid = false;
  // Text rows changed since the page last took the screen.
  int dirty_first = sim::Snapshot::kRows, dirty_last = -1;
  // Idle tracking: the machine's time of the last change.
  uint64_t last_change_us = 0;
  unsigned last_deliveries = 0;
  bool idle = false;
  uint64_t last_yield_real_us = 0;
  unsigned polls = 0;
};

Session g;
std::string g_text; // web_text's result
uint8_t g_cells[4000];
std::string g_machines; // web_machines' result

uint64_t wall_us() { return web_wall_us(); }

// Takes the screen for the page when it changed; true if it did.
bool refresh() {
  const sim::Snapshot s = sim::snapshot(*g.m);
  if (g.shown_valid && s == g.shown)
    return false;
  // The text rows that changed, so that the page copies only those.
  int first = 0, last = sim::Snapshot::kRows - 1;
  if (g.shown_valid && s.mode == g.shown.mode) {
    const bool cursor_moved = s.cursor_hidden != g.shown.cursor_hidden ||
                              s.cursor_row != g.shown.cursor_row ||
                              s.cursor_col != g.shown.cursor_col ||
                              s.cursor_shape != g.shown.cursor_shape;
    auto changed = [&](int r) {
      if (cursor_moved && (r == s.cursor_row || r == g.shown.cursor_row))
        return true;
      for (int c = 0; c < sim::Snapshot::kCols; ++c)
        if (!(s.cells[r][c] == g.shown.cells[r][c]))
          return true;
      return false;
    };
    while (first < last && !changed(first))
      ++first;
    while (last > first && !changed(last))
      --last;
  }
  if (g.shown_valid && s.mode != g.shown.mode) {
    first = 0;
    last = sim::Snapshot::kRows - 1;
  }
  g.shown = s;
  g.shown_valid = true;
  g.dirty_first = std::min(g.dirty_first, first);
  g.dirty_last = std::max(g.dirty_last, last);
  g.last_change_us = g.m->now_us();
  web_drawn();
  return true;
}

// Inputs a full queue is still to take a press: beyond this, a press
// (and later its release) is refused.
constexpr size_t kMaxQueuedPresses = 128;

// Drops the queued inputs that would change nothing once applied (a press
// of a key down by then: the browser's repeats; a release of a key up),
// as apply_input would.
void merge_queue() {
  bool down[128];
  std::copy(g.down, g.down + 128, down);
  size_t kept = 0;
  for (size_t i = 0; i < g.queued; ++i) {
    const Input in = g.queue[i];
    const uint8_t code = in.key->scan & 0x7F;
    if (down[code] == in.down)
      continue;
    down[code] = in.down;
    g.queue[kept++] = in;
  }
  g.queued = kept;
}

// Whether the key is down once the queued inputs are applied.
bool down_once_queued(uint8_t code) {
  for (size_t i = g.queued; i-- > 0;)
    if ((g.queue[i].key->scan & 0x7F) == code)
      return g.queue[i].down;
  return g.down[code];
}

// A key is down on the keyboard (its release not handed on yet).
bool any_down() {
  return std::find(g.down, g.down + 128, true) != g.down + 128;
}

// Ends the run, inside the program's call stack, once the page stopped it.
void check_stop() {
  if (g.stop)
    throw sim::StopRun{-1, "stopped by the page"};
}

// Hands the next queued key to the keyboard once the program has read
// every byte of the one before (the keyboard delivered them all and the
// program has polled since: this poll found nothing new).
void apply_input() {
  if (!g.queued || g.kbd->deliveries() < g.expect)
    return;
  const Input in = g.queue[0];
  std::memmove(g.queue, g.queue + 1, --g.queued * sizeof g.queue[0]);
  const uint8_t code = in.key->scan & 0x7F;
  uint64_t t = g.m->now_us();
  if (in.down) {
    if (g.down[code])
      return;
    g.down[code] = true;
    g.made_us[code] = t;
    g.make_us = t;
    g.make_wall_us = wall_us();
    g.kbd->make_at(*g.m, *in.key, t);
  } else {
    if (!g.down[code])
      return;
    g.down[code] = false;
    if (t < g.made_us[code] + kMinHoldUs)
      t = g.made_us[code] + kMinHoldUs;
    g.kbd->break_at(*g.m, *in.key, t);
  }
  g.expect = g.kbd->deliveries() + (in.key->extended ? 2 : 1);
  g.idle = false;
  g.last_change_us = g.m->now_us();
  if (g.m->time_mode == sim::TimeMode::Real)
    g.m->advance_us(0); // what fell due now
}

// How long the program may sleep while it waits for a key in real time:
// until the clock it shows turns to its next second, while a key is held
// or the bytes of the last key handed on are still to come the next event
// (a repeat, a break behind its minimum hold), and until the wait counts
// as idle the
// moment it does. A key from the page wakes it sooner. The devices'
// other events (the timer's ticks, mouse packets) change nothing on the
// screen by themselves; they run when the program wakes.
int sleep_ms(const sim::Machine &m) {
  const uint64_t now = m.now_us();
  const int64_t clock_us = m.clock_base * 1000000 + int64_t(now);
  uint64_t wait =
      1000000 - uint64_t(((clock_us % 1000000) + 1000000) % 1000000);
  const uint64_t next = m.next_event_us();
  if (next != UINT64_MAX && (any_down() || g.kbd->deliveries() < g.expect))
    wait = std::min(wait, next > now ? next - now : 0);
  if (!g.idle && g.last_change_us + kIdleUs > now)
    wait = std::min(wait, g.last_change_us + kIdleUs - now);
  wait = std::min(wait, kMaxSleepUs);
  return int((wait + 999) / 1000);
}

void on_idle_poll(sim::Machine &m) {
  check_stop();
  apply_input();
  if (g.kbd->deliveries() != g.last_deliveries) {
    g.last_deliveries = g.kbd->deliveries();
    g.last_change_us = m.now_us();
  }
  if (m.time_mode == sim::TimeMode::Real) {
    refresh();
    g.state = kWaiting;
    if (!g.idle && !g.queued && !any_down() &&
        m.now_us() - g.last_change_us >= kIdleUs) {
      g.idle = true;
      web_became_idle();
    }
    web_sleep(g.queued ? 0 : sleep_ms(m));
    check_stop();
    g.state = kRunning;
    m.advance_us(0); // catch the machine's clock up with real time
    return;
  }
  // Virtual time: the screen is looked at every 10 ms of the machine's
  // time, and the browser gets its turn every 10 ms of real time.
  if (++g.polls % 100 == 0)
    refresh();
  // A key held down (its release not sent yet) is held for as long in
  // the machine's time as in real time: the machine waits for the clock
  // rather than repeat the key as fast as it runs.
  if (any_down()) {
    const uint64_t ran = m.now_us() - g.make_us;
    const uint64_t real = wall_us() - g.make_wall_us;
    if (ran > real) {
      const uint64_t ahead_ms = (ran - real) / 1000 + 1;
      web_sleep(int(ahead_ms > 50 ? 50 : ahead_ms));
      check_stop();
      g.last_yield_real_us = wall_us();
    }
  }
  // Idle: nothing queued, no key held (its repeats are to come), and 300
  // ms with no change.
  if (!g.queued && !any_down() && m.now_us() - g.last_change_us >= kIdleUs) {
    refresh();
    if (m.now_us() - g.last_change_us >= kIdleUs) {
      g.idle = true;
      g.state = kWaiting;
      web_became_idle();
      // Time stands still until the page sends a key (or stops the run).
      while (!g.queued) {
        web_sleep(-1);
        check_stop();
      }
      g.state = kRunning;
      g.last_change_us = m.now_us();
      g.last_yield_real_us = wall_us();
      return;
    }
  }
  if (wall_us() - g.last_yield_real_us >= 10000) {
    web_sleep(0);
    check_stop();
    g.last_yield_real_us = wall_us();
  }
}

// A delay in real time: sleep until it is over, drawing what changed.
void on_real_wait(sim::Machine &m, uint64_t until_us) {
  while (m.real_now_us() < until_us) {
    check_stop();
    refresh();
    const uint64_t left_ms = (until_us - m.real_now_us() + 999) / 1000;
    web_sleep(int(left_ms > 50 ? 50 : left_ms));
  }
  check_stop();
}

std::string json_string(const std::string &s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

int load(sim::Profile p) {
  g.m = sim::build_machine(p, g.virtual_time ? sim::TimeMode::Virtual
                                             : sim::TimeMode::Real);
  g.kbd = g.m->find<sim::Keyboard>();
  g.state = kRunning;
  return 0;
}

void reset(bool virtual_time) {
  g = Session{};
  g.virtual_time = virtual_time;
}

} // namespace

// The built-in machines as a JSON array of {name, description, group (its
// title), below386}.
const char *web_machines() {
  if (g_machines.empty()) {
    g_machines = "[";
    for (const sim::BuiltinEntry &e : sim::Profile::builtin_entries()) {
      if (g_machines.size() > 1)
        g_machines += ",";
      g_machines +=
          "{\"name\":" + json_string(e.name) +
          ",\"description\":" + json_string(e.description) +
          ",\"group\":" + json_string(sim::profile_group_title(e.group)) +
          ",\"below386\":" + (e.below_386 ? "true" : "false") + "}";
    }
    g_machines += "]";
  }
  return g_machines.c_str();
}

// The built-in machines' names as a JSON array: quick, read no profile.
const char *web_machine_names() {
  static std::string names;
  if (names.empty()) {
    names = "[";
    for (const std::string &n : sim::Profile::builtin_names())
      names += (names.size() > 1 ? "," : "") + json_string(n);
    names += "]";
  }
  return names.c_str();
}

// Builds the machine of a built-in profile (builtin) or of a profile's
// text (len bytes) named name; 0, or 1 with the reason in web_error().
int web_load(int builtin, const char *name, const char *text, int len,
             int virtual_time) {
  reset(virtual_time != 0);
  try {
    if (builtin)
      return load(sim::Profile::builtin(name));
    return load(sim::Profile::parse(std::string(text, size_t(len)), name));
  } catch (const std::exception &e) { // ProfileError and the like
    g.error = e.what();
  }
  g.m.reset();
  return 1;
}

const char *web_error() { return g.error.c_str(); }

// Runs the loaded machine's program to its end (called through asyncify:
// it returns to the browser wherever the program waits). The exit code,
// or -1 when the page stopped it or the simulation failed (web_error).
int web_run() {
  if (!g.m)
    return -1;
  g.last_yield_real_us = wall_us();
  g.state = kRunning;
  int code = -1;
  try {
    code =
        sim::run_program(*g.m, sim::RunHooks{on_idle_poll, on_real_wait}).code;
  } catch (const std::exception &e) {
    g.error = e.what();
  }
  g.exit_code = code;
  g.state = kEnded;
  g.queued = 0;
  refresh();
  return code;
}

// Queues a key by its key script name: 1, or 0 for a name no key has, 2
// for a press refused because the queue is full (its release is then
// refused as well, so that no key stays down).
int web_key(const char *name, int down) {
  const sim::KeyDef *k = sim::key_by_name(name);
  if (!k)
    return 0;
  if (!g.m || g.state == kEnded)
    return 1;
  const uint8_t code = k->scan & 0x7F;
  constexpr size_t kSize = sizeof g.queue / sizeof g.queue[0];
  if (down) {
    if (g.queued >= kMaxQueuedPresses)
      merge_queue();
    if (g.queued >= kMaxQueuedPresses) {
      if (down_once_queued(code))
        return 1; // a repeat: merged
      g.refused[code] = true;
      return 2;
    }
    g.refused[code] = false;
  } else {
    if (g.refused[code]) {
      g.refused[code] = false;
      return 2;
    }
    if (g.queued == kSize)
      merge_queue();
    if (g.queued == kSize) // cannot be: a release per press or held key
      return 2;
  }
  g.queue[g.queued++] = Input{k, down != 0};
  g.idle = false;
  return 1;
}

void web_stop() { g.stop = true; }

// 0 none, 1 running, 2 waiting for a key, 3 ended.
int web_state() { return g.state; }
int web_exit_code() { return g.exit_code; }
// Waited for a key 300 ms of the machine's time with no change.
int web_idle() { return g.idle && !g.queued; }

const sim::Snapshot *web_screen(int *first, int *last) {
  if (!g.shown_valid)
    return nullptr;
  *first = g.dirty_first;
  *last = g.dirty_last;
  g.dirty_first = sim::Snapshot::kRows;
  g.dirty_last = -1;
  return &g.shown;
}

// The text screen as the machine holds it now: 2000 character and
// attribute byte pairs.
const uint8_t *web_cells() {
  if (!g.m)
    return nullptr;
  const sim::Snapshot s = sim::snapshot(*g.m);
  for (int r = 0; r < sim::Snapshot::kRows; ++r)
    for (int c = 0; c < sim::Snapshot::kCols; ++c) {
      g_cells[(r * 80 + c) * 2] = s.cells[r][c].ch;
      g_cells[(r * 80 + c) * 2 + 1] = s.cells[r][c].attr;
    }
  return g_cells;
}

// The screen as drawn, as UTF-8 text (25 lines).
const char *web_text() {
  g_text = g.shown_valid ? g.shown.text() : "";
  return g_text.c_str();
}
