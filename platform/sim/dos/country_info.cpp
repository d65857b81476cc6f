// DOS country information of the simulated PC: INT 21h AX=3800h fills the
// caller's 34-byte record at DS:DX and returns the country code in BX, or
// fails with the carry flag and an error code in AX.
//
// [country] keys:
//   code             1      country code (BX)
//   date_format      0      0 USA, 1 Europe, 2 Japan (other values pass)
//   currency_symbol  "$"    up to 5 bytes; 5 leaves no terminating zero
//   thousands        ","    thousands separator (one character or none)
//   decimal          "."    decimal separator
//   date_sep         "-"    date separator
//   time_sep         ":"    time separator
//   list_sep         ","    data-list separator
//   currency_format  0      0 "$100.00" .. 3 "100.00 $" (others pass)
//   digits           2      digits after the decimal separator
//   time_format      0      bit 0 set: 24-hour clock
//   error            0      non-zero: the call fails with this code
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/core/device.h"

namespace sim {
namespace {

class CountryInfo : public Device {
public:
  const char *section() const override { return "country"; }

  void configure(Table &t) override {
    code_ = t.u16("code", code_);
    date_format_ = t.u16("date_format", 0);
    if (t.has("currency_symbol")) {
      symbol_ = t.bytes("currency_symbol");
      if (symbol_.size() > 5)
        t.fail("currency_symbol", "at most 5 bytes");
    }
    sep(t, "thousands", thousands_);
    sep(t, "decimal", decimal_);
    sep(t, "date_sep", date_sep_);
    sep(t, "time_sep", time_sep_);
    sep(t, "list_sep", list_sep_);
    currency_format_ = t.u8("currency_format", 0);
    digits_ = t.u8("digits", 2);
    time_format_ = t.u8("time_format", 0);
    error_ = t.u16("error", 0);
  }

  void install(Machine &m) override {
    m.add_service(0x21, [this](Machine &mm, Regs &r) {
      if (r.ax != 0x3800)
        return false;
      if (error_ != 0) {
        r.ax = error_;
        r.cf = true;
        return true;
      }
      uint8_t rec[34];
      std::memset(rec, 0, sizeof rec);
      rec[0x00] = uint8_t(date_format_);
      rec[0x01] = uint8_t(date_format_ >> 8);
      std::copy(symbol_.begin(), symbol_.end(), rec + 0x02); // may be empty
      rec[0x07] = thousands_;
      rec[0x09] = decimal_;
      rec[0x0B] = date_sep_;
      rec[0x0D] = time_sep_;
      rec[0x0F] = currency_format_;
      rec[0x10] = digits_;
      rec[0x11] = time_format_;
      // 12h: far address of the case-map routine, left 0000:0000.
      rec[0x16] = list_sep_;
      mm.write_bytes(r.ds, r.dx, rec, sizeof rec);
      r.bx = code_;
      r.cf = false;
      return true;
    });
  }

private:
  static void sep(Table &t, const char *key, uint8_t &out) {
    if (!t.has(key))
      return;
    std::vector<uint8_t> b = t.bytes(key);
    if (b.size() > 1)
      t.fail(key, "a separator is one character (or none)");
    out = b.empty() ? 0 : b[0];
  }

  uint16_t code_ = 1;
  uint16_t date_format_ = 0;
  std::vector<uint8_t> symbol_{'$'};
  uint8_t thousands_ = ',', decimal_ = '.', date_sep_ = '-', time_sep_ = ':',
          list_sep_ = ',';
  uint8_t currency_format_ = 0, digits_ = 2, time_format_ = 0;
  uint16_t error_ = 0;
};

} // namespace

SIM_DEVICE(CountryInfo);

} // namespace sim
