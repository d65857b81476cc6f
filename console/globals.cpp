// Storage of the globals shared across the product code.
#include "console/machine.h"
#include "console/shared.h"

REGS regs, inregs, outregs;
SREGS segregs;

word version;
byte major, minor;
