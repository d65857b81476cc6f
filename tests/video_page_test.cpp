// Video page: mode and geometry from the BIOS data area, the chipset
// signatures of the video ROM and VESA power management.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/sim_run.h"

namespace {

sim::Snapshot VideoPage(const std::string &extra) {
  return testing_support::RunKorvane("C,wait:1500,Down,Down,Down", extra)
      .screen;
}

// The panel text of row y from column 16, trailing blanks removed.
std::string Panel(const sim::Snapshot &s, int y) {
  return testing_support::RowText(s, y);
}

// A ROM with nothing but its header; signatures come from [[memory]] rows.
const std::string kBare = "[video_rom]\nchipset = \"none\"\n";

std::string Rom(const char *at, const char *text) {
  return std::string("[[memory]]\nat = \"C000:") + at + "\"\ntext = \"" + text +
         "\"\n";
}

std::string GenoaText(const char *text) {
  return "[[memory]]\nat = \"C000:0037\"\nword = 0x0200\n" + Rom("0200", text);
}

struct AdapterCase {
  const char *name;
  std::string toml;
  const char *value;
};

TEST(VideoPage, AdapterSignatures) {
  const std::string ati = Rom("0031", "761295520");
  const AdapterCase cases[] = {
      {"no signature", "", "Unknown"},
      {"AHEAD", Rom("0025", "AHEAD"), "AHEAD"},
      {"Paradise", Rom("007D", "VGA="), "Paradise"},
      {"OAK", Rom("0008", "OAK VGA"), "OAK Tech OTI-037/057/067/077 chipsets"},
      {"ATI VGA Wonder 18800-5",
       ati + Rom("0040", "31") +
           "[[memory]]\nat = \"C000:0043\"\nbytes = [0x35]\n",
       "Adapter: VGA Wonder, Model: 18800-5"},
      {"ATI EGA Wonder 18800", ati + Rom("0040", "22 1"),
       "Adapter: EGA Wonder, Model: 18800"},
      {"ATI EGA Wonder800+ 68800AX", ati + Rom("0040", "32\\u0000b"),
       "Adapter: EGA Wonder800+, Model: 68800AX"},
      {"ATI, unknown adapter and model",
       ati + Rom("0040", "99") +
           "[[memory]]\nat = \"C000:0043\"\nbytes = [0]\n",
       "Adapter: Unknown, Model: Unknown"},
      {"Genoa 6200 text", GenoaText("77 00 99 66"), "Genoa 6200/6300"},
      {"Genoa 6400 text", GenoaText("77 11 99 66"), "Genoa 6400/6600"},
      {"Genoa 6100 text", GenoaText("77 22 99 66"), "Genoa 6100"},
      {"Genoa 5100 text", GenoaText("77 33 99 66"), "Genoa 5100/5200"},
      {"Genoa 5300 text", GenoaText("77 55 99 66"), "Genoa 5300/5400"},
      {"Genoa text with another model", GenoaText("77 44 99 66"), "Unknown"},
      // A real Genoa ROM holds the signature as bytes, not as text.
      {"Genoa bytes", "[video_rom]\nchipset = \"genoa\"\ngenoa_model = 0x33\n",
       "Genoa 5100/5200"},
      // The first test that holds decides.
      {"AHEAD before Paradise", Rom("0025", "AHEAD") + Rom("007D", "VGA="),
       "AHEAD"},
      {"Paradise before OAK", Rom("007D", "VGA=") + Rom("0008", "OAK VGA"),
       "Paradise"},
      {"OAK before ATI", Rom("0008", "OAK VGA") + ati + Rom("0040", "31"),
       "OAK Tech OTI-037/057/067/077 chipsets"},
      // The ATI text puts "52" at 0037h: a Genoa signature at 3235h.
      {"ATI before Genoa", ati + Rom("0040", "31") + Rom("3235", "77 00 99 66"),
       "Adapter: VGA Wonder, Model: Unknown"},
      // A signature one character short does not count.
      {"AHEA", Rom("0025", "AHEA"), "Unknown"},
      {"DOSBox's S3 ROM", "[video_rom]\nchipset = \"s3\"\n", "Unknown"},
  };
  for (const AdapterCase &c : cases) {
    SCOPED_TRACE(c.name);
    const bool own_rom = c.toml.rfind("[video_rom]", 0) == 0;
    sim::Snapshot s = VideoPage(own_rom ? c.toml : kBare + c.toml);
    EXPECT_EQ(Panel(s, 6), std::string(" Video adapter.........: ") + c.value);
  }
}

TEST(VideoPage, AtiNamesAreGreyAndMagenta) {
  sim::Snapshot s = VideoPage("[video_rom]\nchipset = \"ati\"\n");
  EXPECT_EQ(s.at(41, 6).attr, 0x17); // "Adapter: "
  EXPECT_EQ(s.at(50, 6).attr, 0x1D); // "VGA Wonder"
  EXPECT_EQ(s.at(60, 6).attr, 0x17); // ", Model: "
  EXPECT_EQ(s.at(69, 6).attr, 0x1D); // "18800-5"
}

struct ModeCase {
  const char *toml;
  const char *mode, *height, *page;
};

TEST(VideoPage, ModeGeometry) {
  const ModeCase cases[] = {
      {"", "03h [80x25]", "16 scanlines", "4096B"},
      {"[video]\nmode = 0x12\n", "12h [80x30]", "16 scanlines", "40960B"},
      {"[video]\nmode = 0x13\n", "13h [40x25]", "8 scanlines", "64000B"},
      {"[video]\nmode = 1\n", "01h [40x25]", "16 scanlines", "2048B"},
      {"[video]\nadapter = \"ega\"\nmode = 0x10\n", "10h [80x25]",
       "14 scanlines", "32768B"},
      {"[video]\nadapter = \"ega\"\nmode = 7\n", "07h [80x25]", "14 scanlines",
       "4096B"},
      // The CGA and MDA BIOS keep no rows and no character height.
      {"[video]\nadapter = \"mda\"\n", "07h [80x1]", "0 scanlines", "4096B"},
      {"[video]\nadapter = \"cga\"\nmode = 6\n", "06h [80x1]", "0 scanlines",
       "16384B"},
      {"[video]\nadapter = \"cga\"\nrows = 25\nchar_height = 8\n",
       "03h [80x25]", "8 scanlines", "4096B"},
  };
  for (const ModeCase &c : cases) {
    SCOPED_TRACE(c.toml);
    sim::Snapshot s = VideoPage(c.toml);
    EXPECT_EQ(Panel(s, 3), std::string(" Current videomode.....: ") + c.mode);
    EXPECT_EQ(Panel(s, 4), std::string(" Character height......: ") + c.height);
    EXPECT_EQ(Panel(s, 5), std::string(" Size of one videopage.: ") + c.page);
  }
}

TEST(VideoPage, RowsByteZeroShowsOneRow) {
  sim::Snapshot s = VideoPage("[[memory]]\nat = \"0040:0084\"\nbytes = [0]\n");
  EXPECT_EQ(Panel(s, 3), " Current videomode.....: 03h [80x1]");
}

TEST(VideoPage, VesaPowerManagement) {
  const char *const label = " VESA Power Managment..: ";
  const struct {
    const char *toml, *value;
  } cases[] = {
      {"[video_rom]\nvesa_pm = 0x10\n", "Version: 1.00"},
      {"[video_rom]\nvesa_pm = 0x11\n", "Version: 1.01"},
      {"[video_rom]\nvesa_pm = 0x20\n", "Version: 2.00"},
      {"[video_rom]\nvesa_pm = 0\n", ""},
      // A VBE BIOS without the function: AH = 4Fh or 01h.
      {"[[answer]]\nint = 0x10\nax = 0x4F10\nout = { ax = 0x4F00 }\n", ""},
      {"[[answer]]\nint = 0x10\nax = 0x4F10\nout = { ax = 0x014F, bl = 0x10 "
       "}\n",
       ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.toml);
    sim::Snapshot s = VideoPage(c.toml);
    std::string want = std::string(label) + c.value;
    while (want.back() == ' ')
      want.pop_back();
    EXPECT_EQ(Panel(s, 7), want);
    EXPECT_EQ(Panel(s, 8), "");
  }
}

} // namespace
