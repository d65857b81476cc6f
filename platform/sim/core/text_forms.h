// Strict readers of the text forms that profile keys write values in:
// addresses, versions, dates. One reader per form serves every key of
// that form. Each takes the whole text, digits only (no blanks, signs or
// extra characters), and refuses a value too large for its field rather
// than wrapping it.
#ifndef KORVANE_SIM_TEXT_FORMS_H
#define KORVANE_SIM_TEXT_FORMS_H

#include <cstdint>
#include <string>

namespace sim {

// A decimal count: 1 to 20 digits, at most max.
bool parse_count(const std::string &s, uint64_t max, uint64_t *out);

// "SSSS:OOOO": a segment and an offset of 1 to 4 hexadecimal digits each.
bool parse_segoff(const std::string &s, uint16_t *seg, uint16_t *off);

// "M.NN": a major number of 1 to 3 decimal digits at most max_major, a
// dot, and exactly two digits of minor number.
bool parse_version(const std::string &s, unsigned max_major, uint8_t *major,
                   uint8_t *minor);

// Whether year-month-day is a day of the (proleptic Gregorian) calendar.
bool civil_date_valid(int year, int month, int day);

struct DateTime {
  int year, month, day, hour, min, sec;
};
// "YYYY-MM-DD HH:MM:SS": a real day of the years min_year to max_year and
// a time of day 00:00:00 to 23:59:59.
bool parse_date_time(const std::string &s, int min_year, int max_year,
                     DateTime *out);

} // namespace sim

#endif
