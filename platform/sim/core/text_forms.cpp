#include "platform/sim/core/text_forms.h"

namespace sim {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (is_digit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Reads 1 to max_digits hexadecimal digits of s from i up to the end or
// stop; i moves past them.
bool hex_field(const std::string &s, size_t &i, char stop, size_t max_digits,
               uint16_t *out) {
  size_t start = i;
  unsigned v = 0;
  for (; i < s.size() && s[i] != stop; ++i) {
    int d = hex_value(s[i]);
    if (d < 0 || i - start >= max_digits)
      return false;
    v = v * 16 + unsigned(d);
  }
  if (i == start)
    return false;
  *out = uint16_t(v);
  return true;
}

// Exactly n decimal digits of s at i.
bool digits(const std::string &s, size_t i, size_t n, int *out) {
  if (i + n > s.size())
    return false;
  int v = 0;
  for (size_t k = i; k < i + n; ++k) {
    if (!is_digit(s[k]))
      return false;
    v = v * 10 + (s[k] - '0');
  }
  *out = v;
  return true;
}

} // namespace

bool parse_count(const std::string &s, uint64_t max, uint64_t *out) {
  if (s.empty() || s.size() > 20)
    return false;
  uint64_t v = 0;
  for (char c : s) {
    if (!is_digit(c))
      return false;
    uint64_t d = uint64_t(c - '0');
    if (d > max || v > (max - d) / 10)
      return false; // past max (and so never past 64 bits)
    v = v * 10 + d;
  }
  *out = v;
  return true;
}

bool parse_segoff(const std::string &s, uint16_t *seg, uint16_t *off) {
  size_t i = 0;
  if (!hex_field(s, i, ':', 4, seg) || i >= s.size())
    return false;
  ++i; // the colon
  return hex_field(s, i, ':', 4, off) && i == s.size();
}

bool parse_version(const std::string &s, unsigned max_major, uint8_t *major,
                   uint8_t *minor) {
  size_t dot = s.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 3 || s.size() != dot + 3)
    return false;
  int maj = 0, min = 0;
  if (!digits(s, 0, dot, &maj) || !digits(s, dot + 1, 2, &min) ||
      unsigned(maj) > max_major || maj > 255)
    return false;
  *major = uint8_t(maj);
  *minor = uint8_t(min);
  return true;
}

bool civil_date_valid(int year, int month, int day) {
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
    return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

bool parse_date_time(const std::string &s, int min_year, int max_year,
                     DateTime *out) {
  // YYYY-MM-DD HH:MM:SS
  static const char kForm[] = "0000-00-00 00:00:00";
  if (s.size() != sizeof kForm - 1)
    return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (kForm[i] == '0' ? !is_digit(s[i]) : s[i] != kForm[i])
      return false;
  DateTime t;
  digits(s, 0, 4, &t.year);
  digits(s, 5, 2, &t.month);
  digits(s, 8, 2, &t.day);
  digits(s, 11, 2, &t.hour);
  digits(s, 14, 2, &t.min);
  digits(s, 17, 2, &t.sec);
  if (t.year < min_year || t.year > max_year ||
      !civil_date_valid(t.year, t.month, t.day) || t.hour > 23 || t.min > 59 ||
      t.sec > 59)
    return false;
  *out = t;
  return true;
}

} // namespace sim
