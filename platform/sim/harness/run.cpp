#include "platform/sim/harness/run.h"

#include <cstdlib>
#include <sstream>

#include "platform/sim/chips/keyboard.h"
#include "platform/sim/core/simulated_pc.h"
#include "platform/sim/core/text_forms.h"
#include "platform/sim/dos/dos.h"

namespace sim {

namespace {

std::vector<std::string> split(const std::string &s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

std::string trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t\n");
  if (a == std::string::npos)
    return "";
  size_t b = s.find_last_not_of(" \t\n");
  return s.substr(a, b - a + 1);
}

uint32_t parse_ms(const std::string &s, const std::string &step, uint32_t min) {
  uint64_t v = 0;
  if (!parse_count(s, kMaxStepMs, &v) || v < min)
    throw KeyScriptError("bad milliseconds in step '" + step + "' (" +
                         std::to_string(min) + " to " +
                         std::to_string(kMaxStepMs) + ")");
  return uint32_t(v);
}

void need_key(const std::string &name, const std::string &step) {
  if (!key_by_name(name))
    throw KeyScriptError("unknown key '" + name + "' in step '" + step + "'");
}

} // namespace

std::string KeyStep::text() const {
  switch (kind) {
  case Press:
    return key;
  case Hold:
    return "hold:" + key + ":" + std::to_string(ms);
  case Make:
    return "down:" + key;
  case Break:
    return "up:" + key;
  case Wait:
    return "wait:" + std::to_string(ms);
  }
  return "";
}

std::vector<KeyStep> parse_keyscript(const std::string &script) {
  std::vector<KeyStep> steps;
  if (trim(script).empty())
    return steps;
  for (const std::string &raw : split(script, ',')) {
    std::string s = trim(raw);
    if (s.empty())
      throw KeyScriptError("empty step in key script");
    std::vector<std::string> parts = split(s, ':');
    KeyStep k;
    if (parts.size() == 1) {
      k.kind = KeyStep::Press;
      k.key = s;
      need_key(k.key, s);
    } else if (parts[0] == "wait" && parts.size() == 2) {
      k.kind = KeyStep::Wait;
      k.ms = parse_ms(parts[1], s, 0);
    } else if (parts[0] == "hold" && parts.size() == 3) {
      k.kind = KeyStep::Hold;
      k.key = parts[1];
      need_key(k.key, s);
      k.ms = parse_ms(parts[2], s, 1); // a key up as it goes down is never seen
    } else if ((parts[0] == "down" || parts[0] == "up") && parts.size() == 2) {
      k.kind = parts[0] == "down" ? KeyStep::Make : KeyStep::Break;
      k.key = parts[1];
      need_key(k.key, s);
    } else {
      throw KeyScriptError("cannot read step '" + s + "'");
    }
    steps.push_back(k);
  }
  return steps;
}

ProgramEnd run_program(Machine &m, const RunHooks &hooks) {
  // Undoes the installation however the run ends.
  struct Installed {
    Machine &m;
    ~Installed() {
      m.on_idle_poll = nullptr;
      m.on_real_wait = nullptr;
      m.clear_events();
    }
  } installed{m};
  set_current(&m);
  m.on_idle_poll = hooks.idle_poll;
  m.on_real_wait = hooks.real_wait;
  ProgramEnd end;
  try {
    end.code = korvane_main();
    end.how = ProgramEnd::Returned;
  } catch (const ProgramExit &e) {
    end.how = ProgramEnd::Exited;
    end.code = e.code;
  } catch (const StopRun &e) {
    end.how = ProgramEnd::Stopped;
    end.code = e.code;
    end.why = e.why;
  } catch (const RunLimit &e) {
    end.how = ProgramEnd::Limit;
    end.why = e.why;
  }
  return end;
}

RunResult run_headless(Machine &m, const RunOptions &opts) {
  std::vector<KeyStep> steps = parse_keyscript(opts.keys);
  if (opts.press_ms < 1 || opts.press_ms > kMaxStepMs ||
      opts.settle_ms > kMaxStepMs || opts.idle_ms > kMaxStepMs)
    throw KeyScriptError("key timings are 1 (press) or 0 (settle, idle) to " +
                         std::to_string(kMaxStepMs) + " ms");
  if (opts.limit_ms < 1)
    throw KeyScriptError("the time limit is at least 1 ms");
  uint64_t script_ms = 0;
  for (const KeyStep &s : steps)
    script_ms += s.kind == KeyStep::Press  ? opts.press_ms + opts.settle_ms
                 : s.kind == KeyStep::Hold ? s.ms + opts.settle_ms
                 : s.kind == KeyStep::Wait ? s.ms
                                           : opts.settle_ms;
  if (script_ms > opts.limit_ms)
    throw KeyScriptError("the key script takes " + std::to_string(script_ms) +
                         " ms, longer than the run's time limit of " +
                         std::to_string(opts.limit_ms) + " ms");
  RunResult res;
  Keyboard *kbd = m.find<Keyboard>();

  uint64_t t = m.now_us();
  const uint64_t press = opts.press_ms * 1000ull;
  const uint64_t settle = opts.settle_ms * 1000ull;
  std::string last_step = "(none)";
  for (size_t i = 0; i < steps.size(); ++i) {
    const KeyStep &s = steps[i];
    const KeyDef *k = s.kind == KeyStep::Wait ? nullptr : key_by_name(s.key);
    switch (s.kind) {
    case KeyStep::Press:
      kbd->make_at(m, *k, t);
      kbd->break_at(m, *k, t + press);
      t += press + settle;
      break;
    case KeyStep::Hold:
      kbd->make_at(m, *k, t);
      kbd->break_at(m, *k, t + s.ms * 1000ull);
      t += s.ms * 1000ull + settle;
      break;
    case KeyStep::Make:
      kbd->make_at(m, *k, t);
      t += settle;
      break;
    case KeyStep::Break:
      kbd->break_at(m, *k, t);
      t += settle;
      break;
    case KeyStep::Wait:
      t += s.ms * 1000ull;
      break;
    }
    std::string label = "step " + std::to_string(i + 1) + ": " + s.text();
    m.at(t, [&res, &last_step, label, dump = opts.dump_each](Machine &mm) {
      last_step = label;
      if (dump)
        res.dumps.push_back(RunResult::Dump{label, snapshot(mm)});
    });
  }
  const uint64_t end_us = t + opts.idle_ms * 1000ull;
  m.time_limit_us = m.now_us() + opts.limit_ms * 1000ull;
  RunHooks hooks;
  hooks.idle_poll = [end_us, &last_step](Machine &mm) {
    if (mm.now_us() < end_us)
      return;
    Snapshot s = snapshot(mm);
    auto text = [&s](int y, int x, int len) {
      std::string u;
      for (char c : s.raw(y, x, len))
        u += cp437_utf8(uint8_t(c));
      return trim(u);
    };
    std::ostringstream o;
    o << "key script used up after " << last_step
      << "; the program waits for a key at " << mm.now_us() / 1000
      << " ms (panel caption '" << text(2, 17, 12) << "', status bar '"
      << text(25, 2, 40) << "')";
    throw StopRun{kExitScriptUsedUp, o.str()};
  };

  // The events set above refer to this run's locals: run_program drops
  // them.
  const ProgramEnd end = run_program(m, hooks);
  res.end = end.how == ProgramEnd::Stopped ? RunResult::End::ScriptDone
            : end.how == ProgramEnd::Limit ? RunResult::End::Limit
                                           : RunResult::End::Exit;
  res.exit_code = end.code;
  res.where = end.why;
  res.screen = snapshot(m);
  if (Dos *d = m.find<Dos>())
    res.stdout_text = d->captured;
  return res;
}

} // namespace sim
