// A report of a whole machine: every page of the walk, every further
// screen included, in menu order, as plain text, Markdown or one HTML page.
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "frontend/options.h"
#include "frontend/picture.h"
#include "frontend/walk.h"
#include "platform/sim/core/escape.h"
#include "platform/sim/core/profile.h"

namespace frontend {

namespace {

// The panel's interior (columns 16-79, rows 3-23) as text, trailing blanks
// and trailing empty lines cut.
std::string panel_text(const sim::Snapshot &s) {
  std::string out, pending;
  for (int r = 3; r <= 23; ++r) {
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

std::string heading(const PageScreen &p, int screens) {
  std::string h = kMenuEntries[p.entry].name;
  if (screens > 1)
    h += " (screen " + std::to_string(p.screen + 1) + " of " +
         std::to_string(screens) + ")";
  return h;
}

// The pages the report shows: every entry but Quit, which only asks.
std::vector<const PageScreen *> pages(const MachineWalk &w,
                                      std::vector<int> *screens) {
  std::vector<const PageScreen *> out;
  for (const PageScreen &p : w.screens)
    if (std::string(kMenuEntries[p.entry].slug) != "quit")
      out.push_back(&p);
  for (const PageScreen *p : out) {
    int n = 0;
    for (const PageScreen *q : out)
      n += q->entry == p->entry;
    screens->push_back(n);
  }
  return out;
}

// The machine's name and description, both from the profile, made safe
// for the report's format.
std::string machine_line(const MachineWalk &w, bool markdown) {
  const auto safe = markdown ? sim::markdown_text : sim::terminal_text;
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

std::string text_report(const MachineWalk &w, bool markdown) {
  std::vector<int> n;
  std::vector<const PageScreen *> ps = pages(w, &n);
  std::string clock = ps.empty() ? "" : clock_of(ps.front()->shot);
  std::string t;
  if (markdown) {
    t = "# System Korvane 0.9.8e on " + machine_line(w, true) + "\n\n";
    if (!clock.empty())
      t += "Clock: " + sim::markdown_text(clock) + "\n\n";
  } else {
    t = "System Korvane 0.9.8e on " + machine_line(w, false) + "\n";
    if (!clock.empty())
      t += "Clock: " + sim::terminal_text(clock) + "\n";
  }
  for (size_t i = 0; i < ps.size(); ++i) {
    std::string h = heading(*ps[i], n[i]);
    if (markdown) {
      const std::string panel = panel_text(ps[i]->shot);
      const std::string fence = fence_for(panel);
      t += "## " + h + "\n\n" + fence + "\n" + panel + fence + "\n\n";
    } else
      t += "\n[" + h + "]\n" + panel_text(ps[i]->shot);
  }
  return t;
}

std::string html_report(const MachineWalk &w) {
  std::vector<int> n;
  std::vector<const PageScreen *> ps = pages(w, &n);
  std::string title = "System Korvane 0.9.8e on " + w.label;
  std::string h =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>" +
      html_escape(title) +
      "</title>\n<style>\n"
      "body { margin: 0; padding: 8px 16px; background: #202020; color: "
      "#ddd; font-family: sans-serif; }\n"
      "h2 { font-size: 1.1em; margin: 1.2em 0 0.4em; }\n";
  h += kScreenStyle;
  h += "</style>\n</head>\n<body>\n<h1>" + html_escape(title) + "</h1>\n";
  const std::string clock = ps.empty() ? "" : clock_of(ps.front()->shot);
  if (!w.description.empty() || !clock.empty())
    h += "<p>" + html_escape(w.description) +
         (clock.empty() ? ""
                        : (w.description.empty() ? "" : "<br>") +
                              std::string("Clock: ") + html_escape(clock)) +
         "</p>\n";
  for (size_t i = 0; i < ps.size(); ++i)
    h += "<section>\n<h2>" + html_escape(heading(*ps[i], n[i])) + "</h2>\n" +
         screen_pre(ps[i]->shot) + "\n</section>\n";
  h += "</body>\n</html>\n";
  return h;
}

} // namespace

std::string report_document(const MachineWalk &w, const std::string &format) {
  return format == "html" ? html_report(w)
         : format == "md" ? text_report(w, true)
                          : text_report(w, false);
}

int run_report(const std::string &profile, const std::string &format,
               const std::string &output) {
  MachineWalk w;
  try {
    w = walk_machine(profile);
  } catch (const sim::ProfileError &e) {
    std::fprintf(stderr, "korvane-sim: %s\n", e.what());
    return 2;
  }
  const std::string doc = report_document(w, format);
  if (output.empty()) {
    std::cout << doc << std::flush;
    if (!std::cout) {
      std::fprintf(stderr, "korvane-sim: cannot write the report\n");
      return 2;
    }
  } else {
    std::string err;
    if (!write_file(output, doc, &err)) {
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
