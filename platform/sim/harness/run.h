// Running the program on a simulated PC: headless with a key script, and
// the key script format itself.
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
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/harness/screen.h"

// The program's entry point (shell/main.cpp, built as korvane_main on the
// host).
int korvane_main();

namespace sim {

class Machine;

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
