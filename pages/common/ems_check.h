// The expanded memory manager as programs find it: interrupt 67h set, and
// the device driver header at the vector's segment named EMMXXXX0 (the
// name at offset 0Ah). A manager with its expanded memory switched off
// keeps the header under another name of the family, "EMM" first
// (EMMQXXX0).
#ifndef KORVANE_PAGES_COMMON_EMS_CHECK_H
#define KORVANE_PAGES_COMMON_EMS_CHECK_H

#include "console/access.h"
#include "console/bytes.h"

extern const char kEmsName[9]; // "EMMXXXX0"

// Whether vector 67h (v) is set: behind a null vector there is nothing to
// read or ask, the VCPI server included.
inline bool Int67Set(FARPTR v) { return (v.seg | v.off) != 0; }

// Reads the header's name into name (8 bytes) where vector 67h (v) is
// set: whether the manager is there.
bool EmsPresent(FARPTR v, char *name);

// Whether a name read there is the manager's, or (EmsFamily) of its family.
inline bool EmsNamed(const char *name) { return Same(name, kEmsName, 8); }
inline bool EmsFamily(const char *name) { return Same(name, kEmsName, 3); }

#endif
