// The simulated PC in a terminal: the text screen drawn with ncurses, keys
// turned into scan codes.
#include "frontend/options.h"
#include "frontend/picture.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncurses.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/sim/bios/video.h"
#include "platform/sim/chips/keyboard.h"
#include "platform/sim/harness/run.h"
#include "platform/sim/harness/screen.h"

// After the simulator's headers: term.h defines capability names such as
// "lines" as macros.
#include <term.h>

namespace frontend {

namespace {

volatile std::sig_atomic_t g_signal = 0;
bool g_curses_active = false;

// Ends the run from the host side (Ctrl-C, SIGTERM, SIGHUP), thrown
// inside the program's call stack.
sim::StopRun host_quit(int code) {
  return sim::StopRun{code, "stopped from the host side"};
}

// What gives the terminal back from inside a signal handler: the terminal
// settings from before full-screen mode and the sequences that leave it.
struct termios g_saved_tty;
bool g_have_saved_tty = false;
char g_leave_seq[128];
size_t g_leave_len = 0;

// The palette entries the program set (OSC 104 with their numbers), sent
// when it gives the terminal back; empty where it set none.
char g_palette_reset[64];

[[noreturn]] void restore_and_exit(int code) {
  if (g_palette_reset[0])
    (void)!write(STDOUT_FILENO, g_palette_reset, std::strlen(g_palette_reset));
  if (g_leave_len)
    (void)!write(STDOUT_FILENO, g_leave_seq, g_leave_len);
  if (g_have_saved_tty)
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_tty);
  _exit(code);
}

// The program takes a signal up the next time it polls the keyboard or
// waits. One that never does (a loop without machine calls) is ended by
// the watchdog a second later, or at once by a second signal.
void on_watchdog(int) { restore_and_exit(128 + int(g_signal)); }

void on_term_signal(int sig) {
  if (g_signal)
    restore_and_exit(128 + int(g_signal));
  g_signal = sig;
  alarm(1);
}

// Keeps the terminfo sequences that leave full-screen mode.
void keep_leave_sequence() {
  g_leave_len = 0;
  for (const char *cap : {"rmcup", "sgr0", "cnorm", "rmkx"}) {
    const char *s = tigetstr(cap);
    if (!s || s == reinterpret_cast<char *>(-1))
      continue;
    size_t n = std::strlen(s);
    if (g_leave_len + n > sizeof g_leave_seq)
      break;
    std::memcpy(g_leave_seq + g_leave_len, s, n);
    g_leave_len += n;
  }
}

void on_fatal_signal(int sig) {
  // Give the terminal back before the default action ends the process.
  if (g_curses_active)
    endwin();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Red, green and blue (0-1000) of the sixteen text colours.
const short kPalette[16][3] = {
    {0, 0, 0},        {0, 0, 667},       {0, 667, 0},       {0, 667, 667},
    {667, 0, 0},      {667, 0, 667},     {667, 333, 0},     {667, 667, 667},
    {333, 333, 333},  {333, 333, 1000},  {333, 1000, 333},  {333, 1000, 1000},
    {1000, 333, 333}, {1000, 333, 1000}, {1000, 1000, 333}, {1000, 1000, 1000},
};
// Text colour -> ANSI colour number when the palette cannot be set.
const short kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Nearest colour of the xterm 256-colour cube.
short cube_index(const short rgb[3]) {
  static const int levels[6] = {0, 95, 135, 175, 215, 255};
  int idx[3];
  for (int c = 0; c < 3; ++c) {
    int v = rgb[c] * 255 / 1000, best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(levels[i] - v) < std::abs(levels[best] - v))
        best = i;
    idx[c] = best;
  }
  return short(16 + 36 * idx[0] + 6 * idx[1] + idx[2]);
}

// Key sequences as xterm and tmux send them, which the terminal's
// description may lack or read otherwise: the keypad in application mode
// (keypad() switches that mode on; "\033Ox" is keypad 8; a keypad key the
// terminal turns into a cursor key comes as the cursor block's), the
// cursor block in both cursor modes and the function keys. Each gets a
// key code above KEY_MAX.
struct ExtraKey {
  const char *seq, *name;
};
const ExtraKey kExtraKeys[] = {
    {"\033Ow", "KP7"},
    {"\033Ox", "KP8"},
    {"\033Oy", "KP9"},
    {"\033Ot", "KP4"},
    {"\033Ou", "KP5"},
    {"\033Ov", "KP6"},
    {"\033Oq", "KP1"},
    {"\033Or", "KP2"},
    {"\033Os", "KP3"},
    {"\033Op", "KP0"},
    {"\033On", "KPPeriod"},
    {"\033OM", "Enter"},
    {"\033OA", "Up"},
    {"\033OB", "Down"},
    {"\033OC", "Right"},
    {"\033OD", "Left"},
    {"\033OH", "Home"},
    {"\033OF", "End"},
    {"\033[A", "Up"},
    {"\033[B", "Down"},
    {"\033[C", "Right"},
    {"\033[D", "Left"},
    {"\033[H", "Home"},
    {"\033[F", "End"},
    {"\033[1~", "Home"},
    {"\033[4~", "End"},
    {"\033[2~", "Ins"},
    {"\033[3~", "Del"},
    {"\033[5~", "PgUp"},
    {"\033[6~", "PgDn"},
    // Function keys as xterm and tmux send them (vt100's description has
    // no F10, which the program cannot do without).
    {"\033OP", "F1"},
    {"\033OQ", "F2"},
    {"\033OR", "F3"},
    {"\033OS", "F4"},
    {"\033[15~", "F5"},
    {"\033[17~", "F6"},
    {"\033[18~", "F7"},
    {"\033[19~", "F8"},
    {"\033[20~", "F9"},
    {"\033[21~", "F10"},
    {"\033[23~", "F11"},
    {"\033[24~", "F12"},
};
constexpr size_t kExtraKeyCount = sizeof kExtraKeys / sizeof kExtraKeys[0];
constexpr int kExtraKeyBase = KEY_MAX + 1;

// Where the locale is not UTF-8, the characters the terminal's line-drawing
// set has (ncurses falls back to ASCII where the terminal has none), ASCII
// for the rest of ASCII, and '?' for what neither holds.
struct AcsGlyph {
  char32_t unicode;
  char acs;
};
const AcsGlyph kAcsGlyphs[] = {
    {U'─', 'q'}, {U'│', 'x'}, {U'┌', 'l'}, {U'┐', 'k'}, {U'└', 'm'},
    {U'┘', 'j'}, {U'├', 't'}, {U'┤', 'u'}, {U'┬', 'w'}, {U'┴', 'v'},
    {U'┼', 'n'}, {U'═', 'q'}, {U'║', 'x'}, {U'╔', 'l'}, {U'╗', 'k'},
    {U'╚', 'm'}, {U'╝', 'j'}, {U'╠', 't'}, {U'╣', 'u'}, {U'╦', 'w'},
    {U'╩', 'v'}, {U'╬', 'n'}, {U'╒', 'l'}, {U'╓', 'l'}, {U'╕', 'k'},
    {U'╖', 'k'}, {U'╘', 'm'}, {U'╙', 'm'}, {U'╛', 'j'}, {U'╜', 'j'},
    {U'╞', 't'}, {U'╟', 't'}, {U'╡', 'u'}, {U'╢', 'u'}, {U'╤', 'w'},
    {U'╥', 'w'}, {U'╧', 'v'}, {U'╨', 'v'}, {U'╪', 'n'}, {U'╫', 'n'},
    {U'░', 'h'}, {U'▒', 'a'}, {U'▓', 'a'}, {U'█', '0'}, {U'■', '0'},
    {U'·', '~'}, {U'∙', '~'}, {U'°', 'f'}, {U'±', 'g'}, {U'≤', 'y'},
    {U'≥', 'z'}, {U'π', '{'}, {U'£', '}'}, {U'←', ','}, {U'→', '+'},
    {U'↑', '-'}, {U'↓', '.'}, {U'◄', ','}, {U'►', '+'}, {U'▲', '-'},
    {U'▼', '.'}, {U'♦', '`'},
};

struct Glyph {
  wchar_t ch;
  attr_t attr; // A_ALTCHARSET for the line-drawing set
};

Glyph glyph_of(uint8_t code, bool utf8) {
  char32_t u = sim::cp437_unicode(code);
  if (utf8)
    return Glyph{wchar_t(u), A_NORMAL};
  if (u >= 0x20 && u < 0x7F)
    return Glyph{wchar_t(u), A_NORMAL};
  if (u == 0 || u == 0xA0)
    return Glyph{L' ', A_NORMAL};
  for (const AcsGlyph &g : kAcsGlyphs)
    if (g.unicode == u)
      return Glyph{wchar_t(g.acs), A_ALTCHARSET};
  return Glyph{L'?', A_NORMAL};
}

// A line-drawing character as plain ASCII, for text printed outside
// full-screen mode where the locale is not UTF-8.
char ascii_line(wchar_t acs) {
  switch (acs) {
  case 'q':
    return '-';
  case 'x':
    return '|';
  case 'l':
  case 'k':
  case 'm':
  case 'j':
  case 't':
  case 'u':
  case 'w':
  case 'v':
  case 'n':
    return '+';
  case '~':
    return '.';
  default:
    return '#';
  }
}

// Luminance (0-1000) of a text colour, for terminals without colours.
int luminance(int colour) {
  const short *c = kPalette[colour & 15];
  return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000;
}

class Terminal {
public:
  explicit Terminal(sim::Machine &m) : m_(m) {}
  int run();

private:
  void setup_colours();
  short colour(int text_colour) const { return colours_[text_colour & 15]; }
  // A text colour as the terminal's own colour number.
  int final_colour(int text_colour) const {
    return direct_         ? text_colour & 15
           : COLORS >= 256 ? cube_index(kPalette[text_colour & 15])
           : COLORS >= 16  ? kAnsi[text_colour & 15]
                           : kAnsi[text_colour & 15] & 7;
  }
  int pair(uint8_t attr);
  void render(bool force = false);
  void render_too_small();
  attr_t mono_attr(uint8_t attr) const;
  void cell_attrs(uint8_t mode, uint8_t attr, attr_t *a, short *colour_pair);
  void print_final_screen() const;
  void wait_input(int timeout_ms);
  void key(int ch);
  void release_due();
  uint64_t now_ms() const {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
  }

  sim::Machine &m_;
  sim::Keyboard *kbd_ = nullptr;
  bool utf8_ = true; // the locale's characters are UTF-8
  short colours_[16] = {};
  // Colours are set as exact values (SGR 38;2 and 48;2): colour numbers
  // 0-15 are the text colours, the palette stays as it is.
  bool direct_ = false;
  short pairs_[256] = {};
  short next_pair_ = 1;
  sim::Snapshot shown_;
  bool shown_valid_ = false;
  bool too_small_ = false;
  int dropped_ = 0; // keys ignored while the terminal is too small
  uint64_t last_render_ = 0;
  // A terminal reports key presses, never releases. A press that the
  // terminal's auto-repeat sent (fast and steady, after a pause) keeps the
  // key down with a typematic make; any other press is a keystroke of its
  // own: queued, and made only once the program has taken the one before
  // (emptied the BIOS buffer), so that quick taps are not merged into one.
  void press(const sim::KeyDef *k);
  void pump();
  void make(const sim::KeyDef *k, bool tap);
  // The last key the terminal sent: when, and the gap before that.
  const sim::KeyDef *last_key_ = nullptr;
  uint64_t last_ms_ = 0, last_gap_ms_ = UINT64_MAX;
  bool repeating_ = false;
  // The key down on the simulated keyboard.
  const sim::KeyDef *down_ = nullptr;
  bool down_tap_ = false; // released once the program has taken it
  uint64_t release_ms_ = 0;
  unsigned made_after_ = 0; // deliveries once the make is in
  // Reads of port 60h that found nothing new: once one follows the make,
  // the program has read the make code (and a flush after that is the
  // program taking the key, not a stale byte's flush).
  unsigned idle_polls_ = 0, idle_mark_ = 0;
  bool made_in_ = false;
  const sim::KeyDef *queue_[16] = {};
  size_t queued_ = 0;
  // Auto-repeat: presses at most kRepeatGapMs apart, after a first pause
  // of kRepeatDelayMinMs to kRepeatDelayMaxMs (terminals wait 250-660 ms
  // and repeat every 25-50 ms; a person taps 100 ms apart at ten a second).
  static constexpr uint64_t kRepeatGapMs = 80;
  static constexpr uint64_t kRepeatDelayMinMs = 200;
  static constexpr uint64_t kRepeatDelayMaxMs = 2000;
  // A held key goes up this long after its last repeat.
  static constexpr uint64_t kHoldMs = 150;
  // A keystroke the program does not take (a prompt that waits for
  // another key) goes up after this long, before the keyboard's own
  // typematic delay (500 ms).
  static constexpr uint64_t kTapMaxMs = 400;
};

// The sixteen text colours: exact values where the terminal takes them
// (the description laid over by own_description), without touching its
// palette; else palette entries 16-31 set to them; else the nearest of
// the 256-colour cube or the ANSI colours.
void Terminal::setup_colours() {
  start_color();
  if (direct_) {
    for (short i = 0; i < 16; ++i)
      colours_[i] = i;
  } else if (can_change_color() && COLORS >= 32) {
    for (short i = 0; i < 16; ++i) {
      init_color(short(16 + i), kPalette[i][0], kPalette[i][1], kPalette[i][2]);
      colours_[i] = short(16 + i);
    }
  } else if (COLORS >= 256) {
    for (int i = 0; i < 16; ++i)
      colours_[i] = cube_index(kPalette[i]);
  } else {
    for (int i = 0; i < 16; ++i)
      colours_[i] = COLORS >= 16 ? kAnsi[i] : short(kAnsi[i] & 7);
  }
}

int Terminal::pair(uint8_t attr) {
  attr &= 0x7F; // blink is not shown
  if (!pairs_[attr] && next_pair_ < COLOR_PAIRS) {
    init_pair(next_pair_, colour(attr & 15), colour((attr >> 4) & 7));
    pairs_[attr] = next_pair_++;
  }
  return pairs_[attr];
}

// Keys typed while the program cannot be seen are dropped, not kept: they
// would act on a screen the user never saw.
void Terminal::render_too_small() {
  erase();
  mvprintw(0, 0, "The terminal is %dx%d; korvane-sim needs at least 80x25.",
           COLS, LINES);
  mvaddstr(1, 0, "Keys are ignored until it is large enough (Ctrl-C ends).");
  if (dropped_)
    mvprintw(2, 0, "Keys ignored: %d", dropped_);
  refresh();
}

// Without colours: reverse video where the background is the lighter
// colour (the selected menu entry, the title and status bars), bold for
// bright foregrounds.
attr_t Terminal::mono_attr(uint8_t attr) const {
  attr_t a = A_NORMAL;
  if (luminance((attr >> 4) & 7) > luminance(attr & 15))
    a |= A_REVERSE;
  if (attr & 0x08)
    a |= A_BOLD;
  return a;
}

// The terminal's colour pair and attributes for a cell. Mode 7 shows as a
// monochrome adapter shows it (see mono_look), in green (normal), light
// green (bright) and black; underlined where the adapter underlines;
// reverse video on terminals without colours.
void Terminal::cell_attrs(uint8_t mode, uint8_t attr, attr_t *a,
                          short *colour_pair) {
  attr_t extra = A_NORMAL;
  if (mode == 7) {
    const frontend::MonoLook m = frontend::mono_look(attr);
    attr = m.reverse ? 0x20 : !m.shown ? 0x00 : m.bright ? 0x0A : 0x02;
    if (m.underline)
      extra |= A_UNDERLINE;
  }
  *colour_pair = 0;
  if (!has_colors()) {
    *a = mono_attr(attr) | extra;
    return;
  }
  const bool low_colours = COLORS < 16 && (attr & 0x08);
  *a = (low_colours ? A_BOLD : A_NORMAL) | extra;
  *colour_pair = short(pair(attr));
}

void Terminal::render(bool force) {
  if (LINES < 25 || COLS < 80) {
    if (!too_small_ || force)
      render_too_small();
    too_small_ = true;
    shown_valid_ = false;
    return;
  }
  if (too_small_) {
    too_small_ = false;
    dropped_ = 0;
    force = true;
    erase();
  }
  sim::Snapshot s = sim::snapshot(m_);
  if (shown_valid_ && s.mode != shown_.mode)
    force = true; // the same cells look otherwise in another mode
  bool changed = false;
  for (int r = 0; r < sim::Snapshot::kRows; ++r)
    for (int c = 0; c < sim::Snapshot::kCols; ++c) {
      const sim::Cell &cell = s.cells[r][c];
      if (!force && shown_valid_ && cell == shown_.cells[r][c])
        continue;
      // A character the monochrome adapter does not show is a blank.
      const bool hidden = s.mode == 7 && !frontend::mono_look(cell.attr).shown;
      const Glyph g = hidden ? Glyph{L' ', A_NORMAL} : glyph_of(cell.ch, utf8_);
      wchar_t wc[2] = {g.ch, 0};
      cchar_t cc;
      attr_t a;
      short colour_pair;
      cell_attrs(s.mode, cell.attr, &a, &colour_pair);
      setcchar(&cc, wc, a | g.attr, colour_pair, nullptr);
      mvadd_wch(r, c, &cc);
      changed = true;
    }
  if (force || !shown_valid_ || s.cursor_hidden != shown_.cursor_hidden ||
      s.cursor_row != shown_.cursor_row || s.cursor_col != shown_.cursor_col)
    changed = true;
  if (changed) {
    if (s.cursor_hidden || s.cursor_row >= 25 || s.cursor_col >= 80) {
      curs_set(0);
    } else {
      curs_set(1);
      move(s.cursor_row, s.cursor_col);
    }
    refresh();
  }
  shown_ = s;
  shown_valid_ = true;
  last_render_ = now_ms();
}

// Full-screen mode wipes what the program left on the screen (its
// terminate message, the last page); DOS would leave it there. The screen
// goes out as text, trailing blanks cut, below what the shell showed.
// On a terminal (and without NO_COLOR) the cells keep their colours, in
// the terminal's own colour numbers: the palette set for full-screen mode
// is gone once it has been left.
void Terminal::print_final_screen() const {
  sim::Snapshot s = sim::snapshot(m_);
  const char *no_color = std::getenv("NO_COLOR");
  const bool colour =
      isatty(STDOUT_FILENO) && !(no_color && *no_color) && has_colors();
  const bool mono =
      isatty(STDOUT_FILENO) && !(no_color && *no_color) && !has_colors();
  const char *setaf = tigetstr("setaf"), *setab = tigetstr("setab");
  const char *sgr0 = tigetstr("sgr0");
  auto usable = [](const char *cap) {
    return cap && cap != reinterpret_cast<char *>(-1);
  };
  const bool sgr = usable(sgr0) && (mono || (usable(setaf) && usable(setab)));
  auto out = [](const char *seq) { std::fputs(seq, stdout); };
  for (int r = 1; r <= sim::Snapshot::kRows; ++r) {
    int end = sim::Snapshot::kCols;
    // Trailing blanks are cut where they show only the default background.
    while (end > 0 && s.at(end, r).ch == ' ' &&
           (!(colour || mono) || !sgr || (s.at(end, r).attr & 0x70) == 0))
      --end;
    int last = -1;
    for (int c = 1; c <= end; ++c) {
      sim::Cell cell = s.at(c, r);
      // Mode 7 as the monochrome adapter shows it, in the green of the
      // terminal's own screen: the attribute becomes the colours it shows.
      bool underline = false;
      if (s.mode == 7) {
        const frontend::MonoLook ml = frontend::mono_look(cell.attr);
        underline = ml.underline;
        if (!ml.shown)
          cell.ch = ' ';
        cell.attr = ml.reverse  ? 0x20
                    : !ml.shown ? 0x00
                    : ml.bright ? 0x0A
                                : 0x02;
        cell.attr |= underline ? 0x80 : 0; // apart from the plain ones
      }
      if (sgr && (colour || mono) && cell.attr != last) {
        out(sgr0);
        if (underline && usable(tigetstr("smul")))
          out(tigetstr("smul"));
        if (colour) {
          out(tiparm(setaf, final_colour(cell.attr & 15)));
          out(tiparm(setab, final_colour((cell.attr >> 4) & 7)));
          if (COLORS < 16 && (cell.attr & 0x08) && usable(tigetstr("bold")))
            out(tigetstr("bold"));
        } else {
          attr_t a = mono_attr(cell.attr & 0x7F);
          if ((a & A_REVERSE) && usable(tigetstr("rev")))
            out(tigetstr("rev"));
          if ((a & A_BOLD) && usable(tigetstr("bold")))
            out(tigetstr("bold"));
        }
        last = cell.attr;
      }
      if (utf8_) {
        out(sim::cp437_utf8(cell.ch));
      } else {
        const Glyph g = glyph_of(cell.ch, false);
        std::putchar(g.attr & A_ALTCHARSET ? ascii_line(g.ch) : char(g.ch));
      }
    }
    if (last >= 0)
      out(sgr0);
    std::putchar('\n');
  }
  std::fflush(stdout);
}

void Terminal::release_due() { pump(); }

// Key down now, after the break of the key down before.
void Terminal::make(const sim::KeyDef *k, bool tap) {
  uint64_t t = m_.now_us();
  unsigned sends = 0;
  if (down_) {
    kbd_->break_at(m_, *down_, t);
    sends += down_->extended ? 2 : 1;
    t += kbd_->prefix_us + 1; // after the whole break
  }
  kbd_->make_at(m_, *k, t);
  sends += k->extended ? 2 : 1;
  made_after_ = kbd_->deliveries() + sends;
  made_in_ = false;
  down_ = k;
  down_tap_ = tap;
  release_ms_ = now_ms() + (tap ? kTapMaxMs : kHoldMs);
}

void Terminal::pump() {
  if (down_) {
    if (!made_in_ && kbd_->deliveries() >= made_after_) {
      made_in_ = true;
      idle_mark_ = idle_polls_;
    }
    const bool taken = down_tap_ && made_in_ && idle_polls_ != idle_mark_ &&
                       kbd_->buffered(m_) == 0;
    if (!taken && now_ms() < release_ms_)
      return;
    if (!queued_) {
      kbd_->break_at(m_, *down_, m_.now_us());
      down_ = nullptr;
      return;
    }
  }
  if (queued_) {
    const sim::KeyDef *k = queue_[0];
    std::memmove(queue_, queue_ + 1, --queued_ * sizeof queue_[0]);
    make(k, true);
  }
}

void Terminal::press(const sim::KeyDef *k) {
  const uint64_t now = now_ms();
  const uint64_t gap = k == last_key_ ? now - last_ms_ : UINT64_MAX;
  if (gap > kRepeatGapMs)
    repeating_ = false;
  else if (!repeating_ && last_gap_ms_ >= kRepeatDelayMinMs &&
           last_gap_ms_ <= kRepeatDelayMaxMs)
    repeating_ = true; // the second press after the terminal's pause
  last_key_ = k;
  last_ms_ = now;
  last_gap_ms_ = gap;
  if (repeating_) {
    if (queued_)
      return; // the program is still behind: a repeat adds nothing
    if (down_ == k) {
      // A typematic make; the key stays down until the repeats stop.
      kbd_->make_at(m_, *k, m_.now_us());
      down_tap_ = false;
      release_ms_ = now + kHoldMs;
    } else {
      make(k, false);
    }
    return;
  }
  if (queued_ < sizeof queue_ / sizeof queue_[0])
    queue_[queued_++] = k;
  pump();
}

void Terminal::key(int ch) {
  if (LINES < 25 || COLS < 80) {
    ++dropped_;
    render_too_small();
    return;
  }
  const char *name = nullptr;
  char letter[2] = {0, 0};
  if (ch >= kExtraKeyBase && ch < kExtraKeyBase + int(kExtraKeyCount))
    name = kExtraKeys[ch - kExtraKeyBase].name;
  switch (name ? 0 : ch) {
  case KEY_A1: // the keypad's corners and centre
    name = "KP7";
    break;
  case KEY_A3:
    name = "KP9";
    break;
  case KEY_B2:
    name = "KP5";
    break;
  case KEY_C1:
    name = "KP1";
    break;
  case KEY_C3:
    name = "KP3";
    break;
  case KEY_UP:
    name = "Up";
    break;
  case KEY_DOWN:
    name = "Down";
    break;
  case KEY_LEFT:
    name = "Left";
    break;
  case KEY_RIGHT:
    name = "Right";
    break;
  case KEY_NPAGE:
    name = "PgDn";
    break;
  case KEY_PPAGE:
    name = "PgUp";
    break;
  case KEY_HOME:
    name = "Home";
    break;
  case KEY_END:
    name = "End";
    break;
  case KEY_IC:
    name = "Ins";
    break;
  case KEY_DC:
    name = "Del";
    break;
  case KEY_ENTER:
  case '\n':
  case '\r':
    name = "Enter";
    break;
  case KEY_BACKSPACE:
  case 127:
  case 8:
    name = "Backspace";
    break;
  case '\t':
    name = "Tab";
    break;
  case 27:
    name = "Esc";
    break;
  case ' ':
    name = "Space";
    break;
  default:
    if (ch >= KEY_F(1) && ch <= KEY_F(12)) {
      static const char *const f[12] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                        "F7", "F8", "F9", "F10", "F11", "F12"};
      name = f[ch - KEY_F(1)];
    } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
               (ch >= '0' && ch <= '9')) {
      letter[0] = char(ch);
      name = letter;
    }
  }
  if (!name)
    return;
  const sim::KeyDef *k = sim::key_by_name(name);
  if (!k)
    return;
  press(k);
}

void Terminal::wait_input(int timeout_ms) {
  if (g_signal)
    throw host_quit(128 + int(g_signal));
  timeout(timeout_ms < 0 ? 0 : timeout_ms);
  int ch = getch();
  while (ch != ERR) {
    if (ch == 3) // Ctrl-C: the host-side way out
      throw host_quit(130);
    if (ch == KEY_RESIZE)
      render(true);
    else
      key(ch);
    timeout(0);
    ch = getch();
  }
  release_due();
  m_.advance_us(0); // catch the machine's clock up with real time
}

// The terminal must be known to terminfo and able to place the cursor;
// otherwise one line says why (ncurses would print its own and exit 1,
// the code of T at the warning).
bool usable_terminal() {
  const char *term = std::getenv("TERM");
  if (!term || !*term) {
    std::fprintf(stderr,
                 "korvane-sim: TERM is not set; the terminal mode "
                 "needs the terminal's type (such as xterm-256color)\n");
    return false;
  }
  int err = 0;
  if (setupterm(term, STDOUT_FILENO, &err) != OK) {
    if (err == 1)
      std::fprintf(stderr,
                   "korvane-sim: the terminal '%s' is a hardcopy terminal; "
                   "the terminal mode needs one that can place the cursor\n",
                   term);
    else
      std::fprintf(stderr,
                   "korvane-sim: the terminal type '%s' (TERM) is unknown "
                   "here: no terminfo description of it\n",
                   term);
    return false;
  }
  const char *cup = tigetstr("cup");
  const bool addressable = cup && cup != reinterpret_cast<char *>(-1);
  del_curterm(cur_term);
  if (!addressable) {
    std::fprintf(stderr,
                 "korvane-sim: the terminal '%s' cannot place the cursor; the "
                 "terminal mode needs one that can (or use --headless, "
                 "--report)\n",
                 term);
    return false;
  }
  return true;
}

// Runs argv (a tool found on PATH) with its standard output to out_fd;
// true when it exits with 0.
bool run_tool(const char *const argv[], int out_fd) {
  const pid_t pid = fork();
  if (pid < 0)
    return false;
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(out_fd >= 0 ? out_fd : null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[0], const_cast<char *const *>(argv));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR)
      return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A set-colour string in terminfo's source form: colour numbers 0-15
// become the text colours' exact values (sgr 38 or 48, "38;2;R;G;B").
std::string direct_colour_cap(const char *name, int sgr) {
  std::string s = std::string("\t") + name + "=\\E[%?";
  for (int i = 0; i < 16; ++i) {
    if (i)
      s += "%e";
    s += "%p1%{" + std::to_string(i) + "}%=%t" + std::to_string(sgr) + ";2";
    for (int c = 0; c < 3; ++c)
      s += ";" + std::to_string((kPalette[i][c] * 255 + 500) / 1000);
  }
  return s + "%e" + std::to_string(sgr) + ";5;%p1%d%;m,\n";
}

// OSC 104 with the palette entries setup_colours sets: only those put
// back.
std::string palette_reset() {
  std::string s = "\033]104";
  for (int i = 16; i < 32; ++i)
    s += ";" + std::to_string(i);
  return s + "\007";
}

// The terminal's description laid over where its own colour strings would
// change more than the program's colours. Where the terminal takes exact
// colours (COLORTERM=truecolor or 24bit, or the description's RGB or Tc
// flag), set-colour strings that give the text colours as SGR 38;2 and
// 48;2, so that the palette is never touched. Otherwise, on a terminal
// whose palette reset is xterm's OSC 104 for every entry (which also
// undoes what the user's own set-up put there), one that resets only
// entries 16-31. The entry is compiled with tic from infocmp's source of
// the description into a temporary folder; name is empty where nothing is
// laid over or a tool fails (the description is then used as it is).
struct OwnDescription {
  std::string dir, name;
  bool direct = false, partial_reset = false;
};

OwnDescription own_description(const char *term) {
  OwnDescription d;
  const char *tmp = std::getenv("TMPDIR");
  std::string tmpl =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/korvane-terminfo-XXXXXX";
  if (!mkdtemp(&tmpl[0]))
    return d;
  const std::string dir = tmpl, src = dir + "/own.src";
  auto give_up = [&]() {
    const char *rm[] = {"rm", "-rf", "--", dir.c_str(), nullptr};
    run_tool(rm, -1);
    return OwnDescription{};
  };
  std::string text;
  {
    const int fd = open(src.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    const char *infocmp[] = {"infocmp", "-x", "-1", term, nullptr};
    if (fd < 0 || !run_tool(infocmp, fd)) {
      if (fd >= 0)
        close(fd);
      return give_up();
    }
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
      text.append(buf, size_t(n));
    close(fd);
  }
  // One capability a line (-1): a tab, the name, "=value", "#number" or
  // nothing, and a comma.
  std::vector<std::string> caps;
  std::string names;
  long colours = 0;
  bool rgb = false, setaf = false, setab = false, ccc = false, initc = false;
  bool osc104 = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(
        pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    if (line.empty() || line[0] == '#')
      continue;
    if (line[0] != '\t') {
      names = line;
      continue;
    }
    const std::string cap = line.substr(1, line.find_first_of("=#,") - 1);
    if (cap == "colors")
      colours = std::strtol(line.c_str() + 8, nullptr, 0);
    rgb = rgb || cap == "RGB" || cap == "Tc";
    setaf = setaf || cap == "setaf";
    setab = setab || cap == "setab";
    ccc = ccc || cap == "ccc";
    initc = initc || cap == "initc";
    osc104 = osc104 || line.rfind("\toc=\\E]104", 0) == 0;
    caps.push_back(line);
  }
  const char *ct = std::getenv("COLORTERM");
  const bool says_direct = rgb || (ct && (std::strcmp(ct, "truecolor") == 0 ||
                                          std::strcmp(ct, "24bit") == 0));
  d.direct = says_direct && setaf && setab && colours >= 16;
  d.partial_reset = !d.direct && ccc && initc && colours >= 32 && osc104;
  if (names.empty() || (!d.direct && !d.partial_reset))
    return give_up();
  std::string own = "korvane|the terminal with the colours of korvane-sim,\n";
  for (const std::string &line : caps) {
    const std::string cap = line.substr(1, line.find_first_of("=#,") - 1);
    const bool replaced = d.direct ? cap == "setaf" || cap == "setab" ||
                                         cap == "ccc" || cap == "initc" ||
                                         cap == "oc" || cap == "RGB" ||
                                         cap == "Tc" || cap == "colors"
                                   : cap == "oc";
    if (!replaced)
      own += line + "\n";
  }
  if (d.direct) {
    own += "\tcolors#256,\n";
    own += direct_colour_cap("setaf", 38) + direct_colour_cap("setab", 48);
  } else {
    own += "\toc=\\E]104";
    for (int i = 16; i < 32; ++i)
      own += ";" + std::to_string(i);
    own += "^G,\n";
  }
  const std::string own_src = dir + "/korvane.src";
  {
    const int fd = open(own_src.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool written =
        fd >= 0 && write(fd, own.data(), own.size()) == ssize_t(own.size());
    if (fd >= 0)
      close(fd);
    const char *tic[] = {"tic",           "-x",   "-o", dir.c_str(),
                         own_src.c_str(), nullptr};
    if (!written || !run_tool(tic, -1))
      return give_up();
  }
  d.dir = dir;
  d.name = "korvane";
  return d;
}

// Full-screen mode on the terminal (with its own description where
// own_description makes one); false where ncurses cannot start.
bool start_screen(const char *term, bool *direct) {
  OwnDescription d = own_description(term);
  *direct = d.direct;
  if (d.name.empty()) {
    initscr();
    return true;
  }
  const char *old = std::getenv("TERMINFO");
  const std::string saved = old ? old : "";
  setenv("TERMINFO", d.dir.c_str(), 1);
  SCREEN *s = newterm(d.name.c_str(), stdout, stdin);
  if (old)
    setenv("TERMINFO", saved.c_str(), 1);
  else
    unsetenv("TERMINFO");
  const char *rm[] = {"rm", "-rf", "--", d.dir.c_str(), nullptr};
  run_tool(rm, -1);
  if (!s) {
    *direct = false;
    initscr();
    return true;
  }
  set_term(s);
  if (d.partial_reset)
    std::snprintf(g_palette_reset, sizeof g_palette_reset, "%s",
                  palette_reset().c_str());
  return true;
}

// A terminal smaller than 80x25 at the start is asked to grow: xterm's
// window operation (CSI 8 ; rows ; columns t), where TERM names an xterm
// or a terminal that passes for one; then up to a second for the new size
// to arrive. Returns whether it was asked.
bool ask_for_size(const char *term) {
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 ||
      ws.ws_col == 0 || (ws.ws_row >= 25 && ws.ws_col >= 80))
    return false;
  if (std::strncmp(term, "xterm", 5) != 0)
    return false;
  char ask[32];
  const int n = std::snprintf(ask, sizeof ask, "\033[8;%d;%dt",
                              ws.ws_row < 25 ? 25 : int(ws.ws_row),
                              ws.ws_col < 80 ? 80 : int(ws.ws_col));
  (void)!write(STDOUT_FILENO, ask, size_t(n));
  for (int waited = 0; waited < 1000; waited += 20) {
    usleep(20 * 1000);
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row >= 25 &&
        ws.ws_col >= 80)
      break;
  }
  return true;
}

int Terminal::run() {
  std::setlocale(LC_ALL, "");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "korvane-sim: the terminal mode needs a terminal "
                         "(use --headless for scripted runs)\n");
    return 2;
  }
  if (!usable_terminal())
    return 2;
  const char *codeset = nl_langinfo(CODESET);
  utf8_ = codeset && std::strcmp(codeset, "UTF-8") == 0;
  kbd_ = m_.find<sim::Keyboard>();
  g_have_saved_tty = tcgetattr(STDIN_FILENO, &g_saved_tty) == 0;
  std::signal(SIGALRM, on_watchdog);
  std::signal(SIGTERM, on_term_signal);
  std::signal(SIGHUP, on_term_signal);
  std::signal(SIGINT, on_term_signal);
  std::signal(SIGSEGV, on_fatal_signal);
  std::signal(SIGABRT, on_fatal_signal);
  std::signal(SIGBUS, on_fatal_signal);
  std::signal(SIGFPE, on_fatal_signal);

  set_escdelay(25);
  const bool asked = ask_for_size(std::getenv("TERM"));
  start_screen(std::getenv("TERM"), &direct_);
  g_curses_active = true;
  if (LINES < 25 || COLS < 80) {
    int w = COLS, h = LINES;
    endwin();
    g_curses_active = false;
    std::fprintf(stderr,
                 "korvane-sim: the terminal is %dx%d; it needs at least "
                 "80x25%s\n",
                 w, h, asked ? " (it did not grow)" : "");
    return 2;
  }
  keep_leave_sequence();
  raw();
  noecho();
  nonl();
  // Ctrl-C stays a signal (SIGINT), so that it ends even a program that
  // never polls the keyboard; the other signal keys stay plain keys.
  struct termios tty;
  if (tcgetattr(STDIN_FILENO, &tty) == 0) {
    tty.c_lflag |= ISIG;
    tty.c_cc[VQUIT] = _POSIX_VDISABLE;
    tty.c_cc[VSUSP] = _POSIX_VDISABLE;
    tcsetattr(STDIN_FILENO, TCSANOW, &tty);
    def_prog_mode();
  }
  keypad(stdscr, TRUE);
  // These sequences mean what kExtraKeys says, whatever the terminal's
  // description makes of them (vt100's calls keypad 8 "F10").
  for (size_t i = 0; i < kExtraKeyCount; ++i) {
    define_key(kExtraKeys[i].seq, 0);
    define_key(kExtraKeys[i].seq, kExtraKeyBase + int(i));
  }
  if (has_colors())
    setup_colours();

  sim::RunHooks hooks;
  hooks.idle_poll = [this](sim::Machine &) {
    ++idle_polls_;
    if (now_ms() - last_render_ >= 15)
      render();
    wait_input(20);
  };
  hooks.real_wait = [this](sim::Machine &m, uint64_t until_us) {
    while (m.real_now_us() < until_us) {
      render();
      uint64_t left_ms = (until_us - m.real_now_us()) / 1000;
      if (g_signal)
        throw host_quit(128 + int(g_signal));
      timeout(int(left_ms > 20 ? 20 : left_ms));
      int ch = getch();
      if (ch == 3)
        throw host_quit(130);
      if (ch == KEY_RESIZE)
        render(true);
      else if (ch != ERR)
        key(ch);
      release_due();
    }
  };

  sim::ProgramEnd end;
  try {
    end = sim::run_program(m_, hooks);
  } catch (...) {
    endwin();
    g_curses_active = false;
    throw;
  }
  if (end.how == sim::ProgramEnd::Stopped)
    alarm(0); // taken up in time: no watchdog
  const int code = end.code;
  const char *how = end.how == sim::ProgramEnd::Returned ? "returned"
                    : end.how == sim::ProgramEnd::Exited ? "ended"
                                                         : "stopped";
  endwin();
  g_curses_active = false;
  g_palette_reset[0] = 0; // endwin sent it (the description's oc)
  print_final_screen();
  std::fprintf(stderr, "korvane-sim: System Korvane %s with exit code %d\n",
               how, code);
  return code;
}

} // namespace

int run_terminal(sim::Machine &m) { return Terminal(m).run(); }

} // namespace frontend
