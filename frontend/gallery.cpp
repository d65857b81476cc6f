// The walk through every page of a machine, and the gallery: every page of
// every built-in machine as PNG pictures and HTML twins, with an
// index.html of thumbnails (machines in rows grouped as the profiles say,
// a machine index above them; pages in columns from Hardware on, the
// warnings after them), each twin linking back to its machine's row.
//
// Each machine is walked down its menu with one key script: a moment at
// the start-up warning, C and I (past it and, where Windows runs, the
// Windows warning), then Down to each entry in turn, each followed by Page
// Down twice. A page that shows "Press <Page Down> to continue." goes on
// to its next screen at the Page Down; elsewhere Page Down does nothing.
// The last entry, Quit, is left with Y.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "frontend/options.h"
#include "frontend/picture.h"
#include "frontend/walk.h"
#include "platform/sim/core/device.h"
#include "platform/sim/core/escape.h"
#include "platform/sim/core/profile.h"
#include "shell/gui.h"

namespace frontend {

const MenuEntry &menu_entry(int entry) {
  static const std::vector<MenuEntry> entries = [] {
    std::vector<MenuEntry> v;
    for (int r = mHardware; r < mEnd; ++r) {
      std::string text = ProgNames[r];
      size_t first = text.find_first_not_of(' ');
      size_t last = text.find_last_not_of(' ');
      text = first == std::string::npos ? ""
                                        : text.substr(first, last - first + 1);
      MenuEntry m{MENUROW(r), "", ""};
      for (char c : text) {
        m.name += sim::cp437_utf8(uint8_t(c));
        m.slug += char(std::tolower(static_cast<unsigned char>(c)));
      }
      v.push_back(m);
    }
    return v;
  }();
  return entries.at(size_t(entry));
}

namespace {

// Page Down presses after each entry: screens a page may have beyond its
// first.
const int kMaxContinued = 2;
// Thumbnails at half size: the text stays readable.
const int kThumbFactor = 2;

const char kWindowsPrompt[] = "Press <I> to ignore";

bool shows(const sim::Snapshot &s, const char *text) {
  for (int r = 1; r <= sim::Snapshot::kRows; ++r)
    if (s.raw(r).find(text) != std::string::npos)
      return true;
  return false;
}

// Dumps: 1 the start-up warning, 2 after C, 3 after I, 4 after wait:1500
// (Hardware), then per entry one Down (none for Hardware) and
// kMaxContinued Page Downs (none for Quit).
std::string walk_script() {
  std::string k = "wait:100,C,I,wait:1500";
  for (int e = 0; e < kMenuEntryCount; ++e) {
    if (e)
      k += ",Down";
    if (e + 1 < kMenuEntryCount)
      for (int p = 0; p < kMaxContinued; ++p)
        k += ",PgDn";
  }
  return k + ",Y";
}

// The dump (0-based) that shows the first screen of an entry.
size_t entry_dump(int entry) { return size_t(3 + entry * (1 + kMaxContinued)); }

} // namespace

std::string caption_of(const sim::Snapshot &s) {
  std::string top = s.raw(2, 16, 64);
  size_t open = top.find('['), close = top.find(']');
  if (open == std::string::npos || close == std::string::npos || close < open)
    return "";
  // As the screen shows the bytes: a title must not carry control bytes.
  std::string caption;
  for (char c : top.substr(open + 1, close - open - 1))
    caption += sim::cp437_utf8(uint8_t(c));
  return caption;
}

MachineWalk walk_machine(const std::string &profile, bool builtin) {
  MachineWalk w = walk_profile(builtin ? sim::Profile::builtin(profile)
                                       : load_profile(profile),
                               profile_label(profile));
  w.from = builtin || !profile_is_file(profile)
               ? "the built-in profile " + profile
               : "the file " + profile;
  return w;
}

MachineWalk walk_profile(const sim::Profile &p, const std::string &label) {
  MachineWalk w;
  w.label = label;
  w.description = p.reader().str("description", "");
  w.from = "the profile " + label;
  w.below_386 = below_386(p);
  sim::parse_profile_group(p.reader().str("group", "scenario"), w.group);
  std::unique_ptr<sim::Machine> m =
      sim::build_machine(p, sim::TimeMode::Virtual);
  sim::RunOptions opts;
  opts.keys = walk_script();
  opts.dump_each = true;
  sim::RunResult r = sim::run_headless(*m, opts);
  if (r.end != sim::RunResult::End::Exit || r.exit_code != 0)
    w.problem = "the walk did not end at the quit prompt (" +
                (r.where.empty() ? "exit code " + std::to_string(r.exit_code)
                                 : r.where) +
                ")";
  if (!r.dumps.empty())
    w.warning = r.dumps[0].screen;
  if (r.dumps.size() > 1 && shows(r.dumps[1].screen, kWindowsPrompt)) {
    w.windows = true;
    w.windows_warning = r.dumps[1].screen;
  }
  for (int e = 0; e < kMenuEntryCount; ++e) {
    size_t d = entry_dump(e);
    for (int screen = 0; screen <= kMaxContinued && d < r.dumps.size();
         ++screen, ++d) {
      const sim::Snapshot &s = r.dumps[d].screen;
      w.screens.push_back(PageScreen{e, screen, s});
      // Only a page that asks for Page Down has a further screen.
      if (!waits_for_page_down(s) || e + 1 == kMenuEntryCount)
        break;
    }
  }
  return w;
}

namespace {

// A column of the table: the warnings (entry -1: start-up, -2: Windows)
// or a page's screen.
// Pages come first, in menu order, the warnings after them: the gallery
// opens on the Hardware column.
struct Column {
  int entry, screen;
  int order() const { return entry < 0 ? kMenuEntryCount - entry : entry; }
  bool operator<(const Column &o) const {
    return entry != o.entry ? order() < o.order() : screen < o.screen;
  }
};

std::string column_name(const Column &c) {
  if (c.entry == -2)
    return "Start-up";
  if (c.entry == -1)
    return "Windows warning";
  std::string n = menu_entry(c.entry).name;
  if (c.screen)
    n += " (" + std::to_string(c.screen + 1) + ")";
  return n;
}

std::string column_slug(const Column &c) {
  if (c.entry == -2)
    return "startup";
  if (c.entry == -1)
    return "windows";
  std::string s = menu_entry(c.entry).slug;
  if (c.screen)
    s += "-" + std::to_string(c.screen + 1);
  return s;
}

// One machine: a row of the table.
struct Row {
  std::string name, description, problem;
  sim::ProfileGroup group = sim::ProfileGroup::Scenario;
  bool below_386 = false;
  std::map<Column, sim::Snapshot> shots;
  std::map<Column, std::string> files; // column -> file name part
  bool live = false; // a built-in machine the browser site can run
};

Row row_of(const MachineWalk &w) {
  Row row;
  row.name = w.label;
  row.description = w.description;
  row.problem = w.problem;
  row.group = w.group;
  row.below_386 = w.below_386;
  row.shots[{-2, 0}] = w.warning;
  if (w.windows)
    row.shots[{-1, 0}] = w.windows_warning;
  for (const PageScreen &p : w.screens)
    row.shots[{p.entry, p.screen}] = p.shot;
  return row;
}

// Whether two screens look the same, the clock at the right of the status
// bar (which each profile sets) aside: a blank shows its background only.
// A monochrome screen (mode 7) and a colour one are the same page when
// their characters are: the program writes the monochrome form of the
// same attributes there.
bool looks_the_same(const sim::Snapshot &a, const sim::Snapshot &b) {
  auto blank = [](uint8_t ch) {
    return ch == 0x20 || ch == 0x00 || ch == 0xFF;
  };
  const bool text_only = (a.mode == 7) != (b.mode == 7);
  for (int r = 1; r <= sim::Snapshot::kRows; ++r)
    for (int c = 1; c <= (r == sim::Snapshot::kRows ? 53 : 80); ++c) {
      const sim::Cell &x = a.at(c, r), &y = b.at(c, r);
      if (blank(x.ch) && blank(y.ch)
              ? !text_only && (x.attr & 0x70) != (y.attr & 0x70)
          : text_only ? x.ch != y.ch
                      : !(x == y))
        return false;
    }
  return true;
}

// A machine's name (a profile's file name, which may hold anything) as a
// part of the names of its pictures: letters, digits, '-', '_' and '.'
// kept, every other byte '_', and no leading '.' or '-'.
std::string file_part(const std::string &name) {
  std::string s;
  for (char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       (c >= '0' && c <= '9') || c == '_' ||
                       ((c == '-' || c == '.') && !s.empty());
    s += plain ? c : '_';
  }
  return s;
}

bool write_shot(const std::string &dir, const std::string &base,
                const std::string &title, const std::string &back,
                const sim::Snapshot &s, std::string *err) {
  Image im = render(s);
  return write_png(dir + "/" + base + ".png", im, err) &&
         write_png(dir + "/" + base + "-small.png", shrink(im, kThumbFactor),
                   err) &&
         write_file(dir + "/" + base + ".html", screen_html(s, title, back),
                    err);
}

// The anchor of a machine's row: its name, characters other than
// letters, digits, '-' and '_' as '_'.
std::string row_anchor(const std::string &name) {
  std::string a = "machine-" + name;
  for (char &c : a)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
      c = '_';
  return a;
}

const sim::ProfileGroup kGroups[] = {sim::ProfileGroup::Historic,
                                     sim::ProfileGroup::Emulator,
                                     sim::ProfileGroup::Scenario};

const char *group_anchor(sim::ProfileGroup g) {
  return g == sim::ProfileGroup::Historic   ? "group-historic"
         : g == sim::ProfileGroup::Emulator ? "group-emulator"
                                            : "group-scenario";
}

std::string thumbnail(const std::string &base, const std::string &alt,
                      const sim::Snapshot &s) {
  std::string b = html_escape(sim::url_component(base)), a = html_escape(alt);
  const int w = sim::Snapshot::kCols * 8 / kThumbFactor,
            h = sim::Snapshot::kRows * (s.mode == 7 ? 14 : 16) / kThumbFactor;
  // The full picture is twice the thumbnail's size: sharp on a screen
  // of two device pixels to the CSS pixel.
  return "<a href=\"" + b + ".html\"><img src=\"" + b +
         "-small.png\" srcset=\"" + b + "-small.png 1x, " + b +
         ".png 2x\" width=\"" + std::to_string(w) + "\" height=\"" +
         std::to_string(h) + "\" alt=\"" + a + "\" title=\"" + a +
         " (the screen as text)\"></a><a class=\"png\" href=\"" + b +
         ".png\">PNG</a>";
}

// Where the browser site lies from the gallery's folder: built beside it
// (build-web/site next to build-web/gallery).
const char kSiteFromGallery[] = "../site/index.html";

std::string index_html(const std::vector<Row> &machines,
                       const std::vector<Column> &columns,
                       const std::vector<Column> &shared) {
  std::string h =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>System Korvane on the simulated machines</title>\n<style>\n"
      "body { font-family: sans-serif; background: #f4f4f4; margin: 8px; }\n"
      "table { border-collapse: separate; border-spacing: 0; }\n"
      "th, td { border: 1px solid #bbb; padding: 4px; vertical-align: top; "
      "background: #f4f4f4; }\n"
      "thead th { position: sticky; top: 0; z-index: 2; background: #e0e0e0; "
      "}\n"
      "th.machine { position: sticky; left: 0; z-index: 1; text-align: left; "
      "font-weight: normal; width: 14em; min-width: 14em; background: "
      "#e8e8e8; }\n"
      "thead th.machine { z-index: 3; }\n"
      "th.machine b { display: block; font-family: monospace; }\n"
      "td img { display: block; }\n"
      "a.png { font-size: small; color: #555; }\n"
      "section.shared div { display: inline-block; margin: 0 12px 12px 0; }\n"
      "nav p { margin: 0.2em 0; }\n"
      "nav a { margin-right: 0.8em; font-family: monospace; }\n"
      "nav b a { margin-right: 0; font-family: sans-serif; }\n"
      "tbody tr { scroll-margin-top: 2.5em; }\n"
      "tr.group th { text-align: left; background: #d0d8e8; font-size: "
      "1.1em; }\n"
      "tr.group th span { position: sticky; left: 4px; }\n"
      "th.machine em.cpu { display: block; margin-top: 4px; font-size: "
      "small; color: #803000; }\n";
  for (const Row &m : machines)
    if (m.live) {
      h += "th.machine a.live { display: block; margin-top: 4px; }\n";
      break;
    }
  h += "</style>\n</head>\n<body>\n"
       "<h1>System Korvane on the simulated machines</h1>\n"
       "<p>Every page of the program on each machine profile of korvane-sim. "
       "A thumbnail opens the screen as text (selectable, in the same "
       "colours); PNG the full picture. Pages that look the same on every "
       "machine are shown once, below the table.</p>\n";
  // The machine index: each group's machines, linked to their rows.
  h += "<nav>\n";
  for (sim::ProfileGroup g : kGroups) {
    std::string links;
    for (const Row &m : machines)
      if (m.group == g)
        links += "<a href=\"#" + html_escape(row_anchor(m.name)) + "\">" +
                 html_escape(m.name) + "</a>";
    if (!links.empty())
      h += "<p><b><a href=\"#" + std::string(group_anchor(g)) + "\">" +
           profile_group_title(g) + "</a>:</b> " + links + "</p>\n";
  }
  if (!shared.empty())
    h += "<p><a href=\"#shared\">The same on every machine</a></p>\n";
  h += "</nav>\n<table>\n<thead><tr><th class=\"machine\">Machine</th>";
  for (const Column &c : columns)
    h += "<th>" + html_escape(column_name(c)) + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  for (sim::ProfileGroup g : kGroups)
    for (const Row &m : machines) {
      if (m.group != g)
        continue;
      if (&m == &*std::find_if(machines.begin(), machines.end(),
                               [g](const Row &r) { return r.group == g; }))
        h += "<tr class=\"group\" id=\"" + std::string(group_anchor(g)) +
             "\"><th colspan=\"" + std::to_string(columns.size() + 1) +
             "\"><span>" + profile_group_title(g) + "</span></th></tr>\n";
      h += "<tr id=\"" + html_escape(row_anchor(m.name)) +
           "\"><th class=\"machine\"><b>" + html_escape(m.name) + "</b>" +
           html_escape(m.description);
      if (m.below_386)
        h += "<em class=\"cpu\">" + html_escape(kBelow386) + "</em>";
      if (!m.problem.empty())
        h += "<br><em>" + html_escape(m.problem) + "</em>";
      if (m.live)
        h += "<a class=\"live\" href=\"" + std::string(kSiteFromGallery) +
             "#machine=" + html_escape(sim::url_component(m.name)) +
             "\" title=\"This machine in the browser, keys and all\">Run it "
             "live</a>";
      h += "</th>";
      for (const Column &c : columns) {
        auto it = m.files.find(c);
        if (it == m.files.end())
          h += "<td></td>";
        else
          h += "<td>" +
               thumbnail(it->second, m.name + ": " + column_name(c),
                         m.shots.at(c)) +
               "</td>";
      }
      h += "</tr>\n";
    }
  h += "</tbody>\n</table>\n";
  if (!shared.empty()) {
    h += "<section class=\"shared\" id=\"shared\">\n<h2>The same on every "
         "machine</h2>\n";
    for (const Column &c : shared) {
      h += "<div><h3>" + html_escape(column_name(c)) + "</h3>" +
           thumbnail(machines.front().files.at(c),
                     "every machine: " + column_name(c),
                     machines.front().shots.at(c)) +
           "</div>\n";
    }
    h += "</section>\n";
  }
  h += "</body>\n</html>\n";
  return h;
}

// Lays the machines out: a column of the table for each screen some
// machine has, one that is the same on every machine (of several) shown
// once instead (shared); each screen's pictures named, and written into
// dir unless dir is empty. False with the reason in *err.
bool lay_out(const std::string &dir, std::vector<Row> &machines,
             std::vector<Column> *columns, std::vector<Column> *shared,
             int *pictures, std::string *err) {
  std::map<Column, int> seen;
  for (const Row &m : machines)
    for (const auto &s : m.shots)
      seen[s.first] += 1;
  for (const auto &c : seen) {
    bool same = machines.size() > 1 && c.second == int(machines.size());
    for (size_t i = 1; same && i < machines.size(); ++i)
      same = looks_the_same(machines[i].shots.at(c.first),
                            machines[0].shots.at(c.first));
    (same ? *shared : *columns).push_back(c.first);
  }
  for (Row &m : machines)
    for (const auto &s : m.shots) {
      bool once = false;
      for (const Column &c : *shared)
        once = once || !(c < s.first || s.first < c);
      if (once && &m != &machines.front())
        continue;
      std::string base = (once ? std::string("all") : file_part(m.name)) + "-" +
                         column_slug(s.first);
      std::string title = "System Korvane on " +
                          (once ? std::string("every machine") : m.name) +
                          ": " + column_name(s.first);
      const std::string back =
          "index.html#" + (once ? std::string("shared") : row_anchor(m.name));
      if (!dir.empty() && !write_shot(dir, base, title, back, s.second, err))
        return false;
      m.files[s.first] = base;
      ++*pictures;
    }
  return true;
}

} // namespace

std::string gallery_index(const std::vector<MachineWalk> &walks) {
  std::vector<Row> machines;
  for (const MachineWalk &w : walks)
    machines.push_back(row_of(w));
  std::vector<Column> columns, shared;
  int pictures = 0;
  std::string err;
  lay_out("", machines, &columns, &shared, &pictures, &err);
  return index_html(machines, columns, shared);
}

int run_gallery(const std::string &dir, const std::string &profile) {
  auto start = std::chrono::steady_clock::now();
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "korvane-sim: cannot make %s: %s\n",
                 sim::terminal_text(dir).c_str(), std::strerror(errno));
    return 2;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "korvane-sim: %s is not a directory\n",
                 sim::terminal_text(dir).c_str());
    return 2;
  }
  std::vector<std::string> names = profile.empty()
                                       ? sim::Profile::builtin_names()
                                       : std::vector<std::string>{profile};
  // Each built-in machine's row opens it in the browser site when the
  // site has been built beside the gallery.
  const std::string site = dir + "/" + kSiteFromGallery;
  const bool site_beside = stat(site.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const std::vector<std::string> builtins = sim::Profile::builtin_names();
  std::vector<Row> machines;
  for (const std::string &n : names) {
    try {
      machines.push_back(row_of(walk_machine(n, profile.empty())));
      const bool file = !profile.empty() && stat(n.c_str(), &st) == 0;
      machines.back().live =
          site_beside && !file &&
          std::find(builtins.begin(), builtins.end(), n) != builtins.end();
    } catch (const sim::ProfileError &e) {
      std::fprintf(stderr, "korvane-sim: %s\n", e.what());
      return 2;
    }
  }
  std::vector<Column> columns, shared;
  int pictures = 0;
  std::string err;
  if (!lay_out(dir, machines, &columns, &shared, &pictures, &err)) {
    std::fprintf(stderr, "korvane-sim: %s\n", sim::terminal_text(err).c_str());
    return 2;
  }
  std::string index = dir + "/index.html";
  if (!write_file(index, index_html(machines, columns, shared), &err)) {
    std::fprintf(stderr, "korvane-sim: %s\n", sim::terminal_text(err).c_str());
    return 2;
  }
  int problems = 0;
  for (const Row &m : machines)
    if (!m.problem.empty()) {
      std::fprintf(stderr, "korvane-sim: %s: %s\n",
                   sim::terminal_text(m.name).c_str(),
                   sim::terminal_text(m.problem).c_str());
      ++problems;
    }
  double s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf("gallery: %zu machine%s, %d pictures in %.2f s: %s\n",
              machines.size(), machines.size() == 1 ? "" : "s", pictures, s,
              index.c_str());
  return problems ? 1 : 0;
}

} // namespace frontend
