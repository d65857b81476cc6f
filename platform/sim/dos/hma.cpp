// DOS's free-HMA query (DOS 5 and later): INT 2Fh AX=4A01h answers BX =
// the bytes of the HMA free for use and ES:DI = where they start. A DOS
// that is not loaded high answers BX = 0 and ES:DI = FFFFh:FFFFh; a DOS
// before version 5 does not answer (the registers come back unchanged).
//
// Profile table [hma]:
//   query  true: DOS answers the query (false for DOS before 5)
//   free   BX, the free bytes (default 0: DOS is not in the HMA)
//   at     ES:DI (default FFFF:(10000h - free), the end of the HMA;
//          FFFF:FFFF when nothing is free)
#include "platform/sim/core/defaults.h"
#include "platform/sim/core/device.h"

namespace sim {
namespace {

class HmaQuery : public Device {
public:
  const char *section() const override { return "hma"; }

  void configure(Table &t) override {
    query_ = t.flag("query", query_);
    free_ = t.u16("free", free_);
    at_.seg = kHmaSegment;
    at_.off = hma_free_offset(free_);
    at_ = t.addr("at", at_);
  }

  void install(Machine &m) override {
    if (!query_)
      return;
    m.add_service(0x2F, [this](Machine &, Regs &r) {
      if (r.ax != 0x4A01)
        return false;
      r.bx = free_;
      r.es = at_.seg;
      r.di = at_.off;
      return true;
    });
  }

private:
  bool query_ = true;
  uint16_t free_ = 0;
  SegOff at_;
};

} // namespace

SIM_DEVICE(HmaQuery);

} // namespace sim
