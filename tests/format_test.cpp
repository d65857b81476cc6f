#include <gtest/gtest.h>

#include <string>

#include "console/format.h"

namespace {

struct Case {
  const char *fmt;
  unsigned arg;
  const char *out;
};

TEST(Format, NumberConversions) {
  const Case cases[] = {
      {"%u", 0, "0"},           {"%u", 65535, "65535"}, {"%02u", 5, "05"},
      {"%02u", 123, "123"},     {"%04u", 98, "0098"},   {"%X", 0xBEEF, "BEEF"},
      {"%02X", 0xA, "0A"},      {"%04X", 0x2F, "002F"}, {"%04Xh", 0, "0000h"},
      {"%x", 0xAB, "ab"},       {"%3u", 7, "  7"},      {"%c", 'Q', "Q"},
      {"[%02X]", 0xFF, "[FF]"},
  };
  for (const Case &c : cases) {
    char buf[32];
    sformat(buf, sizeof buf, c.fmt, c.arg);
    EXPECT_STREQ(buf, c.out) << c.fmt << " with " << c.arg;
  }
}

TEST(Format, LongAndSigned) {
  char buf[32];
  sformat(buf, sizeof buf, "%lu", (dword)4000000000u);
  EXPECT_STREQ(buf, "4000000000");
  sformat(buf, sizeof buf, "%ld", (int32_t)-123456);
  EXPECT_STREQ(buf, "-123456");
  sformat(buf, sizeof buf, "%d", -5);
  EXPECT_STREQ(buf, "-5");
}

TEST(Format, StringsAndPercent) {
  char buf[32];
  sformat(buf, sizeof buf, "%03s|%s|100%%", "Tue", "x");
  EXPECT_STREQ(buf, "Tue|x|100%");
  sformat(buf, sizeof buf, "%5s", "ab");
  EXPECT_STREQ(buf, "   ab");
}

TEST(Format, TruncatesToBuffer) {
  char buf[4];
  EXPECT_EQ(sformat(buf, sizeof buf, "%s", "abcdef"), 3);
  EXPECT_STREQ(buf, "abc");
}

} // namespace
