// libFuzzer target: what korvane-sim writes of a hostile profile.
#include "tests/fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Outputs(data, size);
  return 0;
}
