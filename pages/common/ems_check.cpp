#include "pages/common/ems_check.h"

const char kEmsName[9] = "EMMXXXX0";

bool EmsPresent(FARPTR v, char *name) {
  if (!Int67Set(v))
    return false;
  peekbuf(v.seg, 0x000A, name, 8);
  return EmsNamed(name);
}
