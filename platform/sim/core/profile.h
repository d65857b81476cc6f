// Machine profiles: TOML files (see docs/profiles.md) that describe one
// simulated PC. A Table wraps one TOML table and reads typed values from
// it; every key must be read by somebody, so a misspelt key is an error
// naming file, line and key.
#ifndef KORVANE_SIM_PROFILE_H
#define KORVANE_SIM_PROFILE_H

#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace toml {
inline namespace v3 {
class table;
class node;
} // namespace v3
} // namespace toml

namespace sim {

struct ProfileError : std::runtime_error {
  ProfileError(const std::string &file, int line, const std::string &key,
               const std::string &msg);
  std::string file, key, msg;
  int line;
};

struct SegOff {
  uint16_t seg = 0, off = 0;
};

// Where a key stands, kept for checks that can only be made once the
// whole machine is configured (a device's data against the program's
// segment, say).
struct KeyPlace {
  std::string file, key;
  int line = 0;
  [[noreturn]] void fail(const std::string &msg) const;
};

struct ReadTracker;

class Table {
public:
  Table(const toml::table &t, std::string file, std::string path,
        std::shared_ptr<ReadTracker> tracker);
  ~Table();

  bool has(const char *key) const;
  // Typed reads; a missing key gives def. Out-of-range values, wrong types
  // and malformed texts are errors.
  uint8_t u8(const char *key, uint8_t def);
  uint16_t u16(const char *key, uint16_t def);
  uint32_t u32(const char *key, uint32_t def);
  int64_t integer(const char *key, int64_t def, int64_t lo, int64_t hi);
  bool flag(const char *key, bool def);
  std::string str(const char *key, const std::string &def);
  // "SSSS:OOOO" in hexadecimal.
  SegOff addr(const char *key, SegOff def);
  // A text (its bytes as they stand, code page 437 for non-ASCII
  // characters) or an array of byte values.
  std::vector<uint8_t> bytes(const char *key);
  // Array of strings.
  std::vector<std::string> strings(const char *key);
  // Array of integers, each within [lo, hi].
  std::vector<int64_t> integers(const char *key, int64_t lo, int64_t hi);
  // A sub-table; an absent one reads as empty.
  Table sub(const char *key);
  // An array of tables ([[key]]); absent reads as none.
  std::vector<Table> tables(const char *key);
  // Marks key as read without reading it.
  void touch(const char *key);
  // Every key present in this table (read or not).
  std::vector<std::string> keys() const;

  // Error helpers naming this table's file and the key's line.
  [[noreturn]] void fail(const char *key, const std::string &msg) const;
  // For a check between two keys: fails at key, unless key is inherited
  // and the profile's own file sets other; then at other, with
  // other_msg and where key stands.
  [[noreturn]] void fail_pair(const char *key, const std::string &msg,
                              const char *other,
                              const std::string &other_msg) const;
  int line_of(const char *key) const;
  const std::string &file() const { return file_; }
  const std::string &path() const { return path_; }
  std::string where(const char *key) const;
  KeyPlace place(const char *key) const;
  // Fails with "unknown key" for the first key of this table (in file
  // order) that is not in known; rows call it before they report a
  // missing key, which a misspelling would otherwise look like.
  void only_keys(const std::vector<const char *> &known) const;

  Table(Table &&) noexcept;
  Table(const Table &) = delete;

private:
  std::string key_path(const char *key) const;
  const toml::node *node(const char *key) const;
  void mark(const char *key);

  const toml::table *t_;
  std::shared_ptr<toml::table> empty_;
  std::string file_, path_;
  std::shared_ptr<ReadTracker> tracker_;
};

// While into is set, every key a reader asks for, present or not, is added
// to it by its path ("bios.model", "serial.COM1.base", "answer[0].ax"; a
// table or rows as "cmos.set.", "answer."): what the documentation check
// compares with docs/profiles.md.
void record_asked_keys(std::set<std::string> *into);

// Largest profile text the loader takes.
constexpr size_t kMaxProfileBytes = 1 << 20;

// The groups the lists of built-in profiles show, in this order: real
// machines of their time, emulator set-ups, and test scenarios (the
// top-level key group = "historic" | "emulator" | "scenario").
enum class ProfileGroup { Historic, Emulator, Scenario };
// The group named by text; false for a text that names none.
bool parse_profile_group(const std::string &text, ProfileGroup &out);
// "Historic PCs", "Emulator set-ups", "Test scenarios".
const char *profile_group_title(ProfileGroup g);

// The processor a profile names (top-level key processor): "8088",
// "8086", "80188", "80186", "80286", "80386", "80486" or "pentium";
// absent means a 386 or later.
bool known_processor(const std::string &text);
bool processor_below_386(const std::string &text);

// A built-in profile as the lists show it.
struct BuiltinEntry {
  std::string name, description;
  ProfileGroup group = ProfileGroup::Scenario;
  // Its processor (top-level key processor) is below a 386, where
  // KORVANE.COM refuses to run: the pages show what they read there.
  bool below_386 = false;
};

// A parsed profile, not yet applied to a machine.
class Profile {
public:
  // Parses TOML text; name is the file name used in messages.
  static Profile parse(const std::string &text, const std::string &name);
  static Profile load_file(const std::string &path);
  // A built-in profile by name ("default", ...); throws ProfileError when
  // there is none of that name.
  static Profile builtin(const std::string &name);
  static std::vector<std::string> builtin_names();
  // The description of built-in profile name; empty when it has none or
  // does not load.
  static std::string builtin_description(const std::string &name);
  // Every built-in profile with what the lists of them show, in name
  // order.
  static std::vector<BuiltinEntry> builtin_entries();
  // overlay's tables merged into base's; arrays of tables appended; other
  // values replaced.
  static Profile merge(Profile base, Profile overlay);

  // A reader for the top-level table, sharing one tracker of read keys.
  Table reader() const;
  // Throws for the first key (in file order) that no reader has read.
  void check_all_read() const;

  Profile(Profile &&) noexcept;
  Profile &operator=(Profile &&) noexcept;
  ~Profile();
  const toml::table &root() const { return *root_; }
  const std::string &name() const { return name_; }

private:
  Profile() = default;
  std::unique_ptr<toml::table> root_;
  std::string name_;
  std::shared_ptr<ReadTracker> tracker_;
};

} // namespace sim

#endif
