// libFuzzer target: damaged captures, loaded and, where they load, run.
#include "tests/fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::DamagedCapture(data, size);
  return 0;
}
