#ifndef KORVANE_SIM_DOS_H
#define KORVANE_SIM_DOS_H

#include <string>

#include "platform/sim/core/device.h"
#include "platform/sim/core/wall_time.h"

namespace sim {

// The DOS kernel services the console and the shell use: character and
// handle output (to the screen, or to a capture when standard output is
// redirected) and the standard handles' device information, the keyboard
// buffer flush, date and time, Ctrl-Break checking and the end of the
// program.
class Dos : public Device {
public:
  const char *section() const override { return "dos"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  bool break_check = false; // DOS Ctrl-Break checking
  uint16_t psp = 0x1000;    // segment the program is loaded at
  bool redirected = false;  // standard output goes to `captured`
  std::string captured;
  // With redirected: the drive letter of the file standard output is,
  // whose clusters come off that drive's free space as it grows; 0: a
  // file elsewhere (IOCTL 4400h on handle 1 says drive Z).
  char output_drive = 0;

  // Writes one character to standard output.
  void stdout_char(Machine &m, uint8_t c);

private:
  bool service(Machine &m, Regs &r);
  // A Ctrl-Break the BIOS marked (0040h:0071h bit 7) while checking was
  // off stays pending until a call with checking on (AH=33h excepted), as
  // FreeDOS has it: "^C" on the screen, the mark and the type-ahead
  // cleared, then INT 23h. The program's own handler returning with the
  // carry clear lets the call go on; COMMAND.COM's ends the program.
  void handle_break(Machine &m);
  KeyPlace psp_place_; // where psp stands, checked at install
};

// A critical error as DOS raises it for a drive (flags: AH of INT 24h,
// the area, read or write and the actions allowed; error: 02h not ready).
// The program's own handler is asked when vector 24h points into its
// segment; otherwise COMMAND.COM's prompt asks the user. Returns the
// action DOS takes: 0 ignore, 1 retry, 3 fail. On Abort DOS ends the
// program (vectors 22h to 24h back from the PSP, on through the terminate
// address) and this does not return.
uint8_t critical_error(Machine &m, uint8_t flags, uint8_t drive, uint8_t error);

// DOS ending the program (AH=4Ch, Abort, Ctrl-C): vectors 22h to 24h back
// from the PSP, on through the terminate address where it is the
// program's, then the exit code to the harness.
[[noreturn]] void end_program(Machine &m, uint8_t code);
// The exit code COMMAND.COM's Ctrl-C handler leaves (FreeDOS's).
constexpr uint8_t kBreakExitCode = 1;

// The wall clock of the machine: a fixed start in headless runs (virtual
// time moves it on), the host's local time in the terminal.
class Clock : public Device {
public:
  const char *section() const override { return "clock"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  int64_t start = 0; // seconds since 1970, as a local wall-clock time
};

} // namespace sim

#endif
