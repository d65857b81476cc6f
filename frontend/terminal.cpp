#include "frontend/options.h"

#include <cstdio>

namespace frontend {
int run_terminal(sim::Machine &) {
  std::fprintf(stderr, "korvane-sim: terminal mode not built yet\n");
  return 2;
}
} // namespace frontend
