// Text from a profile made safe for each kind of output, and profiles read
// with a bound whatever the file is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/sim/core/escape.h"
#include "platform/sim/core/profile.h"

namespace {

// Texts a hostile profile or capture may carry.
const std::string kHostile[] = {
    "\x1B]0;owned\x07\x1B[2J", // OSC: the terminal's title; CSI: clear
    "\xC2\x9B"
    "2J",                         // C1 CSI as UTF-8
    std::string("a\0b\rc\nd", 7), // NUL, CR, line feed
    "\x80\x90\xFF\xC3",           // not UTF-8
    "\xED\xA0\x80\xC0\xAF",       // a surrogate, an overlong '/'
    "<script>alert(1)</script><img src=x onerror=alert(1)>",
    "| a | b |\n|---|---|",
    "```\n`code`",
    "javascript:alert(document.domain)",
    "[x](javascript:alert(1)) *em* _u_ # h &amp; \"q\" 'a'",
    "[url=javascript:alert(1)]x[/url]",
};

TEST(Escape, EveryKindOfOutputIsSafeForEveryHostileText) {
  for (const std::string &t : kHostile) {
    SCOPED_TRACE(sim::terminal_text(t));
    const std::string outs[] = {sim::terminal_text(t), sim::markdown_text(t),
                                sim::html_text(t), sim::url_component(t),
                                sim::bbcode_text(t)};
    for (const std::string &o : outs)
      EXPECT_TRUE(sim::safe_text(o, false)) << o;
    const std::string &md = outs[1], &html = outs[2], &url = outs[3],
                      &bb = outs[4];
    // No character Markdown acts on stands unescaped.
    for (size_t i = 0; i < md.size(); ++i)
      if (std::string("`*_[]<>|#&").find(md[i]) != std::string::npos) {
        EXPECT_TRUE(i > 0 && md[i - 1] == '\\') << md;
        break;
      }
    EXPECT_EQ(html.find_first_of("<>\"'"), std::string::npos) << html;
    EXPECT_EQ(url.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop"
                                    "qrstuvwxyz0123456789-._~%"),
              std::string::npos)
        << url;
    EXPECT_EQ(bb.find("[url"), std::string::npos) << bb;
  }
}

TEST(Escape, WhatEachKindShows) {
  struct {
    std::string out, shown;
  } const cases[] = {
      {sim::terminal_text("\x1B]0;t\x07"), "\\x1B]0;t\\x07"},
      {sim::terminal_text("\xC2\x9B\xC3\xA9\xE2\x94\x80\xFF"),
       "\\xC2\\x9B\xC3\xA9\xE2\x94\x80\\xFF"}, // é and ─ pass
      {sim::terminal_text(std::string("\0\x7F\t", 3)), "\\x00\\x7F\\x09"},
      {sim::markdown_text("a\nb <i>*x*</i> `c`"),
       "a\\\\x0Ab \\<i\\>\\*x\\*\\</i\\> \\`c\\`"},
      {sim::html_text("<a href=\"x\">&'\x1B"),
       "&lt;a href=&quot;x&quot;&gt;&amp;&#39;\\x1B"},
      {sim::url_component("javascript:a(b)#?% \xFF"),
       "javascript%3Aa%28b%29%23%3F%25%20%FF"},
      {sim::bbcode_text("[b]x[/b]"), "[[b][/b]b]x[[b][/b]/b]"},
      {sim::shortened(std::string(100, 'k')),
       std::string(64, 'k') + "... (100 bytes)"},
      // Cut at a character's boundary, not inside its bytes.
      {sim::shortened(std::string(63, 'k') + "\xC3\xA9xx", 64),
       std::string(63, 'k') + "... (67 bytes)"},
      {sim::shortened("short"), "short"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.out, c.shown);
}

// Profiles from files: every kind of file read with the bound, and each
// refusal saying what the file is.
class ProfileFile : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/korvane-profile-file-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string path(const char *name) const { return dir_ + "/" + name; }
  static std::string error_of(const std::string &file) {
    try {
      sim::Profile::load_file(file);
      return "(no error)";
    } catch (const sim::ProfileError &e) {
      return e.what();
    }
  }
  std::string dir_;
};

TEST_F(ProfileFile, EachKindOfFileHasItsOwnLine) {
  std::ofstream(path("bom.toml")) << "\xEF\xBB\xBF"
                                  << "inherit = \"default\"\n";
  std::ofstream(path("bom2.toml")) << "\xEF\xBB\xBF\xEF\xBB\xBF"
                                   << "inherit = \"default\"\n";
  // The largest profile the loader takes, and one byte more.
  std::ofstream(path("max.toml"))
      << std::string(sim::kMaxProfileBytes - 1, '#') << "\n";
  std::ofstream(path("over.toml"))
      << std::string(sim::kMaxProfileBytes, '#') << "\n";
  ASSERT_EQ(symlink("loop-b", path("loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", path("loop-b").c_str()), 0);
  ASSERT_EQ(symlink("nothing", path("dangling").c_str()), 0);
  struct {
    std::string file, error;
  } const cases[] = {
      {path("bom.toml"), "(no error)"},
      {path("max.toml"), "(no error)"},
      {path("over.toml"), path("over.toml") + ": a profile is at most 1 MiB"},
      {path("bom2.toml"), path("bom2.toml") +
                              ":1: a character beyond ASCII outside a text "
                              "or comment"},
      {path("missing.toml"), path("missing.toml") + ": no such file"},
      {path("loop-a"), path("loop-a") + ": a loop of symbolic links"},
      {path("dangling"), path("dangling") + ": a symbolic link to no file"},
      {dir_, dir_ + ": is a directory, not a profile file"},
      {"/dev/zero", "/dev/zero: a profile is at most 1 MiB"},
      {"/proc/self/mem",
       "/proc/self/mem: cannot read the file: Input/output error"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(error_of(c.file), c.error);
}

TEST_F(ProfileFile, AFifoIsReadWithTheBound) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A writer that never stops: the loader stops at the bound, and the
  // writer ends at the closed pipe.
  std::thread endless([&] {
    int fd = open(fifo.c_str(), O_WRONLY);
    const std::string line(4096, '#');
    while (fd >= 0 && write(fd, line.data(), line.size()) > 0) {
    }
    if (fd >= 0)
      close(fd);
  });
  std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(error_of(fifo), fifo + ": a profile is at most 1 MiB");
  endless.join();
  // One that ends is read as a file.
  std::thread once([&] {
    int fd = open(fifo.c_str(), O_WRONLY);
    const std::string text = "inherit = \"default\"\n";
    if (fd >= 0 && write(fd, text.data(), text.size()) > 0)
      close(fd);
  });
  EXPECT_EQ(error_of(fifo), "(no error)");
  once.join();
}

} // namespace
