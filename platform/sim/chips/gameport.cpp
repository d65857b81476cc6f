// The game port at 201h: a write fires the four axis timers, whose
// outputs (bits 0-3 of a read) go to 1 and fall back to 0 when the timer
// of that axis runs out; bits 4-7 are the buttons (1 = not pressed). Time
// is counted in reads of the port, as DOSBox counts it: an axis of a stick
// stays 1 for its number of reads after a write. An axis without a stick
// never runs out (its bit stays 1 once fired); before the first write all
// timers are idle (0). Without the table there is no game port: 201h reads
// FFh.
//
// Profile table [gameport]:
//   axes     reads each connected axis stays 1 after a write, from axis 0
//            on (X and Y of stick A, then of stick B); e.g. [40, 55]; up to
//            four; [] for a game port with no stick
//   buttons  bits 4-7 of every read (default F0h: none pressed)
//   installed  false: no game port (true when the table has other keys)
#include "platform/sim/core/device.h"

#include <vector>

namespace sim {
namespace {

class GamePort : public Device {
public:
  const char *section() const override { return "gameport"; }

  void configure(Table &t) override {
    present_ = t.flag("installed", !t.keys().empty());
    if (t.has("axes")) {
      auto v = t.integers("axes", 1, 0xFFFF);
      if (v.size() > 4)
        t.fail("axes", "a game port has four axes");
      for (size_t i = 0; i < v.size(); ++i)
        reads_[i] = int(v[i]);
      sticks_ = int(v.size());
    }
    buttons_ = t.u8("buttons", buttons_);
    if (buttons_ & 0x0F)
      t.fail("buttons", "the buttons are bits 4-7");
  }

  void install(Machine &m) override {
    if (!present_)
      return;
    m.add_port(
        0x201,
        [this](Machine &, uint16_t) {
          uint8_t v = buttons_;
          for (int a = 0; a < 4; ++a) {
            if (!fired_[a])
              continue;
            if (a >= sticks_ || left_[a] > 0)
              v |= uint8_t(1 << a);
            if (a < sticks_ && left_[a] > 0)
              --left_[a];
            else if (a < sticks_)
              fired_[a] = false;
          }
          return v;
        },
        [this](Machine &, uint16_t, uint8_t) {
          for (int a = 0; a < 4; ++a) {
            fired_[a] = true;
            left_[a] = reads_[a];
          }
        });
  }

private:
  bool present_ = false;
  int sticks_ = 0;
  int reads_[4] = {0, 0, 0, 0};
  int left_[4] = {0, 0, 0, 0};
  bool fired_[4] = {false, false, false, false};
  uint8_t buttons_ = 0xF0;
};

} // namespace

SIM_DEVICE(GamePort);

} // namespace sim
