#include "platform/sim/core/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/sim/core/cp437_text.h"
#include "platform/sim/core/escape.h"
#include "platform/sim/core/text_forms.h"
#include "platform/sim/core/toml_prescan.h"

namespace sim {

struct BuiltinProfile {
  const char *name;
  const char *text;
};
extern const BuiltinProfile kBuiltinProfiles[];
extern const size_t kBuiltinProfileCount;

struct ReadTracker {
  std::set<std::string> read;
};

namespace {

// The error line: names and values from the profile may hold anything,
// so its bytes are shown as a terminal can show them, a long key cut.
std::string message(const std::string &file, int line, const std::string &key,
                    const std::string &msg) {
  std::ostringstream o;
  o << file;
  if (line > 0)
    o << ":" << line;
  o << ": ";
  if (!key.empty())
    o << "key '" << shortened(key) << "': ";
  o << msg;
  return terminal_text(o.str());
}

int line_of_node(const toml::node *n) {
  return n ? int(n->source().begin.line) : 0;
}

// Moves the nodes of over into base (moving keeps their source lines).
void merge_into(toml::table &base, toml::table &over) {
  for (auto &&[k, v] : over) {
    toml::node *b = base.get(k.str());
    if (b && b->is_table() && v.is_table()) {
      merge_into(*b->as_table(), *v.as_table());
    } else if (b && b->is_array_of_tables() && v.is_array_of_tables()) {
      for (auto &&e : *v.as_array())
        b->as_array()->push_back(std::move(*e.as_table()));
    } else if (v.is_table()) {
      base.insert_or_assign(k.str(), std::move(*v.as_table()));
    } else if (v.is_array()) {
      base.insert_or_assign(k.str(), std::move(*v.as_array()));
    } else {
      const auto &key = k; // a structured binding cannot be captured
      v.visit([&](auto &&val) {
        base.insert_or_assign(key.str(), std::move(val));
      });
    }
  }
}

std::string file_of_node(const toml::node *n, const std::string &def) {
  if (n && n->source().path && !n->source().path->empty())
    return *n->source().path;
  return def;
}

// First key under t (in file order) whose path nobody read.
const toml::node *first_unread(const toml::table &t, const std::string &prefix,
                               const ReadTracker &tr, std::string *path) {
  const toml::node *best = nullptr;
  std::string best_path;
  auto consider = [&](const toml::node *n, const std::string &p) {
    if (!best || line_of_node(n) < line_of_node(best)) {
      best = n;
      best_path = p;
    }
  };
  for (auto &&[k, v] : t) {
    std::string p = prefix.empty() ? std::string(k.str())
                                   : prefix + "." + std::string(k.str());
    if (v.is_table()) {
      if (!tr.read.count(p)) {
        // A table nobody looked at is itself the unknown key.
        consider(&v, p);
        continue;
      }
      std::string sub;
      if (const toml::node *n = first_unread(*v.as_table(), p, tr, &sub))
        consider(n, sub);
    } else if (v.is_array_of_tables()) {
      if (!tr.read.count(p)) {
        consider(&v, p);
        continue;
      }
      size_t i = 0;
      for (auto &&e : *v.as_array()) {
        std::string sub;
        std::string ep = p + "[" + std::to_string(i++) + "]";
        if (const toml::node *n = first_unread(*e.as_table(), ep, tr, &sub))
          consider(n, sub);
      }
    } else if (!tr.read.count(p)) {
      consider(&v, p);
    }
  }
  if (best)
    *path = best_path;
  return best;
}

} // namespace

ProfileError::ProfileError(const std::string &file_, int line_,
                           const std::string &key_, const std::string &msg_)
    : std::runtime_error(message(file_, line_, key_, msg_)), file(file_),
      key(key_), msg(msg_), line(line_) {}

// ---------------------------------------------------------------- Table

Table::Table(const toml::table &t, std::string file, std::string path,
             std::shared_ptr<ReadTracker> tracker)
    : t_(&t), file_(std::move(file)), path_(std::move(path)),
      tracker_(std::move(tracker)) {}
Table::~Table() = default;
Table::Table(Table &&) noexcept = default;

namespace {
std::set<std::string> *g_asked_keys = nullptr;
} // namespace

std::string Table::key_path(const char *key) const {
  return path_.empty() ? std::string(key) : path_ + "." + key;
}
const toml::node *Table::node(const char *key) const { return t_->get(key); }

void record_asked_keys(std::set<std::string> *into) { g_asked_keys = into; }

void Table::mark(const char *key) {
  tracker_->read.insert(key_path(key));
  if (g_asked_keys)
    g_asked_keys->insert(key_path(key));
}
bool Table::has(const char *key) const {
  if (g_asked_keys)
    g_asked_keys->insert(key_path(key));
  return node(key) != nullptr;
}
void Table::touch(const char *key) { mark(key); }
int Table::line_of(const char *key) const {
  const toml::node *n = node(key);
  return n ? line_of_node(n) : int(t_->source().begin.line);
}
std::string Table::where(const char *key) const {
  const toml::node *n = node(key);
  return file_of_node(n ? n : t_, file_) + ":" + std::to_string(line_of(key));
}
void Table::fail(const char *key, const std::string &msg) const {
  const toml::node *n = node(key);
  throw ProfileError(file_of_node(n ? n : t_, file_), line_of(key),
                     key_path(key), msg);
}

void Table::fail_pair(const char *key, const std::string &msg,
                      const char *other, const std::string &other_msg) const {
  const toml::node *n = node(key), *o = node(other);
  if (n && o && file_of_node(n, file_) != file_ &&
      file_of_node(o, file_) == file_)
    throw ProfileError(file_, line_of(other), key_path(other),
                       other_msg + " ('" + shortened(key_path(key)) + "' at " +
                           where(key) + ")");
  fail(key, msg);
}

KeyPlace Table::place(const char *key) const {
  const toml::node *n = node(key);
  return KeyPlace{file_of_node(n ? n : t_, file_), key_path(key), line_of(key)};
}

void KeyPlace::fail(const std::string &msg) const {
  throw ProfileError(file, line, key, msg);
}

void Table::only_keys(const std::vector<const char *> &known) const {
  const toml::node *first = nullptr;
  std::string first_key;
  for (auto &&[k, v] : *t_) {
    bool ok = false;
    for (const char *name : known)
      ok = ok || k.str() == name;
    if (!ok && (!first || line_of_node(&v) < line_of_node(first))) {
      first = &v;
      first_key = std::string(k.str());
    }
  }
  if (first)
    fail(first_key.c_str(), "unknown key");
}

std::vector<std::string> Table::keys() const {
  std::vector<std::string> out;
  for (auto &&[k, v] : *t_)
    out.emplace_back(k.str());
  return out;
}

int64_t Table::integer(const char *key, int64_t def, int64_t lo, int64_t hi) {
  const toml::node *n = node(key);
  mark(key);
  if (!n)
    return def;
  if (!n->is_integer())
    fail(key, "expected an integer");
  int64_t v = n->as_integer()->get();
  if (v < lo || v > hi) {
    std::ostringstream o;
    o << "value " << v << " out of range (" << lo << " to " << hi << ")";
    fail(key, o.str());
  }
  return v;
}

uint8_t Table::u8(const char *key, uint8_t def) {
  return uint8_t(integer(key, def, 0, 0xFF));
}
uint16_t Table::u16(const char *key, uint16_t def) {
  return uint16_t(integer(key, def, 0, 0xFFFF));
}
uint32_t Table::u32(const char *key, uint32_t def) {
  return uint32_t(integer(key, def, 0, 0xFFFFFFFFll));
}

bool Table::flag(const char *key, bool def) {
  const toml::node *n = node(key);
  mark(key);
  if (!n)
    return def;
  if (!n->is_boolean())
    fail(key, "expected true or false");
  return n->as_boolean()->get();
}

std::string Table::str(const char *key, const std::string &def) {
  const toml::node *n = node(key);
  mark(key);
  if (!n)
    return def;
  if (!n->is_string())
    fail(key, "expected a text");
  return n->as_string()->get();
}

SegOff Table::addr(const char *key, SegOff def) {
  if (!has(key)) {
    mark(key);
    return def;
  }
  SegOff a;
  if (!parse_segoff(str(key, ""), &a.seg, &a.off))
    fail(key, "expected a segment:offset address such as \"F000:FFF5\"");
  return a;
}

std::vector<uint8_t> Table::bytes(const char *key) {
  const toml::node *n = node(key);
  mark(key);
  if (!n)
    return {};
  if (n->is_string()) {
    std::vector<uint8_t> b;
    if (!utf8_to_cp437(n->as_string()->get(), &b))
      fail(key, "text has a character outside code page 437");
    return b;
  }
  if (n->is_array()) {
    std::vector<uint8_t> out;
    for (auto &&e : *n->as_array()) {
      if (!e.is_integer() || e.as_integer()->get() < 0 ||
          e.as_integer()->get() > 0xFF)
        fail(key, "expected byte values 0 to 255 (0x00 to 0xFF)");
      out.push_back(uint8_t(e.as_integer()->get()));
    }
    return out;
  }
  fail(key, "expected a text or an array of bytes");
}

std::vector<std::string> Table::strings(const char *key) {
  const toml::node *n = node(key);
  mark(key);
  if (!n)
    return {};
  if (!n->is_array())
    fail(key, "expected an array of texts");
  std::vector<std::string> out;
  for (auto &&e : *n->as_array()) {
    if (!e.is_string())
      fail(key, "expected an array of texts");
    out.push_back(e.as_string()->get());
  }
  return out;
}

std::vector<int64_t> Table::integers(const char *key, int64_t lo, int64_t hi) {
  const toml::node *n = node(key);
  mark(key);
  if (!n)
    return {};
  if (!n->is_array())
    fail(key, "expected an array of integers");
  std::vector<int64_t> out;
  for (auto &&e : *n->as_array()) {
    if (!e.is_integer())
      fail(key, "expected an array of integers");
    int64_t v = e.as_integer()->get();
    if (v < lo || v > hi) {
      std::ostringstream o;
      o << "value " << v << " out of range (" << lo << " to " << hi << ")";
      fail(key, o.str());
    }
    out.push_back(v);
  }
  return out;
}

Table Table::sub(const char *key) {
  const toml::node *n = node(key);
  mark(key);
  if (g_asked_keys)
    g_asked_keys->insert(key_path(key) + ".");
  if (!n) {
    auto empty = std::make_shared<toml::table>();
    Table t(*empty, file_, key_path(key), tracker_);
    t.empty_ = empty;
    return t;
  }
  if (!n->is_table())
    fail(key, "expected a table");
  return Table(*n->as_table(), file_, key_path(key), tracker_);
}

std::vector<Table> Table::tables(const char *key) {
  const toml::node *n = node(key);
  mark(key);
  if (g_asked_keys)
    g_asked_keys->insert(key_path(key) + ".");
  std::vector<Table> out;
  if (!n)
    return out;
  if (!n->is_array_of_tables())
    fail(key, "expected rows written as [[" + key_path(key) + "]]");
  size_t i = 0;
  for (auto &&e : *n->as_array())
    out.emplace_back(*e.as_table(), file_,
                     key_path(key) + "[" + std::to_string(i++) + "]", tracker_);
  return out;
}

// -------------------------------------------------------------- Profile

Profile::Profile(Profile &&) noexcept = default;
Profile &Profile::operator=(Profile &&) noexcept = default;
Profile::~Profile() = default;

Profile Profile::parse(const std::string &text_in, const std::string &name) {
  Profile p;
  p.name_ = name;
  p.tracker_ = std::make_shared<ReadTracker>();
  // Refuse before parsing what the parser does not survive: too large, too
  // deep, characters it must not see.
  if (text_in.size() > kMaxProfileBytes)
    throw ProfileError(name, 0, "", "a profile is at most 1 MiB");
  // DOS's end-of-file mark (Ctrl-Z, what COPY CON and many DOS editors
  // write) ends the text.
  size_t end = text_in.size();
  while (end > 0 && text_in[end - 1] == '\x1A')
    --end;
  // A byte-order mark, which many editors write at the start of UTF-8, is
  // left out (once: a second one is a character like any other).
  const size_t start = text_in.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  const std::string text =
      end > start ? text_in.substr(start, end - start) : std::string();
  // A file holding nothing would load silently as the defaults: it is
  // more likely a failed copy than a wish for the default machine.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos)
    throw ProfileError(name, 0, "", "the file is empty");
  TomlProblem problem = toml_prescan(text);
  if (problem.line)
    throw ProfileError(name, problem.line, "", problem.message);
  try {
    p.root_ = std::make_unique<toml::table>(toml::parse(text, name));
  } catch (const toml::parse_error &e) {
    throw ProfileError(name, int(e.source().begin.line), "",
                       std::string(e.description()));
  }
  // inherit = "NAME": this profile is laid over the built-in NAME.
  if (const toml::node *n = p.root_->get("inherit")) {
    if (!n->is_string())
      throw ProfileError(name, line_of_node(n), "inherit",
                         "expected the name of a built-in profile");
    std::string base_name = n->as_string()->get();
    if (base_name == name)
      throw ProfileError(name, line_of_node(n), "inherit",
                         "a profile cannot inherit from itself");
    const std::vector<std::string> names = builtin_names();
    if (std::find(names.begin(), names.end(), base_name) == names.end())
      throw ProfileError(name, line_of_node(n), "inherit",
                         "no built-in profile named '" + shortened(base_name) +
                             "' (korvane-sim --list-profiles lists them)");
    Profile base = builtin(base_name);
    p.root_->erase("inherit");
    Profile merged = merge(std::move(base), std::move(p));
    merged.name_ = name;
    return merged;
  }
  return p;
}

Profile Profile::load_file(const std::string &path) {
  // Read with the bound, whatever the file is: a FIFO or a device such as
  // /dev/zero never ends, and a huge file would be held whole.
  int fd;
  do
    fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int e = errno;
    struct stat link;
    if (e == ENOENT && lstat(path.c_str(), &link) == 0)
      throw ProfileError(path, 0, "", "a symbolic link to no file");
    if (e == ENOENT)
      throw ProfileError(path, 0, "", "no such file");
    if (e == ELOOP)
      throw ProfileError(path, 0, "", "a loop of symbolic links");
    throw ProfileError(path, 0, "",
                       std::string("cannot read the file: ") + strerror(e));
  }
  struct stat st;
  // A directory opens on Linux: it would be read as an empty profile.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    throw ProfileError(path, 0, "", "is a directory, not a profile file");
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const size_t want =
        std::min(sizeof buf, kMaxProfileBytes + 1 - text.size());
    const ssize_t n = read(fd, buf, want);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      const int e = errno;
      close(fd);
      throw ProfileError(path, 0, "",
                         std::string("cannot read the file: ") + strerror(e));
    }
    if (n == 0)
      break;
    text.append(buf, size_t(n));
    if (text.size() > kMaxProfileBytes) {
      close(fd);
      throw ProfileError(path, 0, "", "a profile is at most 1 MiB");
    }
  }
  close(fd);
  return parse(text, path);
}

Profile Profile::builtin(const std::string &name) {
  for (size_t i = 0; i < kBuiltinProfileCount; ++i)
    if (name == kBuiltinProfiles[i].name)
      return parse(kBuiltinProfiles[i].text, name + ".toml");
  throw ProfileError(name, 0, "", "no built-in profile of this name");
}

std::vector<std::string> Profile::builtin_names() {
  std::vector<std::string> out;
  for (size_t i = 0; i < kBuiltinProfileCount; ++i)
    out.push_back(kBuiltinProfiles[i].name);
  return out;
}

std::string Profile::builtin_description(const std::string &name) {
  try {
    return builtin(name).reader().str("description", "");
  } catch (const std::exception &) {
    return "";
  }
}

namespace {
const char *const kProcessors[] = {"8088",  "8086",  "80188", "80186",
                                   "80286", "80386", "80486", "pentium"};
constexpr size_t kFirst386 = 5;
} // namespace

bool known_processor(const std::string &text) {
  for (const char *p : kProcessors)
    if (text == p)
      return true;
  return false;
}

bool processor_below_386(const std::string &text) {
  for (size_t i = 0; i < kFirst386; ++i)
    if (text == kProcessors[i])
      return true;
  return false;
}

bool parse_profile_group(const std::string &text, ProfileGroup &out) {
  static const struct {
    const char *name;
    ProfileGroup group;
  } kGroups[] = {{"historic", ProfileGroup::Historic},
                 {"emulator", ProfileGroup::Emulator},
                 {"scenario", ProfileGroup::Scenario}};
  for (const auto &g : kGroups)
    if (text == g.name) {
      out = g.group;
      return true;
    }
  return false;
}

const char *profile_group_title(ProfileGroup g) {
  switch (g) {
  case ProfileGroup::Historic:
    return "Historic PCs";
  case ProfileGroup::Emulator:
    return "Emulator set-ups";
  case ProfileGroup::Scenario:
    break;
  }
  return "Test scenarios";
}

std::vector<BuiltinEntry> Profile::builtin_entries() {
  std::vector<BuiltinEntry> out;
  for (const std::string &n : builtin_names()) {
    BuiltinEntry e;
    e.name = n;
    try {
      // The reader reads the profile's tables: the profile must outlive it.
      const Profile p = builtin(n);
      Table root = p.reader();
      e.description = root.str("description", "");
      parse_profile_group(root.str("group", "scenario"), e.group);
      e.below_386 = processor_below_386(root.str("processor", ""));
    } catch (const std::exception &) {
    }
    out.push_back(e);
  }
  return out;
}

Profile Profile::merge(Profile base, Profile overlay) {
  Profile p;
  p.name_ = overlay.name_;
  p.tracker_ = std::make_shared<ReadTracker>();
  p.root_ = std::move(base.root_);
  merge_into(*p.root_, *overlay.root_);
  return p;
}

Table Profile::reader() const { return Table(*root_, name_, "", tracker_); }

void Profile::check_all_read() const {
  std::string path;
  if (const toml::node *n = first_unread(*root_, "", *tracker_, &path))
    throw ProfileError(file_of_node(n, name_), line_of_node(n), path,
                       "unknown key");
}

} // namespace sim
