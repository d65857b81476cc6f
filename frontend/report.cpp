// A report of a whole machine: the pages of the walk (every page but Help
// and About, or those --pages names), each page's further screens under
// its one heading, in menu order, as plain text, Markdown, BBCode or one
// HTML page. It says when it was made, by which build and from which
// profile; the Page Down prompt and the blank rows above it are left out.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "console/version.h"
#include "frontend/options.h"
#include "frontend/picture.h"
#include "frontend/walk.h"
#include "platform/sim/core/escape.h"
#include "platform/sim/core/profile.h"
#include "platform/sim/core/text_forms.h"

namespace frontend {

namespace {

const char kContinue[] = "Press <Page Down> to continue.";

// The panel's interior (columns 16-79, rows 3-23) as text, trailing blanks
// and trailing empty lines cut, the Page Down prompt left out.
std::string panel_text(const sim::Snapshot &s) {
  std::string out, pending;
  const int last = waits_for_page_down(s) ? 22 : 23;
  for (int r = 3; r <= last; ++r) {
    std::string line;
    size_t keep = 0;
    for (int c = 16; c <= 79; ++c) {
      uint8_t ch = s.at(c, r).ch;
      line += sim::cp437_utf8(ch);
      if (ch != ' ' && ch != 0)
        keep = line.size();
    }
    line.resize(keep);
    pending += line + "\n";
    if (keep) {
      out += pending;
      pending.clear();
    }
  }
  return out;
}

// The screen without its Page Down prompt: the prompt's cells blank in the
// colour of the cell before it.
sim::Snapshot without_prompt(const sim::Snapshot &s) {
  sim::Snapshot out = s;
  if (!waits_for_page_down(s))
    return out;
  const int row = 23 - 1, first = 49 - 1;
  const uint8_t attr = out.cells[row][first - 1].attr;
  for (int c = first; c < first + int(sizeof kContinue) - 1; ++c)
    out.cells[row][c] = sim::Cell{0x20, attr};
  return out;
}

// The clock at the right of the status bar, as the profile sets it.
std::string clock_of(const sim::Snapshot &s) {
  std::string t = s.line(25);
  size_t bar = t.rfind("│");
  if (bar == std::string::npos)
    return "";
  t = t.substr(bar + std::string("│").size());
  while (!t.empty() && t.front() == ' ')
    t.erase(0, 1);
  while (!t.empty() && t.back() == ' ')
    t.pop_back();
  return t;
}

// One page of the report: its menu entry and its screens in order.
struct Page {
  int entry;
  std::vector<const sim::Snapshot *> screens;
};

std::vector<Page> pages(const MachineWalk &w, const std::vector<int> &entries) {
  std::vector<Page> out;
  for (int e : entries) {
    Page p{e, {}};
    for (const PageScreen &s : w.screens)
      if (s.entry == e)
        p.screens.push_back(&s.shot);
    if (!p.screens.empty())
      out.push_back(p);
  }
  return out;
}

std::string page_text(const Page &p) {
  std::string t;
  for (const sim::Snapshot *s : p.screens)
    t += panel_text(*s);
  return t;
}

// Text of the profile's (its name, description, file, the clock it sets)
// made safe for one format.
using Safe = std::string (*)(const std::string &);

// The machine's name and description, both from the profile.
std::string machine_line(const MachineWalk &w, Safe safe) {
  return safe(w.label) +
         (w.description.empty() ? "" : ": " + safe(w.description));
}

// A code fence longer than any run of backticks in text, so that no line
// of the screen closes it.
std::string fence_for(const std::string &text) {
  size_t run = 0, longest = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return std::string(std::max<size_t>(3, longest + 1), '`');
}

// When the report was made: now, or SOURCE_DATE_EPOCH where it is set (a
// reproducible build's time), in UTC.
std::string made_on() {
  std::time_t now = std::time(nullptr);
  uint64_t epoch = 0;
  if (const char *e = std::getenv("SOURCE_DATE_EPOCH"))
    if (sim::parse_count(e, uint64_t(1) << 40, &epoch))
      now = std::time_t(epoch);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buf;
}

// The lines under the title: the processor note, when, by what, from
// what, and the machine's clock.
std::vector<std::string> about_lines(const MachineWalk &w,
                                     const std::vector<Page> &ps,
                                     const std::string &made_by) {
  std::vector<std::string> l;
  if (w.below_386)
    l.push_back(kBelow386);
  l.push_back("Made on: " + made_on());
  l.push_back("Made by: " + made_by);
  l.push_back("From: " + w.from);
  const std::string clock =
      ps.empty() ? "" : clock_of(*ps.front().screens.front());
  if (!clock.empty())
    l.push_back("Clock: " + clock);
  return l;
}

std::string text_report(const MachineWalk &w, const std::vector<Page> &ps,
                        const std::string &made_by, bool markdown) {
  const Safe safe = markdown ? sim::markdown_text : sim::terminal_text;
  std::string t = (markdown ? "# " : "") +
                  std::string("System Korvane " KORVANE_RELEASE " on ") +
                  machine_line(w, safe) + "\n";
  if (markdown)
    t += "\n";
  for (const std::string &l : about_lines(w, ps, made_by))
    t += safe(l) + (markdown ? "  \n" : "\n");
  for (const Page &p : ps) {
    const std::string h = menu_entry(p.entry).name;
    const std::string panel = page_text(p);
    if (markdown) {
      const std::string fence = fence_for(panel);
      t += "\n## " + h + "\n\n" + fence + "\n" + panel + fence + "\n";
    } else {
      t += "\n[" + h + "]\n" + panel;
    }
  }
  return t;
}

// A screen's text inside a BBCode [code] block, where only a closing tag
// ends the block: "[/" shows as a full-width bracket and a slash.
std::string bbcode_code(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[' && i + 1 < text.size() && text[i + 1] == '/')
      out += "\xEF\xBC\xBB"; // U+FF3B
    else
      out += text[i];
  }
  return out;
}

std::string bbcode_report(const MachineWalk &w, const std::vector<Page> &ps,
                          const std::string &made_by) {
  std::string t = "[b]System Korvane " KORVANE_RELEASE " on " +
                  machine_line(w, sim::bbcode_text) + "[/b]\n";
  for (const std::string &l : about_lines(w, ps, made_by))
    t += sim::bbcode_text(l) + "\n";
  for (const Page &p : ps)
    t += "\n[b]" + menu_entry(p.entry).name + "[/b]\n[code]\n" +
         bbcode_code(page_text(p)) + "[/code]\n";
  return t;
}

std::string html_report(const MachineWalk &w, const std::vector<Page> &ps,
                        const std::string &made_by) {
  std::string title = "System Korvane " KORVANE_RELEASE " on " + w.label;
  std::string h =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>" +
      html_escape(title) +
      "</title>\n<style>\n"
      "body { margin: 0; padding: 8px 16px; background: #202020; color: "
      "#ddd; font-family: sans-serif; }\n"
      "h2 { font-size: 1.1em; margin: 1.2em 0 0.4em; }\n"
      "section pre { display: block; width: max-content; margin-bottom: "
      "4px; }\n";
  h += kScreenStyle;
  h += "</style>\n</head>\n<body>\n<h1>" + html_escape(title) + "</h1>\n<p>";
  bool first = true;
  if (!w.description.empty()) {
    h += html_escape(w.description);
    first = false;
  }
  for (const std::string &l : about_lines(w, ps, made_by)) {
    h += (first ? "" : "<br>") + html_escape(l);
    first = false;
  }
  h += "</p>\n";
  for (const Page &p : ps) {
    h += "<section>\n<h2>" + html_escape(menu_entry(p.entry).name) + "</h2>\n";
    for (const sim::Snapshot *s : p.screens)
      h += screen_pre(without_prompt(*s)) + "\n";
    h += "</section>\n";
  }
  h += "</body>\n</html>\n";
  return h;
}

// The menu entry a --pages name stands for (its menu name, any case); -1
// for none. Quit only asks, so it is no page.
int entry_named(const std::string &name) {
  for (int e = 0; e < kMenuEntryCount; ++e) {
    if (menu_entry(e).row == mQuit)
      continue;
    std::string lower = name;
    for (char &c : lower)
      c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == menu_entry(e).slug)
      return e;
  }
  return -1;
}

} // namespace

bool waits_for_page_down(const sim::Snapshot &s) {
  return s.raw(23, 49, int(sizeof kContinue) - 1) == kContinue;
}

std::vector<int> report_pages(const std::string &list, std::string *bad) {
  std::vector<int> out;
  if (list.empty()) {
    for (int e = 0; e < kMenuEntryCount; ++e) {
      const MENUROW r = menu_entry(e).row;
      if (r != mHelp && r != mAbout && r != mQuit)
        out.push_back(e);
    }
    return out;
  }
  std::vector<bool> chosen(size_t(kMenuEntryCount), false);
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    std::string name = list.substr(
        start, comma == std::string::npos ? std::string::npos : comma - start);
    int e = entry_named(name);
    if (e < 0) {
      *bad = name;
      return {};
    }
    chosen[size_t(e)] = true;
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  for (int e = 0; e < kMenuEntryCount; ++e)
    if (chosen[size_t(e)])
      out.push_back(e);
  return out;
}

std::string report_document(const MachineWalk &w, const ReportOptions &o) {
  const std::vector<Page> ps = pages(w, o.pages);
  return o.format == "html" ? html_report(w, ps, o.made_by)
         : o.format == "bbcode"
             ? bbcode_report(w, ps, o.made_by)
             : text_report(w, ps, o.made_by, o.format == "md");
}

int run_report(const std::string &profile, const ReportOptions &o) {
  MachineWalk w;
  try {
    w = walk_machine(profile);
  } catch (const sim::ProfileError &e) {
    std::fprintf(stderr, "korvane-sim: %s\n", e.what());
    return 2;
  }
  const std::string doc = report_document(w, o);
  if (o.output.empty()) {
    std::cout << doc << std::flush;
    if (!std::cout) {
      std::fprintf(stderr, "korvane-sim: cannot write the report\n");
      return 2;
    }
  } else {
    std::string err;
    if (!write_file(o.output, doc, &err)) {
      std::fprintf(stderr, "korvane-sim: %s\n",
                   sim::terminal_text(err).c_str());
      return 2;
    }
  }
  if (!w.problem.empty()) {
    std::fprintf(stderr, "korvane-sim: %s: %s\n",
                 sim::terminal_text(w.label).c_str(),
                 sim::terminal_text(w.problem).c_str());
    return 1;
  }
  return 0;
}

} // namespace frontend
