// KCAPTURE: writes a machine profile of the machine it runs on to standard
// output (KCAPTURE > MYPC.TOM), for korvane-sim --profile MYPC.TOM.
#include "capture/capture.h"

int main() { return RunCapture(); }
