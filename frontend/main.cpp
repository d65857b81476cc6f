// korvane-sim: runs System Korvane on a simulated PC, in the terminal or
// headless with a key script.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "console/version.h"
#include "frontend/options.h"
#include "frontend/picture.h"
#include "frontend/walk.h"
#include "korvane_commit.h"
#include "platform/sim/core/device.h"
#include "platform/sim/core/escape.h"
#include "platform/sim/core/profile.h"
#include "platform/sim/core/text_forms.h"
#include "platform/sim/dos/dos.h"
#include "platform/sim/harness/run.h"

namespace {

// The build, as --version and the reports name it.
const char kMadeBy[] =
    "korvane-sim " KORVANE_RELEASE " (commit " KORVANE_COMMIT ")";

const uint64_t kMaxLimitMs = 7ull * 24 * 3600 * 1000; // a week of virtual time

const char kUsage[] =
    "usage: korvane-sim [options]\n"
    "Runs System Korvane on a simulated PC.\n"
    "\n"
    "  --profile NAME|FILE  machine profile: a built-in name or a TOML file\n"
    "                       (default: the built-in 'default')\n"
    "  --list-profiles      list the built-in profiles by group and exit\n"
    "  --headless           run without a terminal, driven by --keys\n"
    "  --keys SCRIPT        key script, e.g. "
    "C,wait:1500,Down,F1,hold:Down:2000,Y\n"
    "  --dump-each          print the screen after every step (headless)\n"
    "  --format FMT         text, cells or both (default text); png or html\n"
    "                       pictures of the screen, written to --output\n"
    "  --output FILE        write the screen to FILE (with --dump-each: FILE\n"
    "                       numbered per step, shot.png -> shot-01.png ...\n"
    "                       shot-end.png)\n"
    "  --gallery DIR        every page of every built-in profile (or of\n"
    "                       --profile) as pictures, with DIR/index.html\n"
    "  --report             the pages of the machine (--profile) in one\n"
    "                       file: --format text (default), md, bbcode or\n"
    "                       html, to --output or standard output\n"
    "  --pages LIST         the report's pages by menu name, e.g.\n"
    "                       hardware,memory (default: all but Help and\n"
    "                       About)\n"
    "  --press-ms N         how long a key of the script is held (100; 1 to\n"
    "                       86400000, as are hold:KEY:MS steps)\n"
    "  --settle-ms N        pause after a key's release (400)\n"
    "  --idle-ms N          how long the program may wait after the script\n"
    "                       before the run ends (1000)\n"
    "  --limit-ms N         virtual time limit of a headless run (3600000, at\n"
    "                       most 604800000); a longer key script is refused\n"
    "  --stdout FILE        redirect the program's standard output to FILE\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "\n"
    "In the terminal: cursor keys, F1, F10, Page Down and letters reach the\n"
    "program as scan codes; Ctrl-C, SIGTERM and SIGHUP end the simulation.\n"
    "Exit codes: the program's (0 after a confirmed quit, 1 after T or A at\n"
    "a warning); 2 for a bad profile, option, key script or output path;\n"
    "headless, 3 when the run hits its time limit and\n"
    "4 when the key script runs out while the program still waits for keys\n"
    "(for a picture only when the script's last key is Y, T or A);\n"
    "in the terminal, 130 after Ctrl-C and 128 + the signal's number after\n"
    "SIGTERM or SIGHUP.\n";

// A name the user gave, fit for an error line: control bytes as '?'.
std::string printable(std::string s) {
  for (char &c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      c = '?';
  return s;
}

// The last step of a script that answers the program's own way out: Y at
// the quit prompt, T or A at a warning.
bool means_to_quit(const std::string &keys) {
  size_t comma = keys.find_last_of(',');
  std::string last = comma == std::string::npos ? keys : keys.substr(comma + 1);
  return last == "Y" || last == "y" || last == "T" || last == "t" ||
         last == "A" || last == "a";
}

void print_dump(std::ostream &out, const std::string &label,
                const sim::Snapshot &s, const std::string &format) {
  out << "== " << label << "\n";
  if (format == "text" || format == "both")
    out << s.text();
  if (format == "cells" || format == "both") {
    if (format == "both")
      out << "== " << label << " (cells)\n";
    out << s.cells_dump();
  }
}

// A millisecond option: digits only, lo to hi.
uint64_t number(const char *opt, const char *v, uint64_t lo, uint64_t hi) {
  uint64_t n = 0;
  if (!sim::parse_count(v, hi, &n) || n < lo) {
    std::fprintf(stderr, "korvane-sim: %s needs a number of %llu to %llu\n",
                 opt, (unsigned long long)lo, (unsigned long long)hi);
    std::exit(2);
  }
  return n;
}

// The built-in profiles under their group titles, each with its
// description; a machine below a 386 is marked with a star.
void list_profiles() {
  const std::vector<sim::BuiltinEntry> entries =
      sim::Profile::builtin_entries();
  size_t width = 0;
  bool marked = false;
  for (const sim::BuiltinEntry &e : entries) {
    width = std::max(width, e.name.size());
    marked = marked || e.below_386;
  }
  bool first = true;
  for (sim::ProfileGroup g :
       {sim::ProfileGroup::Historic, sim::ProfileGroup::Emulator,
        sim::ProfileGroup::Scenario}) {
    bool title = false;
    for (const sim::BuiltinEntry &e : entries) {
      if (e.group != g)
        continue;
      if (!title) {
        std::printf("%s%s:\n", first ? "" : "\n", sim::profile_group_title(g));
        title = true;
        first = false;
      }
      std::printf("  %-*s %s %s\n", int(width), e.name.c_str(),
                  e.below_386 ? "*" : " ",
                  sim::terminal_text(e.description).c_str());
    }
  }
  if (marked)
    std::printf("\n* KORVANE.COM needs a 386; korvane-sim shows what its "
                "pages read on these machines.\n");
}

} // namespace

int main(int argc, char **argv) {
  std::string profile = "default", keys, format = "text", stdout_file;
  std::string output, gallery, pages;
  bool headless = false, profile_given = false, report = false;
  bool stdout_given = false;
  sim::RunOptions opts;
  // Every option counts once; one given twice would silently replace the
  // first, so it is refused.
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0 && !given.insert(a).second) {
      std::fprintf(stderr, "korvane-sim: %s given twice\n", a.c_str());
      return 2;
    }
    auto value = [&]() -> const char * {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "korvane-sim: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("%s\n", kMadeBy);
      return 0;
    } else if (a == "--list-profiles") {
      list_profiles();
      return 0;
    } else if (a == "--profile") {
      profile = value();
      profile_given = true;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--keys") {
      keys = value();
    } else if (a == "--dump-each") {
      opts.dump_each = true;
    } else if (a == "--format") {
      format = value();
      if (format != "text" && format != "cells" && format != "both" &&
          format != "png" && format != "html" && format != "md" &&
          format != "bbcode") {
        std::fprintf(stderr, "korvane-sim: --format is text, cells, both, "
                             "png, html, md or bbcode\n");
        return 2;
      }
    } else if (a == "--press-ms") {
      opts.press_ms =
          uint32_t(number("--press-ms", value(), 1, sim::kMaxStepMs));
    } else if (a == "--settle-ms") {
      opts.settle_ms =
          uint32_t(number("--settle-ms", value(), 0, sim::kMaxStepMs));
    } else if (a == "--idle-ms") {
      opts.idle_ms = uint32_t(number("--idle-ms", value(), 0, sim::kMaxStepMs));
    } else if (a == "--limit-ms") {
      opts.limit_ms = number("--limit-ms", value(), 1, kMaxLimitMs);
    } else if (a == "--output") {
      output = value();
    } else if (a == "--gallery") {
      gallery = value();
    } else if (a == "--report") {
      report = true;
    } else if (a == "--pages") {
      pages = value();
    } else if (a == "--stdout") {
      stdout_file = value();
      stdout_given = true;
    } else {
      std::fprintf(stderr, "korvane-sim: unknown option %s (see --help)\n",
                   a.c_str());
      return 2;
    }
  }
  // Options the chosen run would ignore are refused: the gallery takes
  // only --profile, the report --profile, --format and --output, and the
  // run's timings and dumps belong to a headless run.
  auto refuse = [&](const char *mode, std::initializer_list<const char *> ok) {
    for (const std::string &g : given) {
      bool fine = g == mode;
      for (const char *o : ok)
        fine = fine || g == o;
      if (!fine) {
        std::fprintf(stderr, "korvane-sim: %s does not take %s\n", mode,
                     g.c_str());
        return true;
      }
    }
    return false;
  };
  if (given.count("--gallery") && gallery.empty()) {
    std::fprintf(stderr, "korvane-sim: --gallery needs a directory name\n");
    return 2;
  }
  if (!gallery.empty() && refuse("--gallery", {"--profile"}))
    return 2;
  if (report &&
      refuse("--report", {"--profile", "--format", "--output", "--pages"}))
    return 2;
  if (given.count("--pages") && pages.empty()) {
    std::fprintf(stderr, "korvane-sim: --pages needs a list of pages\n");
    return 2;
  }
  if (given.count("--pages") && !report) {
    std::fprintf(stderr, "korvane-sim: --pages needs --report\n");
    return 2;
  }
  if (!keys.empty() && !headless) {
    std::fprintf(stderr, "korvane-sim: --keys needs --headless\n");
    return 2;
  }
  if (!headless && gallery.empty() && !report)
    for (const char *o : {"--dump-each", "--press-ms", "--settle-ms",
                          "--idle-ms", "--limit-ms", "--format"})
      if (given.count(o) && !(std::strcmp(o, "--format") == 0 &&
                              (format == "png" || format == "html"))) {
        std::fprintf(stderr, "korvane-sim: %s needs --headless\n", o);
        return 2;
      }
  if (given.count("--output") && output.empty()) {
    std::fprintf(stderr, "korvane-sim: --output needs a file name\n");
    return 2;
  }
  if (!gallery.empty())
    return frontend::run_gallery(gallery, profile_given ? profile : "");
  if (report) {
    if (format != "text" && format != "md" && format != "html" &&
        format != "bbcode") {
      std::fprintf(stderr,
                   "korvane-sim: --report is text, md, bbcode or html\n");
      return 2;
    }
    frontend::ReportOptions ro;
    ro.format = format;
    ro.output = output;
    ro.made_by = kMadeBy;
    std::string bad;
    ro.pages = frontend::report_pages(pages, &bad);
    if (ro.pages.empty()) {
      std::fprintf(stderr,
                   "korvane-sim: --pages: '%s' is no page (hardware, "
                   "software, memory, video, disk, ports, irq, cmos, help, "
                   "about, network)\n",
                   printable(bad).c_str());
      return 2;
    }
    if (!output.empty()) {
      std::string why = frontend::writable_problem(output);
      if (!why.empty()) {
        std::fprintf(stderr, "korvane-sim: %s\n",
                     sim::terminal_text(why).c_str());
        return 2;
      }
    }
    return frontend::run_report(profile, ro);
  }
  if (format == "md" || format == "bbcode") {
    std::fprintf(stderr, "korvane-sim: --format %s needs --report\n",
                 format.c_str());
    return 2;
  }
  const bool picture = format == "png" || format == "html";
  if ((picture || !output.empty()) && !headless) {
    std::fprintf(stderr, "korvane-sim: %s needs --headless\n",
                 picture ? ("--format " + format).c_str() : "--output");
    return 2;
  }
  if (picture && output.empty()) {
    std::fprintf(stderr, "korvane-sim: --format %s needs --output FILE\n",
                 format.c_str());
    return 2;
  }
  for (const std::string *path : {&output, &stdout_file}) {
    if (path->empty() && !(path == &stdout_file && stdout_given))
      continue;
    std::string why = frontend::writable_problem(*path);
    if (!why.empty()) {
      std::fprintf(stderr, "korvane-sim: %s%s\n",
                   path == &stdout_file ? "--stdout: " : "",
                   sim::terminal_text(why).c_str());
      return 2;
    }
  }

  std::unique_ptr<sim::Machine> m;
  bool below_386 = false;
  try {
    sim::Profile p = frontend::load_profile(profile);
    below_386 = frontend::below_386(p);
    m = sim::build_machine(p, headless ? sim::TimeMode::Virtual
                                       : sim::TimeMode::Real);
  } catch (const sim::ProfileError &e) {
    std::fprintf(stderr, "korvane-sim: %s\n", e.what());
    return 2;
  }
  sim::Dos *dos = m->find<sim::Dos>();
  if (stdout_given)
    dos->redirected = true;

  int code;
  if (headless) {
    opts.keys = keys;
    sim::RunResult r;
    try {
      r = sim::run_headless(*m, opts);
    } catch (const sim::KeyScriptError &e) {
      std::fprintf(stderr, "korvane-sim: %s\n",
                   sim::terminal_text(e.what()).c_str());
      return 2;
    }
    std::string err;
    if (picture) {
      if (!frontend::write_pictures(
              format, output, frontend::profile_label(profile), r, &err)) {
        std::fprintf(stderr, "korvane-sim: %s\n",
                     sim::terminal_text(err).c_str());
        return 2;
      }
    } else {
      std::ofstream file;
      if (!output.empty())
        file.open(output, std::ios::binary);
      std::ostream &out = output.empty() ? std::cout : file;
      for (const auto &d : r.dumps)
        print_dump(out, d.step, d.screen, format);
      print_dump(out, "end", r.screen, format);
      out.flush();
      if (!out) {
        std::fprintf(stderr, "korvane-sim: cannot write %s\n",
                     sim::terminal_text(output).c_str());
        return 2;
      }
    }
    switch (r.end) {
    case sim::RunResult::End::Exit:
      code = r.exit_code;
      break;
    case sim::RunResult::End::ScriptDone:
      // A picture is what such a run is for, unless its script meant to
      // end the program.
      if (picture && !means_to_quit(keys)) {
        code = 0;
        break;
      }
      std::fprintf(stderr, "korvane-sim: %s\n",
                   sim::terminal_text(r.where).c_str());
      code = r.exit_code;
      break;
    default:
      std::fprintf(stderr, "korvane-sim: run stopped: %s\n",
                   sim::terminal_text(r.where).c_str());
      code = 3;
      break;
    }
  } else {
    // Said before the terminal program takes the screen, so that it
    // stands above the shell's prompt again when the program ends.
    if (below_386)
      std::fprintf(stderr, "korvane-sim: %s\n", frontend::kBelow386);
    code = frontend::run_terminal(*m);
  }
  if (stdout_given) {
    std::string err;
    if (!frontend::write_file(stdout_file, dos->captured, &err)) {
      std::fprintf(stderr, "korvane-sim: --stdout: %s\n",
                   sim::terminal_text(err).c_str());
      return 2;
    }
  }
  return code;
}
