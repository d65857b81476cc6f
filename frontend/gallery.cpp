// The gallery: every page of every built-in machine as a PNG picture, with
// an index.html of thumbnails (machines in rows, pages in columns).
//
// Each machine is walked down its menu with one key script: C and I (past
// the start-up and Windows warnings), then Down to each entry in turn, each
// followed by Page Down twice. A page that shows "Press <Page Down> to
// continue." goes on to its next screen at the Page Down; elsewhere Page
// Down does nothing. The last entry, Quit, is left with Y.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "frontend/picture.h"
#include "platform/sim/device.h"
#include "platform/sim/profile.h"

namespace frontend {

namespace {

// The menu entries from Hardware down: page name, file name part.
const struct {
  const char *name, *slug;
} kEntries[] = {
    {"Hardware", "hardware"}, {"Software", "software"}, {"Memory", "memory"},
    {"Video", "video"},       {"Disk", "disk"},         {"Ports", "ports"},
    {"IRQ", "irq"},           {"CMOS", "cmos"},         {"Help", "help"},
    {"About", "about"},       {"Network", "network"},   {"Quit", "quit"}};
const int kEntryCount = int(sizeof kEntries / sizeof kEntries[0]);
// Page Down presses after each entry: screens a page may have beyond its
// first.
const int kMaxContinued = 2;
const int kThumbFactor = 4;

const char kContinue[] = "Press <Page Down> to continue.";

bool waits_for_page_down(const sim::Snapshot &s) {
  return s.raw(23, 49, 30) == kContinue;
}

std::string walk_script() {
  std::string k = "C,I,wait:1500";
  for (int e = 1; e < kEntryCount; ++e) {
    k += ",Down";
    if (e + 1 < kEntryCount)
      for (int p = 0; p < kMaxContinued; ++p)
        k += ",PgDn";
  }
  return k + ",Y";
}

// Where the screens of one entry are among the run's dumps: the screen
// after the step that shows the entry, then one per Page Down.
size_t entry_dump(int entry) {
  // Dump 2 follows "wait:1500" (Hardware); each later entry takes one Down
  // and kMaxContinued Page Downs.
  return entry == 0 ? 2 : size_t(3 + (entry - 1) * (1 + kMaxContinued));
}

struct Column {
  int entry, screen; // screen 0: the page's first
};

// One machine: a row of the table.
struct Row {
  std::string name, description, problem;
  // (entry, screen) -> file name part
  std::map<std::pair<int, int>, std::string> shots;
};

bool walk(const std::string &dir, const std::string &profile, Row *out,
          int *pictures, std::string *err) {
  sim::Profile p =
      profile.find('/') != std::string::npos ||
              (profile.size() > 5 &&
               profile.compare(profile.size() - 5, 5, ".toml") == 0)
          ? sim::Profile::load_file(profile)
          : sim::Profile::builtin(profile);
  out->name = profile;
  size_t slash = out->name.find_last_of('/');
  if (slash != std::string::npos)
    out->name = out->name.substr(slash + 1);
  if (out->name.size() > 5 &&
      out->name.compare(out->name.size() - 5, 5, ".toml") == 0)
    out->name.resize(out->name.size() - 5);
  out->description = p.reader().str("description", "");
  std::unique_ptr<sim::Machine> m =
      sim::build_machine(p, sim::TimeMode::Virtual);
  sim::RunOptions opts;
  opts.keys = walk_script();
  opts.dump_each = true;
  sim::RunResult r = sim::run_headless(*m, opts);
  if (r.end != sim::RunResult::End::Exit || r.exit_code != 0)
    out->problem = "the walk did not end at the quit prompt (" +
                   (r.where.empty() ? "exit code " + std::to_string(r.exit_code)
                                    : r.where) +
                   ")";
  for (int e = 0; e < kEntryCount; ++e) {
    size_t d = entry_dump(e);
    for (int screen = 0; screen <= kMaxContinued && d < r.dumps.size();
         ++screen, ++d) {
      const sim::Snapshot &s = r.dumps[d].screen;
      std::string part = std::string(kEntries[e].slug);
      if (screen)
        part += "-" + std::to_string(screen + 1);
      std::string base = out->name + "-" + part;
      Image im = render(s);
      if (!write_png(dir + "/" + base + ".png", im, err) ||
          !write_png(dir + "/" + base + "-small.png", shrink(im, kThumbFactor),
                     err))
        return false;
      out->shots[{e, screen}] = base;
      *pictures += 1;
      // Only a page that asks for Page Down has a further screen.
      if (!waits_for_page_down(s) || e + 1 == kEntryCount)
        break;
    }
  }
  return true;
}

std::string index_html(const std::vector<Row> &machines,
                       const std::vector<Column> &columns) {
  std::string h =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>System Korvane on the simulated machines</title>\n<style>\n"
      "body { font-family: sans-serif; background: #f4f4f4; }\n"
      "table { border-collapse: collapse; }\n"
      "th, td { border: 1px solid #bbb; padding: 4px; vertical-align: top; }\n"
      "th.machine { text-align: left; font-weight: normal; min-width: 14em; }\n"
      "th.machine b { display: block; font-family: monospace; }\n"
      "td img { display: block; image-rendering: auto; }\n"
      "td.none { color: #888; font-size: small; }\n"
      "</style>\n</head>\n<body>\n"
      "<h1>System Korvane on the simulated machines</h1>\n"
      "<p>Every page of the program on each built-in machine profile of "
      "korvane-sim. A thumbnail opens the full picture.</p>\n"
      "<table>\n<tr><th>Machine</th>";
  for (const Column &c : columns) {
    h += "<th>";
    h += kEntries[c.entry].name;
    if (c.screen)
      h += " (" + std::to_string(c.screen + 1) + ")";
    h += "</th>";
  }
  h += "</tr>\n";
  for (const Row &m : machines) {
    h += "<tr><th class=\"machine\"><b>" + html_escape(m.name) + "</b>" +
         html_escape(m.description);
    if (!m.problem.empty())
      h += "<br><em>" + html_escape(m.problem) + "</em>";
    h += "</th>";
    for (const Column &c : columns) {
      auto it = m.shots.find({c.entry, c.screen});
      if (it == m.shots.end()) {
        h += c.screen ? "<td class=\"none\">(no further screen)</td>"
                      : "<td class=\"none\">(not reached)</td>";
        continue;
      }
      std::string base = html_escape(it->second);
      std::string alt = html_escape(m.name) + ": " + kEntries[c.entry].name;
      if (c.screen)
        alt += " (" + std::to_string(c.screen + 1) + ")";
      h += "<td><a href=\"" + base + ".png\"><img src=\"" + base +
           "-small.png\" width=\"160\" alt=\"" + alt + "\" title=\"" + alt +
           "\"></a></td>";
    }
    h += "</tr>\n";
  }
  h += "</table>\n</body>\n</html>\n";
  return h;
}

} // namespace

int run_gallery(const std::string &dir, const std::string &profile) {
  auto start = std::chrono::steady_clock::now();
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "korvane-sim: cannot make %s: %s\n", dir.c_str(),
                 std::strerror(errno));
    return 2;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "korvane-sim: %s is not a directory\n", dir.c_str());
    return 2;
  }
  std::vector<std::string> names = profile.empty()
                                       ? sim::Profile::builtin_names()
                                       : std::vector<std::string>{profile};
  std::vector<Row> machines;
  int pictures = 0;
  for (const std::string &n : names) {
    Row m;
    std::string err;
    try {
      if (!walk(dir, n, &m, &pictures, &err)) {
        std::fprintf(stderr, "korvane-sim: %s\n", err.c_str());
        return 2;
      }
    } catch (const sim::ProfileError &e) {
      std::fprintf(stderr, "korvane-sim: %s\n", e.what());
      return 2;
    }
    machines.push_back(m);
  }
  // A column for each entry, and for each further screen some machine has.
  std::vector<Column> columns;
  for (int e = 0; e < kEntryCount; ++e)
    for (int screen = 0; screen <= kMaxContinued; ++screen) {
      bool any = screen == 0;
      for (const Row &m : machines)
        any = any || m.shots.count({e, screen});
      if (any)
        columns.push_back({e, screen});
    }
  std::string err, index = dir + "/index.html";
  if (!write_file(index, index_html(machines, columns), &err)) {
    std::fprintf(stderr, "korvane-sim: %s\n", err.c_str());
    return 2;
  }
  int problems = 0;
  for (const Row &m : machines)
    if (!m.problem.empty()) {
      std::fprintf(stderr, "korvane-sim: %s: %s\n", m.name.c_str(),
                   m.problem.c_str());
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
