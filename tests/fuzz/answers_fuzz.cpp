// libFuzzer target: hostile machine answers driving every page.
#include "tests/fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::HostileAnswers(data, size);
  return 0;
}
