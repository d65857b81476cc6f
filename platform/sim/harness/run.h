// Running the program on a simulated PC: the run loop every front-end
// shares, the headless run with a key script, and the key script format.
//
// Key script: comma-separated steps.
//   KEY           press and release KEY (make, hold, break, settle)
//   hold:KEY:MS   hold KEY for MS milliseconds (typematic repeats), release;
//                 MS at least 1 (a key released as it goes down is never
//                 seen)
//   down:KEY      make only;  up:KEY  break only
//   wait:MS       let MS milliseconds pass
// KEY is a letter or digit, Enter, Esc, Space, Tab, Backspace, F1-F12, Up,
// Down, Left, Right, PgUp, PgDn, Home, End, Ins, Del, or a key of the
// numeric keypad: KP0-KP9, KPPeriod (their cursor-key scan codes, no
// E0h prefix).
#ifndef KORVANE_SIM_RUN_H
#define KORVANE_SIM_RUN_H

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/harness/screen.h"

// The program's entry point (shell/main.cpp, built as korvane_main on the
// host).
int korvane_main();

namespace sim {

class Machine;

// --- the run loop --------------------------------------------------------
// What a front-end adds to a run: how keys arrive, how time passes, how
// the screen is shown, when to stop.
struct RunHooks {
  // The program polled the keyboard and found nothing new: hand on keys,
  // draw, wait, or end the run (throw StopRun).
  std::function<void(Machine &)> idle_poll;
  // Real time only: a delay until real time reaches until_us (may throw
  // StopRun). Without it the machine just sleeps.
  std::function<void(Machine &, uint64_t until_us)> real_wait;
};

// Thrown by a hook to end the run before the program ends.
struct StopRun {
  int code;        // the run's exit code
  std::string why; // what the program was doing, for the front-end to say
};

struct ProgramEnd {
  enum How {
    Returned, // from its entry point
    Exited,   // by the DOS exit call
    Stopped,  // by a hook (StopRun)
    Limit,    // past the machine's virtual time limit
  } how = Returned;
  int code = 0;    // the program's, the stop's; 0 at the limit
  std::string why; // Stopped, Limit
};

// Runs the program on m, the current machine meanwhile, with the hooks
// installed. Whatever way the run ends (an exception other than those
// above passes through), the hooks are taken away and the machine's
// pending events dropped: they may refer to the front-end's state.
ProgramEnd run_program(Machine &m, const RunHooks &hooks);

// --- the headless run ----------------------------------------------------
// Longest step (hold, wait) and longest key timing option: 24 hours.
constexpr uint32_t kMaxStepMs = 24u * 3600 * 1000;

struct KeyStep {
  enum Kind { Press, Hold, Make, Break, Wait } kind = Press;
  std::string key; // key name as written
  uint32_t ms = 0; // Hold and Wait
  std::string text() const;
};

struct KeyScriptError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};
std::vector<KeyStep> parse_keyscript(const std::string &script);

// Timings are at most kMaxStepMs; run_headless refuses others (and a
// script longer than limit_ms) with KeyScriptError.
struct RunOptions {
  std::string keys;
  uint32_t press_ms = 100;  // how long a pressed key is held (at least 1)
  uint32_t settle_ms = 400; // pause after a key's release
  // After the script: how long the program may go on waiting for a key
  // before the run ends.
  uint32_t idle_ms = 1000;
  // Virtual time limit of the run (from its start): the run ends with
  // End::Limit.
  uint64_t limit_ms = 3600 * 1000;
  bool dump_each = false; // snapshot after every step
};

// The exit code of a headless run whose key script ran out while the
// program still waited for keys: never one the program gives (0 after a
// confirmed quit, 1 after T).
constexpr int kExitScriptUsedUp = 4;

struct RunResult {
  enum class End { Exit, ScriptDone, Limit } end = End::Exit;
  int exit_code = 0; // the program's; kExitScriptUsedUp for ScriptDone
  std::string where; // for ScriptDone and Limit: what the program was doing
  struct Dump {
    std::string step;
    Snapshot screen;
  };
  std::vector<Dump> dumps; // with dump_each: one per step
  Snapshot screen;         // at the end
  std::string stdout_text; // what went to a redirected standard output
};

// Runs the program on m (virtual time) with the key script of opts.
RunResult run_headless(Machine &m, const RunOptions &opts);

} // namespace sim

#endif
