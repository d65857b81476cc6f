// Texts of the shell: menu, captions, status messages and the notices.
#include "console/version.h"
#include "shell/gui.h"

const char BannerText[] = "SYSTEM KORVANE, version " KORVANE_RELEASE;
const char RightsText[] = "(C) 1998 The System Korvane developers";

// By menu row, made from the menu list as the rows are; rows 0 to mAbove
// stay empty.
static_assert(mAbove == 2, "three empty rows lead the menu's tables");
#define KORVANE_MENU_NAME(row, page, name, caption, message) name,
const char *const ProgNames[mEnd] = {0, 0, 0, KORVANE_MENU(KORVANE_MENU_NAME)};
#undef KORVANE_MENU_NAME

#define KORVANE_MENU_CAPTION(row, page, name, caption, message) caption,
const char *const ProgCaptions[mEnd] = {0, 0, 0,
                                        KORVANE_MENU(KORVANE_MENU_CAPTION)};
#undef KORVANE_MENU_CAPTION

#define KORVANE_MENU_MESSAGE(row, page, name, caption, message) message,
const char *const ProgMessages[mEnd] = {0, 0, 0,
                                        KORVANE_MENU(KORVANE_MENU_MESSAGE)};
#undef KORVANE_MENU_MESSAGE
