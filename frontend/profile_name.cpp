// What --profile names, and whether an output path can take data.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "frontend/options.h"
#include "frontend/picture.h"

namespace frontend {

namespace {

bool is_builtin(const std::string &name) {
  const std::vector<std::string> names = sim::Profile::builtin_names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool ends_with_toml(const std::string &s) {
  if (s.size() <= 5)
    return false;
  std::string ext = s.substr(s.size() - 5);
  for (char &c : ext)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".toml";
}

} // namespace

// An existing file wins (a capture copied from DOS is MYPC.TOM, an 8.3
// name); then a built-in name. A name that is a path or ends in .toml is
// a file even when it is missing, so that the error names the file.
sim::Profile load_profile(const std::string &name) {
  struct stat st;
  const bool exists = stat(name.c_str(), &st) == 0;
  // A name that stat cannot follow (a loop of links, a link to nothing, no
  // permission) is a file as well: the loader says why it cannot read it.
  const bool unfollowable =
      !exists && (errno != ENOENT || lstat(name.c_str(), &st) == 0);
  if ((exists && !S_ISDIR(st.st_mode)) || unfollowable ||
      name.find('/') != std::string::npos)
    return sim::Profile::load_file(name);
  if (is_builtin(name))
    return sim::Profile::builtin(name);
  if (exists || ends_with_toml(name))
    return sim::Profile::load_file(name);
  throw sim::ProfileError(name, 0, "",
                          "neither a file nor a built-in profile "
                          "(--list-profiles names those)");
}

bool profile_is_file(const std::string &name) {
  struct stat st;
  const bool exists = stat(name.c_str(), &st) == 0;
  if ((exists && !S_ISDIR(st.st_mode)) || name.find('/') != std::string::npos)
    return true;
  return !is_builtin(name);
}

const char kBelow386[] =
    "KORVANE.COM needs a 386; this shows what its pages read on this machine.";

bool below_386(const sim::Profile &p) {
  return sim::processor_below_386(p.reader().str("processor", ""));
}

std::string profile_label(const std::string &name) {
  std::string label = name;
  size_t slash = label.find_last_of('/');
  if (slash != std::string::npos)
    label = label.substr(slash + 1);
  size_t dot = label.find_last_of('.');
  if (dot != std::string::npos && dot > 0 && !is_builtin(label))
    label.resize(dot);
  return label.empty() ? name : label;
}

// A device such as /dev/full opens but takes nothing: a write of no bytes
// reaches the driver and tells.
std::string writable_problem(const std::string &path) {
  std::string why = output_problem(path);
  if (!why.empty())
    return why;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
    return "";
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return "cannot write " + path + ": " + std::strerror(errno);
  ssize_t n = write(fd, "", 0);
  int err = errno;
  close(fd);
  if (n < 0 && err != EAGAIN)
    return "cannot write " + path + ": " + std::strerror(err);
  return "";
}

} // namespace frontend
