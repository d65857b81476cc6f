// libFuzzer target: the profile loader.
#include "tests/fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::ProfileLoader(data, size);
  return 0;
}
