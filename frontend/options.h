#ifndef KORVANE_FRONTEND_OPTIONS_H
#define KORVANE_FRONTEND_OPTIONS_H

#include <string>

#include "platform/sim/machine.h"
#include "platform/sim/run.h"

namespace frontend {

// Runs the program on m in the terminal with ncurses; returns the exit
// code of the run.
int run_terminal(sim::Machine &m);

} // namespace frontend

#endif
