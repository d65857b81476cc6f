// Disk page: drives, space figures, CD-ROM extension, label, file system,
// the error path and the current directory.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/core/profile.h"
#include "tests/support/sim_run.h"

namespace {

sim::Snapshot DiskPage(const std::string &extra,
                       const std::string &base = "default") {
  return testing_support::RunKorvane("C,wait:1500,Down,Down,Down,Down", extra,
                                     {}, base)
      .screen;
}

// The value of row y: columns 47 to 79, trailing blanks removed.
std::string Value(const sim::Snapshot &s, int y) {
  return testing_support::RowText(s, y, 47);
}

// The current drive C: with these keys (replacing the profile's C:).
std::string DriveC(const std::string &keys) {
  return "[[disk.drive]]\nletter = \"C\"\nkind = \"fixed\"\n" + keys;
}

TEST(DiskPage, LabelsAndDefaultMachine) {
  sim::Snapshot s = DiskPage("");
  const char *const labels[] = {
      " Number of fixed disk drives.: ", " Bootdrive...................: ",
      " Current drive...............: ", " Bytes per sectors...........: ",
      " Sectors per clusters........: ", " Total number of clusters....: ",
      " Number of free clusters.....: ", " Total disk space............: ",
      " Used disk space.............: ", " Free disk space.............: ",
      " CD-ROM extension............: ", " Disk label..................: ",
      " File system.................: ", " Current directory...........: "};
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(s.raw(3 + i, 16, 31), labels[i]);
    EXPECT_EQ(s.at(16, 3 + i).attr, 0x17);
    EXPECT_EQ(s.at(47, 3 + i).attr, 0x1D);
  }
  EXPECT_EQ(Value(s, 3), "1");
  EXPECT_EQ(Value(s, 4), "C");
  EXPECT_EQ(Value(s, 5), "C");
  EXPECT_EQ(Value(s, 16), "C:\\");
}

struct SpaceCase {
  const char *name;
  std::string toml;
  const char *bps, *spc, *total_cl, *free_cl, *total, *used, *free;
};

TEST(DiskPage, SpaceFigures) {
  const SpaceCase cases[] = {
      {"1.44 MB diskette as current drive",
       "[disk]\ncurrent = \"A\"\n[[disk.drive]]\nletter = \"A\"\n"
       "kind = \"floppy\"\n",
       "512", "1", "2847", "2847", "1457664 B", "0 B", "1457664 B"},
      // 64 KB clusters: more than 2 GB free, beyond a signed 32-bit figure.
      {"more than 2 GB free",
       DriveC("sectors_per_cluster = 128\nclusters = 65524\n"
              "free_clusters = 40000\n"),
       "512", "128", "65524", "40000", "4294180864 B", "1672740864 B",
       "2621440000 B"},
      // More than 32 bits of bytes: shown as over, never wrapped.
      {"more than 4 GB",
       DriveC("bytes_per_sector = 4096\nsectors_per_cluster = 64\n"
              "clusters = 65535\nfree_clusters = 1000\n"),
       "4096", "64", "65535", "1000", "over 4294967295 B", "over 4294967295 B",
       "262144000 B"},
      {"empty drive", DriveC("clusters = 0\n"), "512", "8", "0", "0", "0 B",
       "0 B", "0 B"},
  };
  for (const SpaceCase &c : cases) {
    SCOPED_TRACE(c.name);
    sim::Snapshot s = DiskPage(c.toml);
    EXPECT_EQ(Value(s, 6), c.bps);
    EXPECT_EQ(Value(s, 7), c.spc);
    EXPECT_EQ(Value(s, 8), c.total_cl);
    EXPECT_EQ(Value(s, 9), c.free_cl);
    EXPECT_EQ(Value(s, 10), c.total);
    EXPECT_EQ(Value(s, 11), c.used);
    EXPECT_EQ(Value(s, 12), c.free);
  }
}

TEST(DiskPage, LabelsAndFileSystems) {
  const struct {
    const char *name;
    std::string toml;
    const char *label; // the 11 cells from column 47 (or more)
    const char *fs;
  } cases[] = {
      {"formatted without a label", DriveC(""), "Volume has no label ",
       "16-bit FAT"},
      {"label of 11 blanks", DriveC("label = \"\"\n"), "Label not available ",
       "16-bit FAT"},
      {"DATA", DriveC("label = \"DATA\"\n"), "DATA        ", "16-bit FAT"},
      {"a full 11 characters", DriveC("label = \"ABCDEFGHIJK\"\n"),
       "ABCDEFGHIJK ", "16-bit FAT"},
      // A line feed in the label stays a cell of its field.
      {"a control code", DriveC("label = \"AB\\nCD\"\n"), "AB CD       ",
       "16-bit FAT"},
      {"FAT12", DriveC("file_system = \"FAT12\"\n"), "Volume has no label ",
       "12-bit FAT"},
      {"High Sierra", DriveC("file_system = \"CDROM\"\n"),
       "Volume has no label ", "High Sierra CD-ROM filesystem"},
      {"ISO 9660", DriveC("file_system = \"CD001\"\n"), "Volume has no label ",
       "ISO 9660 CD-ROM filesystem"},
      {"audio CD", DriveC("file_system = \"CDAUDIO\"\n"),
       "Volume has no label ", "Audio CD"},
      {"another file system", DriveC("file_system = \"FAT32\"\n"),
       "Volume has no label ", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sim::Snapshot s = DiskPage(c.toml);
    const std::string want = c.label;
    EXPECT_EQ(s.raw(14, 47, int(want.size())), want);
    EXPECT_EQ(Value(s, 15), c.fs);
  }
}

TEST(DiskPage, MediaInformationErrorIsRedToTheEnd) {
  const struct {
    const char *name;
    const char *media_call, *drive;
    const char *error;
  } cases[] = {
      {"drive without media information", "yes", "media_error = 0x0005\n",
       "Error occured [0005h]"},
      {"DOSBox: carry, AX as it was", "carry", "", "Error occured [6900h]"},
      // No such function: AL = 00h, carry clear, the record untouched.
      {"DOS before 4.0", "none", "", "Error occured [0001h]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sim::Snapshot s = DiskPage(
        std::string("[disk]\nmedia_call = \"") + c.media_call + "\"\n" +
        DriveC(std::string(c.drive) + "directory = \"DOS\"\n"));
    EXPECT_EQ(Value(s, 14), c.error);
    EXPECT_EQ(s.at(47, 14).attr, 0x14);
    EXPECT_EQ(Value(s, 15), "");
    EXPECT_EQ(Value(s, 16), "C:\\DOS");
    EXPECT_EQ(s.at(47, 16).attr, 0x14);
    EXPECT_EQ(s.at(16, 16).attr, 0x17); // the label stays grey
  }
  EXPECT_EQ(Value(DiskPage("", "msdos330"), 14), "Error occured [0001h]");
}

TEST(DiskPage, CdromExtension) {
  const struct {
    const char *name;
    std::string toml;
    const char *value;
  } cases[] = {
      {"MSCDEX 2.23 with D:", "", "MSCDEX, version 2.23 (D)"},
      {"CORELCDX whatever MSCDEX answers",
       "[cdrom]\nextension = \"corelcdx\"\n", "CORELCDX installed"},
      {"first CD-ROM drive G:",
       "[[disk.drive]]\nletter = \"D\"\nkind = \"fixed\"\nclusters = 10\n"
       "[[disk.drive]]\nletter = \"G\"\nkind = \"cdrom\"\n"
       "[cdrom]\nversion = \"2.10\"\n",
       "MSCDEX, version 2.10 (G)"},
      // An extension that answers with no drive names none.
      {"no CD-ROM drive",
       "[[disk.drive]]\nletter = \"D\"\nkind = \"fixed\"\nclusters = 10\n",
       "MSCDEX, version 2.23 (?)"},
      {"not installed, installing not allowed",
       "[[answer]]\nint = 0x2F\nax = 0x1100\nout = { al = 0x01 }\n",
       "Not installed [Not OK to install]"},
      {"another answer",
       "[[answer]]\nint = 0x2F\nax = 0x1100\nout = { al = 0x80 }\n", "Unknown"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sim::Snapshot s = DiskPage(c.toml);
    EXPECT_EQ(Value(s, 13), c.value);
    EXPECT_EQ(s.raw(13, 80, 1), "\xB3"); // the panel's border
  }
  // No extension: the installation check's AL stays 00h.
  EXPECT_EQ(Value(DiskPage("", "msdos622"), 13),
            "Not installed [OK to install]");
}

TEST(DiskPage, BootDrive) {
  EXPECT_EQ(Value(DiskPage("[disk]\nboot = \"A\"\n"), 4), "A");
  // A DOS without the call answers AL = FFh and leaves DL: no drive.
  EXPECT_EQ(Value(DiskPage("[disk]\nboot = \"none\"\n"), 4), "?");
}

// A DOS that reports a version below 4 has no media information (nor the
// boot-drive call), unless the profile says otherwise.
TEST(DiskPage, DosBeforeFourByItsVersion) {
  const std::string dos330 = "[dos]\nversion = \"3.30\"\n";
  EXPECT_EQ(Value(DiskPage(dos330), 14), "Error occured [0001h]");
  EXPECT_EQ(Value(DiskPage(dos330 + "[disk]\nmedia_call = \"yes\"\n"), 14),
            "MS-DOS_6");
}

TEST(DiskPage, CurrentDirectoryShownWhole) {
  // n characters of a path: DIR00001\DIR00002\... cut to length.
  auto dir = [](size_t n) {
    std::string d;
    for (int i = 1; d.size() < n; ++i)
      d += (i > 1 ? "\\DIR" : "DIR") + std::string(i < 10 ? "0000" : "000") +
           std::to_string(i);
    return d.substr(0, n);
  };
  auto toml = [](std::string d) {
    std::string t;
    for (char c : d)
      t += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return t;
  };
  const struct {
    const char *name;
    std::string dir;
    std::string row16, row17, row18;
  } cases[] = {
      {"C:\\DOS", "DOS", "C:\\DOS", "", ""},
      {"root", "", "C:\\", "", ""},
      // "C:\" and 29 characters fill row 16 up to column 78.
      {"29 characters, the row full", dir(29), "C:\\" + dir(29), "", ""},
      {"30 characters", dir(30), "C:\\" + dir(29), dir(30).substr(29), ""},
      // 64 characters: DOS's buffer full, without its zero byte.
      {"64 characters", dir(64), "C:\\" + dir(29), dir(64).substr(29, 32),
       dir(64).substr(61)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sim::Snapshot s = DiskPage(DriveC("directory = \"" + toml(c.dir) + "\"\n"));
    EXPECT_EQ(Value(s, 16), c.row16);
    EXPECT_EQ(Value(s, 17), c.row17);
    EXPECT_EQ(Value(s, 18), c.row18);
    EXPECT_EQ(s.at(47, 17).attr, c.row17.empty() ? 0x17 : 0x1D);
    EXPECT_EQ(s.raw(19, 16, 64), std::string(64, ' '));
    for (int y = 16; y <= 18; ++y)
      EXPECT_EQ(s.raw(y, 79, 2), " \xB3") << y; // the panel's border
  }
  // The page's rows 24 and 25 and the menu stay as on any other drive.
  sim::Snapshot plain = DiskPage(""),
                deep =
                    DiskPage(DriveC("directory = \"" + toml(dir(64)) + "\"\n"));
  for (int y : {24, 25})
    EXPECT_EQ(deep.raw(y, 1, 53), plain.raw(y, 1, 53)) << y;
  for (int y = 1; y <= 23; ++y)
    EXPECT_EQ(deep.raw(y, 1, 14), plain.raw(y, 1, 14)) << y;
}

} // namespace

namespace {

std::string ErrorOf(const std::string &text) {
  return testing_support::ProfileErrorOf(text);
}

TEST(VideoDiskProfiles, Errors) {
  const struct {
    const char *text, *error;
  } cases[] = {
      {"[video]\nadapter = \"mda\"\nmode = 3\n",
       "bad.toml:3: key 'video.mode': a mode this adapter does not have"},
      {"[video]\nadapter = \"cga\"\nmode = 0x12\n",
       "bad.toml:3: key 'video.mode': a mode this adapter does not have"},
      {"[video_rom]\nchipset = \"tseng\"\n",
       "bad.toml:2: key 'video_rom.chipset': expected one of none, ahead, "
       "paradise, oak, ati, genoa, s3"},
      {"[video_rom]\nchipset = \"ati\"\nati_adapter = \"3\"\n",
       "bad.toml:3: key 'video_rom.ati_adapter': two characters"},
      {"[[disk.drive]]\nkind = \"fixed\"\n",
       "bad.toml:1: key 'disk.drive[0].letter': a drive needs its letter "
       "(letter = \"C\")"},
      {"[disk]\ncurrent = \"D\"\n",
       "bad.toml:2: key 'disk.current': no [[disk.drive]] of this letter"},
      {"[[disk.drive]]\nletter = \"C\"\nlabel = \"TWELVE CHARS\"\n",
       "bad.toml:3: key 'disk.drive[0].label': at most 11 characters"},
      {"[[disk.drive]]\nletter = \"C\"\nclusters = 10\nfree_clusters = 11\n",
       "bad.toml:4: key 'disk.drive[0].free_clusters': more free clusters "
       "than clusters"},
      {"[cdrom]\nextension = \"mscdex\"\nversoin = \"2.23\"\n",
       "bad.toml:3: key 'cdrom.versoin': unknown key"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ErrorOf(c.text), c.error) << c.text;
}

} // namespace
