/*
 * Builds a simulated machine from TOML profile text, makes it current and sets up the console,
 * then plays a key script on it and turns screen rows into text for comparison.
 */
#include "tests/support/sim_run.h"

#include "console/screen.h"
#include "platform/sim/core/profile.h"

namespace testing_support {

std::unique_ptr<sim::Machine> MakeMachine(const std::string &extra_toml,
                                          const std::string &base) {
  sim::Profile p = sim::Profile::builtin(base);
  if (!extra_toml.empty())
    p = sim::Profile::merge(std::move(p),
                            sim::Profile::parse(extra_toml, "test.toml"));
  auto m = sim::build_machine(p, sim::TimeMode::Virtual);
  sim::set_current(m.get());
  InitConsole(); // as at program start
  return m;
}

// The machine is destroyed on return, so a test that inspects memory or DOS state afterwards calls
// MakeMachine itself; keys replaces whatever opts.keys held.
sim::RunResult RunKorvane(const std::string &keys,
                          const std::string &extra_toml, sim::RunOptions opts,
                          const std::string &base) {
  auto m = MakeMachine(extra_toml, base);
  opts.keys = keys;
  return sim::run_headless(*m, opts);
}

std::string Trimmed(const sim::Snapshot &s, int y) {
  std::string l = s.line(y);
  while (!l.empty() && l.back() == ' ')
    l.pop_back();
  return l;
}

std::string RowText(const sim::Snapshot &s, int y, int x, int last) {
  // Both end columns count: the defaults 16 and 79 read 79 - 16 + 1 = 64 cells.
  std::string t = s.raw(y, x, last - x + 1);
  while (!t.empty() && t.back() == ' ')
    t.pop_back();
  return t;
}

std::string Answer(const char *n, const char *match, const char *out) {
  return std::string("[[answer]]\nint = ") + n + "\n" + match + "\nout = { " +
         out + " }\n";
}

std::string ProfileErrorOf(const std::string &text, const std::string &file) {
  try {
    // Parsing and building share the try, so a ProfileError from either step is reported; other
    // exceptions pass through.
    sim::build_machine(sim::Profile::parse(text, file), sim::TimeMode::Virtual);
  } catch (const sim::ProfileError &e) {
    return e.what();
  }
  return "(no error)";
}

} // namespace testing_support
