// Country section of the Software page: the name table, the formats, the
// error line and the section's place on the page.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pages/software/software.h"
#include "tests/support/sim_run.h"

namespace {

// The 996-entry name table as DOS country codes 0 to 995 index it, built
// independently of the product's compact table.
std::vector<std::string> ReferenceNames() {
  static const std::pair<int, const char *> kNamed[] = {
      {1, "United States"},
      {2, "Canadian-French"},
      {3, "Latin America"},
      {20, "Egypt"},
      {27, "South Africa"},
      {30, "Greece"},
      {31, "Netherlands"},
      {32, "Belgium"},
      {33, "France"},
      {34, "Spain"},
      {36, "Hungary"},
      {38, "Yugoslavia"},
      {39, "Italy or San Marino or Vatican City"},
      {40, "Romania"},
      {41, "Switzerland or Liechtenstein"},
      {42, "Czechoslovakia or Tjekia"},
      {43, "Austria"},
      {44, "United Kingdom"},
      {45, "Denmark"},
      {46, "Sweden"},
      {47, "Norway"},
      {48, "Poland"},
      {49, "Germany"},
      {51, "Peru"},
      {52, "Mexico"},
      {53, "Cuba"},
      {54, "Argentina"},
      {55, "Brazil"},
      {56, "Chile"},
      {57, "Columbia"},
      {58, "Venezuela"},
      {60, "Malaysia"},
      {61, "Intern. English or Australia"},
      {62, "Indonesia or East Timor"},
      {63, "Philippines"},
      {64, "New Zealand"},
      {65, "Singapore"},
      {81, "Japan"},
      {82, "South Korea"},
      {84, "Vietnam"},
      {86, "China"},
      {88, "Taiwan"},
      {90, "Turkey"},
      {91, "India"},
      {92, "Pakistan"},
      {93, "Afghanistan"},
      {94, "Sri Lanka"},
      {98, "Iran"},
      {99, "Asian English"},
      {112, "Belarus"},
      {200, "Thailand"},
      {212, "Morocco"},
      {213, "Algeria"},
      {216, "Tunisia"},
      {218, "Libya"},
      {220, "Gambia"},
      {221, "Senegal"},
      {222, "Maruitania"},
      {223, "Mali"},
      {224, "African Guinea"},
      {225, "Ivory Coast"},
      {226, "Burkina Faso"},
      {227, "Niger"},
      {228, "Togo"},
      {229, "Benin"},
      {230, "Mauritius"},
      {231, "Liberia"},
      {232, "Sierra Leone"},
      {233, "Ghana"},
      {234, "Nigeria"},
      {235, "Chad"},
      {236, "Centra African Republic"},
      {237, "Cameroon"},
      {238, "Cape Verde Islands"},
      {239, "Sao Tome and Principe"},
      {240, "Equatorial Guinea"},
      {241, "Gabon"},
      {242, "Congo"},
      {243, "Zaire"},
      {244, "Angola"},
      {245, "Guinea-Bissau"},
      {246, "Diego Garcia"},
      {247, "Ascension Isle"},
      {248, "Seychelles"},
      {249, "Sudan"},
      {250, "Rwhanda"},
      {251, "Ethiopia"},
      {252, "Somalia"},
      {253, "Djibouti"},
      {254, "Kenya"},
      {255, "Tanzania"},
      {256, "Uganda"},
      {257, "Burundi"},
      {259, "Mozambique"},
      {260, "Zambia"},
      {261, "Madagascar"},
      {262, "Reunion Island"},
      {263, "Zimbabwe"},
      {264, "Namibia"},
      {265, "Malawi"},
      {266, "Lesotho"},
      {267, "Botswana"},
      {268, "Swaziland"},
      {269, "Comoros"},
      {270, "Mayotte"},
      {290, "St. Helena"},
      {297, "Aruba"},
      {298, "Faroe Islands"},
      {299, "Greenland"},
      {350, "Gibraltar"},
      {351, "Portugal"},
      {352, "Luxembourg"},
      {353, "Ireland"},
      {354, "Iceland"},
      {355, "Albania"},
      {356, "Malta"},
      {357, "Cyprus"},
      {358, "Finland"},
      {359, "Bulgaria"},
      {370, "Lithuania"},
      {371, "Latvia"},
      {372, "Estonia"},
      {373, "Moldova"},
      {381, "Serbia or Montenegro"},
      {385, "Croatia"},
      {386, "Slovenia"},
      {387, "Bosnia-Herzegovina (Lat)"},
      {388, "Bosnia-Herzegovina (Cyr)"},
      {389, "FYR Macedonia"},
      {421, "Czech Republic"},
      {422, "Slovakia"},
      {500, "Falkland Islands"},
      {501, "Belize"},
      {502, "Guatemala"},
      {503, "El Salvador"},
      {504, "Honduras"},
      {505, "Nicraragua"},
      {506, "Costa Rica"},
      {507, "Panama"},
      {508, "St. Pierre and Miquelon"},
      {509, "Haiti"},
      {590, "Guadeloupe"},
      {591, "Bolivia"},
      {592, "Guyana"},
      {593, "Ecuador"},
      {594, "rench Guiana"},
      {595, "Paraguay"},
      {596, "Martinique or French Antilles"},
      {597, "Suriname"},
      {598, "Uruguay"},
      {599, "Netherland Antilles"},
      {670, "Saipan or N. Mariana Island"},
      {671, "Guam"},
      {672, "Norfolk Island/Christmas Island/Cocos Islands/Antartica"},
      {673, "Brunei Darussalam"},
      {674, "Nauru"},
      {675, "Papua New Guinea"},
      {676, "Tonga Islands"},
      {677, "Solomon Islands"},
      {678, "Vanuatu"},
      {679, "Fiji"},
      {680, "Palau"},
      {681, "Wallis & Futuna"},
      {682, "Cook Islands"},
      {683, "Niue"},
      {684, "American Samoa"},
      {685, "Western Samoa"},
      {686, "Kiribati"},
      {687, "New Caledonia"},
      {688, "Tuvalu"},
      {689, "French Polynesia"},
      {690, "Tokealu"},
      {691, "Micronesia"},
      {692, "Marshall Islands"},
      {785, "Middle East, Saudi Arabia"},
      {804, "Ukraine"},
      {809,
       "Antigua/Barbuda/Anguilla/Bahamas/Barbados/Bermuda/British Virgin "
       "Islands/Cayman Islands/Dominica/Dominican "
       "Republ./Grenada/Jamaica/Montserra/St. Kitts and Nevis/St. Lucia/St. "
       "Vincent and Grenadines/Trinidad and Tobago/Turks and Caicos"},
      {850, "North Korea"},
      {852, "Hong Kong"},
      {853, "Macao"},
      {855, "Cambodia"},
      {856, "Laos"},
      {880, "Bangladesh"},
      {960, "Maldives"},
      {961, "Lebanon"},
      {962, "Jordan"},
      {963, "Syrian Arab Republic"},
      {964, "Ireq"},
      {965, "Kuwait"},
      {966, "Saudi Arabia"},
      {967, "Yemen"},
      {968, "Oman"},
      {971, "United Arab Emirates"},
      {972, "Israel"},
      {973, "Bahrain"},
      {974, "Qatar"},
      {975, "Bhutan"},
      {976, "Mongolia"},
      {977, "Nepal"},
      {995, "Myanmar"},
  };
  std::vector<std::string> names(996, "Unknown country");
  for (const auto &n : kNamed)
    names[n.first] = n.second;
  return names;
}

TEST(SoftwareCountryNames, EveryCodeMatchesTheFullTable) {
  const std::vector<std::string> ref = ReferenceNames();
  int named = 0;
  for (unsigned code = 0; code <= 0xFFFF; code++) {
    const std::string want = code < ref.size() ? ref[code] : "Unknown country";
    const char *got = KorvaneSWare::CountryName(word(code));
    ASSERT_NE(got, nullptr) << code;
    ASSERT_EQ(want, got) << "code " << code;
    named += want != "Unknown country";
  }
  EXPECT_EQ(named, 200);
}

const char kToPage[] = "C,wait:1500,Down";

// The Software page of a plain DOS (country section from row 7 on) with
// extra profile text.
sim::Snapshot SoftwarePage(const std::string &extra) {
  return testing_support::RunKorvane(kToPage, extra, {}, "msdos622").screen;
}

// Panel row y, columns 16-79, trailing blanks removed.
std::string Panel(const sim::Snapshot &s, int y) {
  return testing_support::RowText(s, y);
}

// Line n (0-9) of the country section: label at column 36 of row 7 + n.
std::string CountryLine(const sim::Snapshot &s, int n) {
  return Panel(s, 7 + n).substr(20);
}

TEST(SoftwareCountry, NameOfTheCountryCode) {
  struct {
    unsigned code;
    const char *name;
  } const kCases[] = {
      {358, "Finland"},           {995, "Myanmar"},
      {1, "United States"},       {594, "rench Guiana"},
      {0, "Unknown country"},     {4, "Unknown country"},
      {996, "Unknown country"},   {1000, "Unknown country"},
      {65535, "Unknown country"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.code);
    sim::Snapshot s =
        SoftwarePage("[country]\ncode = " + std::to_string(c.code) + "\n");
    EXPECT_EQ(Panel(s, 7),
              std::string(" Country spec.info.: Country           : ") +
                  c.name);
  }
}

TEST(SoftwareCountry, TenLinesFromTheSectionLabelsRow) {
  sim::Snapshot s = SoftwarePage(R"(
[country]
code = 49
date_format = 1
currency_symbol = "DM"
thousands = "."
decimal = ","
date_sep = "."
time_sep = ":"
list_sep = ";"
currency_format = 3
time_format = 1
)");
  const char *const kLines[] = {
      " Country           : Germany",
      " Thousand separator: .",
      " Desimal separator : ,",
      " Date separator    : .",
      " Time separator    : :",
      " Datalist separator: ;",
      " Date format       : Europe (DD-MM-YY)",
      " Time format       : 24-hour clock",
      " Currency format   : 100.00 $",
      " Currency symbol   : DM",
  };
  EXPECT_EQ(Panel(s, 7).substr(0, 20), " Country spec.info.:");
  for (int n = 0; n < 10; n++) {
    EXPECT_EQ(CountryLine(s, n), kLines[n]) << "line " << n;
    if (n > 0) {
      EXPECT_EQ(Panel(s, 7 + n).substr(0, 20), std::string(20, ' '));
    }
  }
  for (int y = 17; y <= 23; y++)
    EXPECT_EQ(Panel(s, y), "") << "row " << y;
  EXPECT_EQ(s.at(36, 8).attr, 0x17);
  EXPECT_EQ(s.at(57, 8).attr, 0x1D);
}

TEST(SoftwareCountry, Formats) {
  struct {
    const char *toml;
    int line;
    const char *value;
  } const kCases[] = {
      {"date_format = 0", 6, "USA (MM-DD-YY)"},
      {"date_format = 1", 6, "Europe (DD-MM-YY)"},
      {"date_format = 2", 6, "Japan (YY-MM-DD)"},
      {"date_format = 3", 6, "Unknown [0003h]"},
      {"date_format = 0xFFFF", 6, "Unknown [FFFFh]"},
      {"time_format = 0x00", 7, "12-hour clock"},
      {"time_format = 0x01", 7, "24-hour clock"},
      {"time_format = 0x03", 7, "24-hour clock"},
      {"time_format = 0xFE", 7, "12-hour clock"},
      {"currency_format = 0", 8, "$100.00"},
      {"currency_format = 1", 8, "100.00$"},
      {"currency_format = 2", 8, "$ 100.00"},
      {"currency_format = 3", 8, "100.00 $"},
      {"currency_format = 4", 8, "Unknown [04h]"},
      {"currency_format = 0xFF", 8, "Unknown [FFh]"},
      {"currency_symbol = \"Fr.\"", 9, "Fr."},
      // A symbol filling the whole field, without its terminating zero,
      // shows no further than the field.
      {"currency_symbol = \"ABCDE\"\nthousands = \"x\"", 9, "ABCDE"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.toml);
    sim::Snapshot s = SoftwarePage(std::string("[country]\n") + c.toml + "\n");
    EXPECT_EQ(CountryLine(s, c.line).substr(21), c.value);
  }
}

TEST(SoftwareCountry, ErrorLineIsTheWholeSection) {
  sim::Snapshot s = SoftwarePage("[country]\nerror = 2\n");
  EXPECT_EQ(Panel(s, 7),
            " Country spec.info.: Can't get country info - Error [0002h]");
  EXPECT_EQ(Panel(s, 8), "");
  EXPECT_EQ(s.at(37, 7).attr, 0x1D);
}

TEST(SoftwareCountry, LongNameWrapsAsConsoleText) {
  const std::string name = ReferenceNames()[809];
  ASSERT_GT(name.size(), 24u + 80 + 80);
  sim::Snapshot s = SoftwarePage("[country]\ncode = 809\n");
  // Columns 57-80 of its row, then from column 1 of the rows below, where
  // the following lines overwrite it from column 36 on.
  EXPECT_EQ(s.raw(7, 57, 24), name.substr(0, 24));
  EXPECT_EQ(s.raw(8, 1, 35), name.substr(24, 35));
  EXPECT_EQ(s.raw(9, 1, 35), name.substr(104, 35));
  EXPECT_EQ(s.raw(10, 1, 35), name.substr(184, 35));
  EXPECT_EQ(s.raw(8, 36, 23), " Thousand separator: , ");
  EXPECT_EQ(s.raw(8, 59, 22), name.substr(24 + 58, 22));
  EXPECT_EQ(s.raw(10, 36, 23), " Date separator    : - ");
  EXPECT_EQ(CountryLine(s, 9), " Currency symbol   : $");
}

} // namespace
