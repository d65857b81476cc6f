// The release's version, as the programs show it; scripts/dist names the
// files it hands out after it.
#ifndef KORVANE_CONSOLE_VERSION_H
#define KORVANE_CONSOLE_VERSION_H

#define KORVANE_RELEASE "0.9.8e"

#endif
