// docs/profiles.md against the code: every key the simulated PC asks a
// profile for is documented there, and every documented key is asked for
// by some built-in machine.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/core/device.h"
#include "platform/sim/core/profile.h"

namespace {

// "answer[3].ax" -> "answer[].ax", "serial.COM1.base" -> "serial.NAME.base":
// the forms the documentation's headings use; a byte by its address
// ("cmos.set.0x12") stands for its table ("cmos.set."), and an answer's
// registers ("answer[3].out.ax") for its out.
std::string doc_form(const std::string &path) {
  if (path.rfind("answer[", 0) == 0 && path.find("].out.") != std::string::npos)
    return "answer[].out"; // the answer's registers, named with the match's
  std::string s = std::regex_replace(path, std::regex(R"(\[[0-9]+\])"), "[]");
  s = std::regex_replace(s, std::regex(R"(^serial\.[^.]+(\.|$))"),
                         "serial.NAME.");
  return std::regex_replace(s, std::regex(R"(\.0x[0-9A-Fa-f]+$)"), ".");
}

// The keys of the documentation's tables (every name in backticks in a
// row's first cell), each under the table its heading names (`[bios]`,
// `[[answer]]`, `[serial.NAME]`; "Top-level keys" for the root) or the
// paragraph above it when that begins with one ("`[country]`: ...").
std::set<std::string> documented_keys(const std::string &text) {
  std::set<std::string> out;
  const std::regex named(R"(`(\[\[?)([a-zA-Z0-9_.]+)\]\]?`)");
  const std::regex key(R"(`([a-z0-9_]+)`)");
  std::vector<std::string> prefixes;
  std::istringstream in(text);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (line.rfind("|", 0) == 0) {
      const std::string first = line.substr(1, line.find('|', 1) - 1);
      for (const std::string &prefix : prefixes)
        for (std::sregex_iterator i(first.begin(), first.end(), key), e; i != e;
             ++i)
          out.insert(prefix + (*i)[1].str());
      continue;
    }
    const bool heading = line.rfind("#", 0) == 0;
    if (heading)
      prefixes.clear();
    if (line == "## Top-level keys") {
      prefixes = {""};
    } else if (heading || line.rfind("`[", 0) == 0) {
      // A heading names one table; a paragraph may name several before
      // its first colon.
      const std::string names = heading ? line : line.substr(0, line.find(':'));
      std::vector<std::string> found;
      for (std::sregex_iterator i(names.begin(), names.end(), named), e;
           i != e && (found.empty() || !heading); ++i)
        found.push_back((*i)[2].str() + ((*i)[1].length() == 2 ? "[]." : "."));
      if (!found.empty())
        prefixes = found;
    }
  }
  return out;
}

TEST(ProfileDocs, EveryKeyAskedIsDocumentedAndEveryDocumentedKeyAsked) {
  std::ifstream f(std::string(KORVANE_SOURCE_DIR) + "/docs/profiles.md");
  ASSERT_TRUE(f) << "docs/profiles.md";
  std::stringstream text;
  text << f.rdbuf();
  const std::set<std::string> documented = documented_keys(text.str());

  std::set<std::string> asked_paths;
  sim::record_asked_keys(&asked_paths);
  for (const std::string &name : sim::Profile::builtin_names())
    sim::build_machine(sim::Profile::builtin(name), sim::TimeMode::Virtual);
  sim::record_asked_keys(nullptr);
  // The loader takes inherit itself, before any reader.
  asked_paths.insert("inherit");
  // Tables ("cmos.set.") need no row of their own: their keys have one.
  std::set<std::string> keys, tables;
  for (const std::string &p : asked_paths) {
    const std::string k = doc_form(p);
    (k.back() == '.' ? tables : keys).insert(k);
  }
  for (const std::string &k : keys)
    EXPECT_TRUE(documented.count(k) || tables.count(k + "."))
        << "'" << k << "' is read but not documented";
  for (const std::string &k : documented)
    EXPECT_TRUE(keys.count(k) || tables.count(k + "."))
        << "'" << k << "' is documented but never read";
}

} // namespace
