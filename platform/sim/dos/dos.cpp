#include "platform/sim/dos/dos.h"

#include <ctime>

#include "platform/sim/bios/video.h"
#include "platform/sim/chips/keyboard.h"
#include "platform/sim/core/text_forms.h"

namespace sim {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t days_from_civil(int y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

} // namespace

void Clock::configure(Table &t) {
  DateTime d;
  if (!parse_date_time(t.str("start", "1998-02-10 14:05:09"), 1980, 2099, &d))
    t.fail("start", "expected \"YYYY-MM-DD HH:MM:SS\" (years 1980 to 2099)");
  start = days_from_civil(d.year, d.month, d.day) * 86400 + d.hour * 3600 +
          d.min * 60 + d.sec;
}

void Clock::install(Machine &m) {
  if (m.time_mode == TimeMode::Real) {
    std::time_t now = std::time(nullptr);
    std::tm lt;
    localtime_r(&now, &lt);
    m.clock_base =
        days_from_civil(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) * 86400 +
        lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec;
  } else {
    m.clock_base = start;
  }
}

void Dos::configure(Table &t) {
  break_check = t.flag("break", break_check);
  psp = t.u16("psp", psp);
  psp_place_ = t.place("psp");
}

void Dos::stdout_char(Machine &m, uint8_t c) {
  if (redirected) {
    captured.push_back(char(c));
    return;
  }
  m.find<Video>()->teletype(m, c);
}

bool Dos::service(Machine &m, Regs &r) {
  if (break_check && r.ah() != 0x33 && (m.rd8(0x40, 0x71) & 0x80))
    handle_break(m);
  switch (r.ah()) {
  case 0x02:
    stdout_char(m, r.dl());
    r.set_al(r.dl());
    return true;
  case 0x06:
    if (r.dl() != 0xFF) {
      stdout_char(m, r.dl());
      r.set_al(r.dl());
      return true;
    }
    return false;
  case 0x08: { // character input without echo
    Regs k;
    m.interrupt(0x16, k);
    r.set_al(k.al());
    return true;
  }
  case 0x09:
    for (uint16_t off = r.dx;; ++off) {
      uint8_t c = m.rd8(r.ds, off);
      if (c == '$')
        break;
      stdout_char(m, c);
    }
    r.set_al('$');
    return true;
  case 0x0C: { // flush the type-ahead buffer
    m.wr16(0x40, 0x1C, m.rd16(0x40, 0x1A));
    return true;
  }
  case 0x2A: {
    WallTime w = wall_time(m);
    r.cx = uint16_t(w.year);
    r.set_dh(uint8_t(w.month));
    r.set_dl(uint8_t(w.day));
    r.set_al(uint8_t(w.wday));
    return true;
  }
  case 0x2C: {
    WallTime w = wall_time(m);
    r.set_ch(uint8_t(w.hour));
    r.set_cl(uint8_t(w.min));
    r.set_dh(uint8_t(w.sec));
    r.set_dl(uint8_t(w.hundredths));
    return true;
  }
  case 0x33:
    if (r.al() == 0x00) {
      r.set_dl(break_check ? 1 : 0);
      return true;
    }
    if (r.al() == 0x01) {
      break_check = r.dl() != 0;
      return true;
    }
    return false;
  case 0x25: // set interrupt vector AL to DS:DX
    m.set_vector(r.al(), r.ds, r.dx);
    return true;
  case 0x35: // get interrupt vector AL: ES:BX
    r.es = m.vector_seg(r.al());
    r.bx = m.vector_off(r.al());
    return true;
  case 0x40:
    if (r.bx == 1 || r.bx == 2) {
      for (uint16_t i = 0; i < r.cx; ++i) {
        uint8_t c = m.rd8(r.ds, uint16_t(r.dx + i));
        if (r.bx == 2)
          m.find<Video>()->teletype(m, c); // standard error stays on screen
        else
          stdout_char(m, c);
      }
      r.ax = r.cx;
      r.cf = false;
      return true;
    }
    r.ax = 0x0006; // invalid handle
    r.cf = true;
    return true;
  case 0x42: // move the file pointer: of standard output as a file, by 0
    if (r.bx != 1 || !redirected || r.cx || r.dx || r.al() > 2)
      return false;
    r.ax = uint16_t(captured.size());
    r.dx = uint16_t(captured.size() >> 16);
    r.cf = false;
    return true;
  case 0x44: // IOCTL: the device information of the standard handles
    if (r.al() != 0 || r.bx > 2)
      return false;
    // A disk file when redirected (bit 7 clear, bits 0-5 its drive, 0 =
    // A: output_drive, else Z, which no profile's DOS describes), else the
    // console (a character device, standard input and output).
    r.dx = r.bx == 1 && redirected
               ? uint16_t((output_drive ? output_drive : 'Z') - 'A')
               : 0x80D3;
    r.cf = false;
    return true;
  case 0x4C:
    m.terminate(r.al());
  default:
    return false;
  }
}

namespace {

// COMMAND.COM's critical-error handler: the message, the choices the
// error allows, a key (A, R, I or F) through the BIOS; returns the action.
uint8_t command_com_prompt(Machine &m, uint8_t flags, uint8_t drive,
                           uint8_t error) {
  auto say = [&](const std::string &t) {
    for (char c : t)
      m.find<Video>()->teletype(m, uint8_t(c));
  };
  const bool ignore = flags & 0x20, retry = flags & 0x10, fail = flags & 0x08;
  for (;;) {
    say(std::string("\r\n") +
        (error == 0x02 ? "Not ready" : "General failure") +
        (flags & 0x01 ? " writing" : " reading") + " drive " +
        char('A' + drive) + "\r\nAbort" + (retry ? ", Retry" : "") +
        (ignore ? ", Ignore" : "") + (fail ? ", Fail" : "") + "?");
    Regs k;
    m.interrupt(0x16, k);
    char c = char(k.al() & ~0x20);
    say(std::string(1, char(k.al())) + "\r\n");
    if (c == 'A')
      return 2;
    if (c == 'R' && retry)
      return 1;
    if (c == 'I' && ignore)
      return 0;
    if (c == 'F' && fail)
      return 3;
  }
}

// The terminate address and the vectors 22h to 24h the program was
// started with, as DOS keeps them in its PSP (offsets 0Ah, 0Eh, 12h).
const uint16_t kPspVector[3] = {0x0A, 0x0E, 0x12};

} // namespace

[[noreturn]] void end_program(Machine &m, uint8_t code) {
  const uint16_t psp = m.psp_seg;
  for (int i = 0; i < 3; ++i)
    m.set_vector(uint8_t(0x22 + i), m.rd16(psp, uint16_t(kPspVector[i] + 2)),
                 m.rd16(psp, kPspVector[i]));
  Regs t;
  if (m.vector_seg(0x22) == psp)
    m.far_call(m.vector_seg(0x22), m.vector_off(0x22), t);
  m.terminate(code);
}

void Dos::handle_break(Machine &m) {
  m.wr8(0x40, 0x71, uint8_t(m.rd8(0x40, 0x71) & 0x7F));
  m.wr16(0x40, 0x1C, m.rd16(0x40, 0x1A));
  for (char c : std::string("^C\r\n"))
    m.find<Video>()->teletype(m, uint8_t(c));
  const uint16_t seg = m.vector_seg(0x23), off = m.vector_off(0x23);
  if (seg == m.psp_seg) {
    Regs r;
    m.far_call(seg, off, r);
    if (!r.cf)
      return;
  }
  end_program(m, kBreakExitCode);
}

uint8_t critical_error(Machine &m, uint8_t flags, uint8_t drive,
                       uint8_t error) {
  Regs r;
  r.ax = uint16_t(flags << 8 | drive);
  r.di = error;
  const uint16_t seg = m.vector_seg(0x24), off = m.vector_off(0x24);
  uint8_t act;
  if (seg == m.psp_seg) {
    m.far_call(seg, off, r);
    act = r.al();
  } else {
    act = command_com_prompt(m, flags, drive, error);
  }
  // An action the error does not allow becomes the next one DOS takes.
  if ((act == 0 && !(flags & 0x20)) || (act == 1 && !(flags & 0x10)))
    act = 3;
  if (act == 3 && !(flags & 0x08))
    act = 2;
  if (act > 3)
    act = 2;
  if (act != 2)
    return act;
  // Abort: DOS ends the program as for AH=4Ch, exit code 0.
  end_program(m, 0);
}

void Dos::install(Machine &m) {
  // The program's 64 KB lie between the BIOS data area and video memory
  // (a profile of a smaller machine may still load it above its memory).
  if (psp < 0x0050 || psp > 0x9000)
    psp_place_.fail("the program's 64 KB must lie between the BIOS data "
                    "area and video memory: a segment from 0x0050 to 0x9000");
  m.psp_seg = psp;
  m.psp_key = &psp_place_;
  // The PSP: INT 20h at its start, the top of memory at offset 2.
  m.wr16(psp, 0, 0x20CD);
  m.wr16(psp, 2, uint16_t(m.rd16(0x40, 0x13) * 64));
  m.set_vector(0x21, 0x0116, 0x109E);
  m.set_vector(0x20, 0x0116, 0x1094);
  m.set_vector(0x2F, 0x0116, 0x10B0);
  m.add_service(0x21, [this](Machine &mm, Regs &r) { return service(mm, r); });
}

namespace {

// DOS loading the program: its PSP keeps the terminate address (vector
// 22h) and vectors 23h and 24h as they stand once every device has set
// its vectors. ([[vector]] rows come after the devices and do not reach
// these copies.)
class ProgramLoad : public Device {
public:
  void install(Machine &m) override {
    for (int i = 0; i < 3; ++i) {
      m.wr16(m.psp_seg, kPspVector[i], m.vector_off(uint8_t(0x22 + i)));
      m.wr16(m.psp_seg, uint16_t(kPspVector[i] + 2),
             m.vector_seg(uint8_t(0x22 + i)));
    }
  }
};

} // namespace

SIM_DEVICE(Clock);
SIM_DEVICE(Dos);
SIM_DEVICE(ProgramLoad);

} // namespace sim
