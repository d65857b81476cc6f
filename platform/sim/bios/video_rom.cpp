// The video adapter's ROM at C000h: the maker's signature bytes that
// chipset checks read, and the VESA power-management service of its BIOS
// (INT 10h AX=4F10h). Without `vesa_pm` the service is missing and the call
// goes on to the rest of the video BIOS (which leaves it unanswered).
//
// Profile table [video_rom]:
//   chipset         "none"  "none" (the ROM header only), "ahead" ("AHEAD"
//                           at 0025h), "paradise" ("VGA=" at 007Dh),
//                           "oak" ("OAK VGA" at 0008h), "ati"
//                           ("761295520" at 0031h), "genoa" (at 0037h a
//                           pointer to 77h, model, 99h, 66h) or "s3"
//                           (DOSBox's S3 ROM: "IBM" at 001Eh and
//                           "S3 86C764" at 003Fh)
//   ati_adapter     "31"    ATI: the two characters at 0040h ("22" EGA
//                           Wonder, "31" VGA Wonder, "32" EGA Wonder800+)
//   ati_model       0x35    ATI: the model byte at 0043h
//   genoa_model     0x00    Genoa: the model byte of the signature
//   genoa_at        0x0060  Genoa: where the pointer at 0037h points
//   vesa_pm         none    VBE/PM version byte (0x10 is 1.00): AX=4F10h
//                           BL=00h answers AX = 004Fh and BL = it; 0 is
//                           none (for a profile laid over one that has it)
//   vesa_pm_states  0x07    BH of that answer: bit 0 standby, 1 suspend,
//                           2 off, 3 reduced on
#include <string>
#include <vector>

#include "platform/sim/core/defaults.h"
#include "platform/sim/core/device.h"

namespace sim {
namespace {

const uint16_t kRomSeg = 0xC000;

class VideoRom : public Device {
public:
  const char *section() const override { return "video_rom"; }

  void configure(Table &t) override {
    chipset_ = t.str("chipset", "none");
    static const char *const kKnown[] = {"none", "ahead", "paradise", "oak",
                                         "ati",  "genoa", "s3"};
    bool known = false;
    for (const char *k : kKnown)
      known = known || chipset_ == k;
    if (!known)
      t.fail("chipset", "expected one of none, ahead, paradise, oak, ati, "
                        "genoa, s3");
    if (t.has("ati_adapter")) {
      ati_adapter_ = t.bytes("ati_adapter");
      if (ati_adapter_.size() != 2)
        t.fail("ati_adapter", "two characters");
    }
    ati_model_ = t.u8("ati_model", ati_model_);
    genoa_model_ = t.u8("genoa_model", genoa_model_);
    genoa_at_ = t.u16("genoa_at", genoa_at_);
    if (genoa_at_ < kGenoaAtFirst || genoa_at_ > kGenoaAtLast)
      t.fail("genoa_at", "an offset from 0003h to FFFCh");
    if (t.has("vesa_pm")) {
      vesa_version_ = t.u8("vesa_pm", 0x10);
      vesa_pm_ = vesa_version_ != 0;
    }
    vesa_states_ = t.u8("vesa_pm_states", vesa_states_);
  }

  void install(Machine &m) override {
    const char *of = nullptr; // the chipset of the row
    for (const RomSignature &s : kRomSignatures) {
      of = s.chipset ? s.chipset : of;
      if (chipset_ == of)
        m.write_bytes(kRomSeg, s.off, s.text, s.n);
    }
    if (chipset_ == "ati") {
      m.write_bytes(kRomSeg, kAtiAdapterAt, ati_adapter_.data(), 2);
      m.wr8(kRomSeg, kAtiModelAt, ati_model_);
    } else if (chipset_ == "genoa") {
      m.wr16(kRomSeg, kGenoaPointerAt, genoa_at_);
      const uint8_t sig[4] = {kGenoaSignature[0], genoa_model_,
                              kGenoaSignature[2], kGenoaSignature[3]};
      m.write_bytes(kRomSeg, genoa_at_, sig, 4);
    }
    m.add_service(0x10, [this](Machine &, Regs &r) { return service(r); });
  }

private:
  bool service(Regs &r) {
    if (r.ax != 0x4F10 || !vesa_pm_)
      return false;
    switch (r.bl()) {
    case 0x00: // report capabilities
      r.ax = 0x004F;
      r.set_bh(vesa_states_);
      r.set_bl(vesa_version_);
      return true;
    case 0x01: // set display state
      state_ = r.bh();
      r.ax = 0x004F;
      return true;
    case 0x02: // get display state
      r.ax = 0x004F;
      r.set_bh(state_);
      return true;
    default:
      r.ax = 0x014F; // supported, but failed
      return true;
    }
  }

  std::string chipset_;
  std::vector<uint8_t> ati_adapter_{'3', '1'};
  uint8_t ati_model_ = 0x35;
  uint8_t genoa_model_ = 0x00;
  uint16_t genoa_at_ = 0x0060;
  bool vesa_pm_ = false;
  uint8_t vesa_version_ = 0x10, vesa_states_ = 0x07, state_ = 0;
};

} // namespace

SIM_DEVICE(VideoRom);

} // namespace sim
