// The resident mouse driver at INT 33h.
//
// Profile table [mouse]:
//   driver     "none", "mouse-systems", "logitech" or "microsoft": which
//              identification calls it answers; every installed driver
//              has the common interface of function 0000h
//   version    "8.20": BCD for function 0024h, binary bytes for the
//              Mouse Systems and Logitech identifications
//   buttons    reset answer in BX (FFFFh: two buttons)
//   type, irq  function 0024h: CH (1 bus, 2 serial, 3 InPort, 4 PS/2,
//              5 HP), CL
//   language   function 0023h: BX
//   horizontal_speed, vertical_speed, double_speed_threshold
//              function 001Bh: BX, CX, DX
//   ballpoint  function 0030h: supported or not (AX FFFFh)
//   driver_flags  function 0025h: AX (bit 15 device driver, bits 12-13
//              cursor type)
//   ini_path   function 0034h: the settings-file path (code page 437, at
//              most 127 bytes, stored with its zero byte)
//   ballistics "off", "low", "high" or "other" (Logitech, function 1F6Ch)
//   hand       "right" or "left" (Logitech, function 216Ch)
//   data_at    where the driver's resident data lies (default 0E00:0000):
//              +00h Mouse Systems information block (ABCDh, version
//              offset, version segment, 0, ABCDh), +10h its version word,
//              +12h the INT 33h entry, +20h the settings-file path
#include "platform/sim/drivers/mouse.h"

#include <cstdio>

#include "platform/sim/core/text_forms.h"
#include <vector>

#include "platform/sim/core/bcd.h"
#include "platform/sim/core/cp437_text.h"

namespace sim {

void MouseDriver::configure(Table &t) {
  const std::string d = t.str("driver", "none");
  if (d == "none")
    family_ = Family::None;
  else if (d == "mouse-systems")
    family_ = Family::MouseSystems;
  else if (d == "logitech")
    family_ = Family::Logitech;
  else if (d == "microsoft")
    family_ = Family::Microsoft;
  else
    t.fail("driver", "expected \"none\", \"mouse-systems\", \"logitech\" or "
                     "\"microsoft\"");

  if (t.has("version")) {
    if (!parse_version(t.str("version", ""), 99, &major_, &minor_))
      t.fail("version", "expected a version like \"8.20\"");
  }
  buttons_ = t.u16("buttons", buttons_);
  type_ = t.u8("type", type_);
  irq_ = t.u8("irq", irq_);
  language_ = t.u16("language", language_);
  hspeed_ = t.u16("horizontal_speed", hspeed_);
  vspeed_ = t.u16("vertical_speed", vspeed_);
  dspeed_ = t.u16("double_speed_threshold", dspeed_);
  ballpoint_ = t.flag("ballpoint", ballpoint_);
  flags_ = t.u16("driver_flags", flags_);
  if (t.has("ini_path")) {
    // Code page 437 like every text; a DOS path is at most 128 bytes with
    // its zero.
    ini_path_.clear();
    if (!utf8_to_cp437(t.str("ini_path", ""), &ini_path_))
      t.fail("ini_path", "text has a character outside code page 437");
    if (ini_path_.size() > kMaxPath - 1)
      t.fail("ini_path", "the path is " + std::to_string(ini_path_.size()) +
                             " bytes; a DOS path holds at most " +
                             std::to_string(kMaxPath - 1));
  }

  const std::string b = t.str("ballistics", "off");
  if (b == "off")
    ballistics_bx_ = 0, ballistics_cx_ = 1;
  else if (b == "low")
    ballistics_bx_ = 1, ballistics_cx_ = 1;
  else if (b == "high")
    ballistics_bx_ = 1, ballistics_cx_ = 2;
  else if (b == "other")
    ballistics_bx_ = 1, ballistics_cx_ = 3;
  else
    t.fail("ballistics", "expected \"off\", \"low\", \"high\" or \"other\"");

  const std::string h = t.str("hand", "right");
  if (h == "right")
    hand_ = 0;
  else if (h == "left")
    hand_ = 1;
  else
    t.fail("hand", "expected \"right\" or \"left\"");

  data_ = t.addr("data_at", data_);
  data_place_ = t.place("data_at");
}

void MouseDriver::install(Machine &m) {
  resets_ = 0;
  if (family_ == Family::None)
    return;

  check_device_data(data_place_, data_, kPathAt + ini_path_.size() + 1, m);
  const uint16_t seg = data_.seg, off = data_.off;
  const uint16_t block[5] = {0xABCD, static_cast<uint16_t>(off + 0x10), seg,
                             0x0000, 0xABCD};
  for (int i = 0; i < 5; ++i)
    m.wr16(seg, off + 2 * i, block[i]);
  m.wr16(seg, off + 0x10, static_cast<uint16_t>(major_ << 8 | minor_));
  m.wr8(seg, off + 0x12, 0xCF); // IRET: the driver's entry
  std::vector<uint8_t> path = ini_path_;
  path.push_back(0);
  m.write_bytes(seg, off + kPathAt, path.data(), path.size());

  m.set_vector(0x33, seg, off + 0x12);
  m.add_service(0x33, [this](Machine &mm, Regs &r) { return answer(mm, r); });
}

bool MouseDriver::answer(Machine &, Regs &r) {
  switch (r.ax) {
  case 0x0000: // reset and status
    ++resets_;
    r.ax = 0xFFFF;
    r.bx = buttons_;
    break;
  case 0x001B: // speeds and double-speed threshold
    r.bx = hspeed_;
    r.cx = vspeed_;
    r.dx = dspeed_;
    break;
  case 0x0023: // language
    r.bx = language_;
    break;
  case 0x0024: // version, type and interrupt line
    r.bx = static_cast<uint16_t>(to_bcd(major_) << 8 | to_bcd(minor_));
    r.set_ch(type_);
    r.set_cl(irq_);
    break;
  case 0x0025: // driver information
    r.ax = flags_;
    break;
  case 0x0030: // BallPoint status
    r.ax = ballpoint_ ? 0x0000 : 0xFFFF;
    break;
  case 0x0034: // settings-file path
    r.es = data_.seg;
    r.dx = static_cast<uint16_t>(data_.off + kPathAt);
    break;
  case 0x0070: // Mouse Systems identification
    if (family_ == Family::MouseSystems && r.bx == 0xABCD) {
      r.ax = 0xABCD;
      r.bx = data_.seg;
      r.cx = data_.off;
    }
    break;
  case 0x266C: // Logitech version
    if (family_ == Family::Logitech) {
      r.bx = 0x5353;
      r.set_ch(major_);
      r.set_cl(minor_);
    }
    break;
  case 0x1F6C: // Logitech ballistics
    if (family_ == Family::Logitech) {
      r.bx = ballistics_bx_;
      r.cx = ballistics_cx_;
    }
    break;
  case 0x216C: // Logitech hand
    if (family_ == Family::Logitech)
      r.bx = hand_;
    break;
  default: // other functions: ignored, as a driver does
    break;
  }
  return true;
}

SIM_DEVICE(MouseDriver);

} // namespace sim
