#ifndef KORVANE_SIM_KEYBOARD_H
#define KORVANE_SIM_KEYBOARD_H

#include <string>
#include <vector>

#include "platform/sim/core/device.h"

namespace sim {

struct KeyDef {
  const char *name;
  uint8_t scan;    // set 1 make code
  bool extended;   // sent behind an E0h prefix
  uint8_t ascii;   // BIOS buffer character (0 for none)
  uint8_t shifted; // with Shift
};

// A key by name ("A", "Enter", "F1", "Down", ...), case-insensitive, or
// nullptr.
const KeyDef *key_by_name(const std::string &name);

// Keyboard controller (ports 60h/64h), the BIOS keyboard handler (flag
// byte at 0040h:0017h, type-ahead buffer) and INT 16h.
//
// Port 60h keeps the last byte delivered, make or break. A held key
// repeats its make code at the typematic rate. Every read of port 60h
// costs poll_us of virtual time.
//
// Port 64h is the 8042's status, or on a PC/XT the 8255 decoded over ports
// 60h-7Fh (64h reads as 60h), or nothing (FFh). A PS/2 mouse on the
// auxiliary port sends its packets through port 60h too (they go to the
// mouse driver's IRQ 12, not to the BIOS keyboard handler). As on QEMU's
// 8042, the status's "output buffer full" and mouse bits are cleared
// together by the handler's read of port 60h, which keeps its byte: the
// status never tells whose byte port 60h holds.
class Keyboard : public Device {
public:
  const char *section() const override { return "keyboard"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  // Schedules a key going down at t_us (with typematic repeats until it
  // goes up) and up at t_us; absolute virtual times.
  void make_at(Machine &m, const KeyDef &k, uint64_t t_us);
  void break_at(Machine &m, const KeyDef &k, uint64_t t_us);
  // Both at once: down now, up after hold_us (terminal front-end).
  void press_now(Machine &m, const KeyDef &k, uint64_t hold_us);

  // Delivers one byte from the controller, as IRQ 1 would: port 60h, then
  // the BIOS handler.
  void deliver(Machine &m, uint8_t byte);
  // Delivers one byte from the auxiliary device (IRQ 12).
  void deliver_aux(Machine &m, uint8_t byte);

  uint8_t port60() const { return port60_; }
  unsigned deliveries() const { return deliveries_; }
  // Number of words in the BIOS type-ahead buffer.
  int buffered(const Machine &m) const;

  uint8_t flags = 0x20; // initial 0040h:0017h: Num Lock on
  uint32_t poll_us = 100;
  uint32_t typematic_delay_ms = 500;
  uint32_t typematic_rate_ms = 33;
  uint32_t prefix_us = 500; // gap between E0h and the code behind it
  enum class Port64 { Status, Ppi, None } port64 = Port64::Status;
  // Mouse packets (3 bytes each, sent in turn, round and round) and the
  // time from one packet to the next; none: no auxiliary device.
  std::vector<uint8_t> aux_bytes;
  uint32_t aux_every_ms = 10;
  unsigned aux_deliveries() const { return aux_deliveries_; }
  // The BIOS handler calls the keyboard intercept, INT 15h AH=4Fh, with
  // each byte (AT BIOSes from 1985 on; the PC, XT and first AT do not).
  bool intercept = true;

private:
  void bios_handler(Machine &m, uint8_t byte);
  // Sends code for key k, behind an E0h prefix for the extended keys.
  void send(Machine &m, const KeyDef &k, uint8_t code);
  void put_buffer(Machine &m, uint16_t w);
  bool get_buffer(Machine &m, uint16_t *w);
  void schedule_repeat(Machine &m, const KeyDef &k, uint64_t t_us,
                       unsigned generation);

  void schedule_packet(Machine &m, uint64_t t_us, size_t next);

  uint8_t port60_ = 0x9C; // release of the Enter that started the program
  // Key deliveries only: the mouse's bytes are no keyboard activity.
  unsigned deliveries_ = 0, seen_ = 0, aux_deliveries_ = 0;
  uint64_t last_key_us_ = 0;
  bool e0_ = false;
  // Per scan code: generation of the current hold (0 = up).
  unsigned held_[128] = {};
  unsigned generation_ = 0;
};

} // namespace sim

#endif
