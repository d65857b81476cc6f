// The outputs' fuzz target: what korvane-sim writes of a hostile profile.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/picture.h"
#include "frontend/walk.h"
#include "platform/sim/core/escape.h"
#include "platform/sim/core/profile.h"
#include "tests/fuzz/targets.h"

namespace fuzz {

namespace {

[[noreturn]] void Fault(const char *what, const std::string &text) {
  std::fprintf(stderr, "outputs: %s:\n%s\n", what,
               sim::terminal_text(text.substr(0, 4000)).c_str());
  std::abort();
}

// Every '<' opens one of the tags the program writes, and every link is a
// relative one without a scheme.
void CheckMarkup(const char *what, const std::string &h) {
  static const char *const kTags[] = {
      "!DOCTYPE ", "html",  "head",  "meta ", "title", "style",   "body",
      "h1",        "h2",    "h3",    "p>",    "br>",   "section", "pre",
      "span",      "table", "thead", "tbody", "tr>",   "th",      "td",
      "b>",        "em>",   "em ",   "a ",    "img ",  "div",     "a>",
      "tr ",       "p ",    "nav>"};
  for (size_t i = h.find('<'); i != std::string::npos; i = h.find('<', i + 1)) {
    size_t name = i + 1 + (h.compare(i + 1, 1, "/") == 0);
    bool known = false;
    for (const char *t : kTags)
      known = known || h.compare(name, std::string(t).size(), t) == 0;
    if (!known)
      Fault(what, "a tag not the program's at " + h.substr(i, 80));
  }
  for (const char *attr : {"href=\"", "src=\""})
    for (size_t i = h.find(attr); i != std::string::npos;
         i = h.find(attr, i + 1)) {
      const size_t v = i + std::string(attr).size();
      const std::string link = h.substr(v, h.find('"', v) - v);
      if (link.find(':') != std::string::npos ||
          link.find_first_of("<>'\\ ") != std::string::npos)
        Fault(what, "a link with a scheme or a raw character: " + link);
    }
}

// Outside its code blocks, the Markdown report's every character that
// Markdown acts on is escaped, and each page's heading stands there.
void CheckMarkdown(const std::string &md, size_t pages) {
  size_t headings = 0;
  std::string fence;
  size_t start = 0;
  while (start < md.size()) {
    size_t end = md.find('\n', start);
    if (end == std::string::npos)
      end = md.size();
    const std::string line = md.substr(start, end - start);
    start = end + 1;
    // A line of backticks alone (blanks around it aside) opens a code
    // block, and one at least as long closes it.
    const size_t first = line.find_first_not_of(' ');
    const size_t last = line.find_last_not_of(' ');
    const std::string ticks =
        first == std::string::npos ? "" : line.substr(first, last - first + 1);
    const bool fence_line =
        ticks.size() >= 3 && ticks.find_first_not_of('`') == std::string::npos;
    if (!fence.empty()) {
      if (fence_line && ticks.size() >= fence.size())
        fence.clear();
      continue;
    }
    if (fence_line) {
      fence = ticks;
      continue;
    }
    if (line.rfind("## ", 0) == 0)
      ++headings;
    const size_t from = line.rfind("# ", 0) == 0 || line.rfind("## ", 0) == 0
                            ? line.find(' ') + 1
                            : 0;
    for (size_t i = from; i < line.size(); ++i) {
      if (line[i] == '\\')
        ++i;
      else if (std::string("`*_[]<>|#&").find(line[i]) != std::string::npos)
        Fault("report md: an unescaped character", line);
    }
  }
  if (!fence.empty())
    Fault("report md: a code block left open", md);
  if (headings != pages)
    Fault("report md: a page's heading inside a code block", md);
}

} // namespace

void Outputs(const uint8_t *data, size_t size) {
  std::string in(reinterpret_cast<const char *>(data), size);
  // The first line names the profile's file; the rest is its text.
  const size_t nl = in.find('\n');
  const std::string label = nl == std::string::npos ? "" : in.substr(0, nl);
  const std::string text = nl == std::string::npos ? in : in.substr(nl + 1);
  frontend::MachineWalk w;
  try {
    w = frontend::walk_profile(sim::Profile::parse(text, label + ".toml"),
                               label);
  } catch (const sim::ProfileError &e) {
    const std::string line = std::string("korvane-sim: ") + e.what() + "\n";
    if (!sim::safe_text(line.substr(0, line.size() - 1), false))
      Fault("error line", line);
    return;
  }
  frontend::ReportOptions o;
  std::string bad;
  o.pages = frontend::report_pages("", &bad);
  o.made_by = "the fuzz target";
  // One heading for each page the report has screens of.
  size_t pages = 0;
  for (int e : o.pages)
    pages += std::any_of(
        w.screens.begin(), w.screens.end(),
        [e](const frontend::PageScreen &p) { return p.entry == e; });
  o.format = "text";
  const std::string report = frontend::report_document(w, o);
  if (!sim::safe_text(report, true))
    Fault("report text", report);
  // The machine's line (name and description) is one line: the report's
  // own lines follow it.
  const size_t second = report.find('\n') + 1;
  if (report.compare(second, 9, "Made on: ") != 0 &&
      report.compare(second, 12, "KORVANE.COM ") != 0)
    Fault("report text: the machine's line broken", report);
  o.format = "md";
  const std::string md = frontend::report_document(w, o);
  if (!sim::safe_text(md, true))
    Fault("report md", md);
  CheckMarkdown(md, pages);
  o.format = "bbcode";
  const std::string bb = frontend::report_document(w, o);
  if (!sim::safe_text(bb, true))
    Fault("report bbcode", bb);
  o.format = "html";
  const std::string html = frontend::report_document(w, o);
  if (!sim::safe_text(html, true))
    Fault("report html", html);
  CheckMarkup("report html", html);
  const sim::Snapshot &shot =
      w.screens.empty() ? w.warning : w.screens.back().shot;
  const std::string picture =
      frontend::screen_html(shot, frontend::screen_title(w.label, shot, true));
  if (!sim::safe_text(picture, true))
    Fault("HTML picture", picture);
  CheckMarkup("HTML picture", picture);
  const std::string index = frontend::gallery_index({w});
  if (!sim::safe_text(index, true))
    Fault("gallery index", index);
  CheckMarkup("gallery index", index);
}

} // namespace fuzz
