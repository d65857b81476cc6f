// The walk through every page of a machine that the gallery and the report
// share: one headless run with a fixed key script.
#ifndef KORVANE_FRONTEND_WALK_H
#define KORVANE_FRONTEND_WALK_H

#include <string>
#include <vector>

#include "pages/common/panel.h"
#include "platform/sim/core/profile.h"
#include "platform/sim/harness/screen.h"

namespace frontend {

// The program's menu entries, Hardware (0) down, as its menu names them.
struct MenuEntry {
  MENUROW row;
  std::string name; // "Hardware": the menu's text without its blanks
  std::string slug; // "hardware": the name in lower case, for files and links
};
constexpr int kMenuEntryCount = mEnd - mHardware;
const MenuEntry &menu_entry(int entry);

struct PageScreen {
  int entry;  // see menu_entry
  int screen; // 0: the page's first; 1, 2: its further screens
  sim::Snapshot shot;
};

struct MachineWalk {
  std::string label, description;
  // "the built-in profile NAME" or "the file PATH".
  std::string from;
  // Its processor is below a 386 (see below_386), and its group.
  bool below_386 = false;
  sim::ProfileGroup group = sim::ProfileGroup::Scenario;
  std::string problem;   // why the walk did not end at the quit prompt
  sim::Snapshot warning; // the start-up warning
  // The Windows warning, on machines where Windows runs.
  bool windows = false;
  sim::Snapshot windows_warning;
  std::vector<PageScreen> screens; // in menu order
};

// Walks the machine --profile names (see load_profile; with builtin, the
// built-in profile of that name): past the warnings, Down to each menu
// entry in turn with two Page Downs after each (a page that asks for Page
// Down shows its further screens), Y at the quit prompt. Throws
// sim::ProfileError.
MachineWalk walk_machine(const std::string &profile, bool builtin = false);
// The same walk of a profile already loaded, named label.
MachineWalk walk_profile(const sim::Profile &p, const std::string &label);

// The name in the panel's caption ("Hardware" of "[Hardware]───"), its
// characters in UTF-8.
std::string caption_of(const sim::Snapshot &s);

// Whether the screen asks for Page Down ("Press <Page Down> to
// continue." on row 23): the page has a further screen.
bool waits_for_page_down(const sim::Snapshot &s);

// The menu entries --pages names (a comma-separated list of menu names,
// any case, in any order; shown in menu order), or with an empty list the
// report's own choice: every page but Help and About, which are the same
// on every machine. A name that is no page leaves it in *bad and gives
// none.
std::vector<int> report_pages(const std::string &list, std::string *bad);

struct ReportOptions {
  std::string format;     // text, md, bbcode or html
  std::string output;     // a file; empty: standard output
  std::vector<int> pages; // menu entries, in menu order
  std::string made_by;    // the build: what --version says
};

// A whole machine as one file. Returns the exit code (0; 1 when the walk
// did not end at the quit prompt; 2 for a profile or output it cannot
// use).
int run_report(const std::string &profile, const ReportOptions &o);

// The report of a walk as one document, as run_report writes it.
std::string report_document(const MachineWalk &w, const ReportOptions &o);

// The gallery's index.html for walks, as --gallery writes it with their
// pictures.
std::string gallery_index(const std::vector<MachineWalk> &walks);

} // namespace frontend

#endif
