#ifndef KORVANE_FRONTEND_OPTIONS_H
#define KORVANE_FRONTEND_OPTIONS_H

#include <string>

#include "platform/sim/core/profile.h"
#include "platform/sim/core/simulated_pc.h"
#include "platform/sim/harness/run.h"

namespace frontend {

// Runs the program on m in the terminal with ncurses; returns the exit
// code of the run.
int run_terminal(sim::Machine &m);

// The profile --profile names: an existing file (whatever its name), else
// a built-in profile; ProfileError naming both when it is neither.
sim::Profile load_profile(const std::string &name);
// Whether load_profile reads name as a file rather than a built-in
// profile.
bool profile_is_file(const std::string &name);
// A short name for the profile: a file's name without folder and
// extension.
std::string profile_label(const std::string &name);
// Whether the profile's processor is below a 386, where KORVANE.COM
// refuses to run; what the report and the terminal then say.
bool below_386(const sim::Profile &p);
extern const char kBelow386[];
// Why path cannot take output ("" when it can): output_problem, and a
// device that refuses data (/dev/full).
std::string writable_problem(const std::string &path);

} // namespace frontend

#endif
