// The simulated PC: a 1 MiB (+HMA) memory image, an I/O port map, the
// interrupt services of BIOS, DOS and drivers as C++ handlers, scripted
// answers for the long tail, far-call entry points and a clock.
//
// The product code reaches it through the machine access interface
// (console/access.h), implemented in backend.cpp on top of current().
#ifndef KORVANE_SIM_SIMULATED_PC_H
#define KORVANE_SIM_SIMULATED_PC_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

// Register block of one interrupt or far call.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0,
           es = 0;
  bool cf = false;

  uint8_t al() const { return ax & 0xFF; }
  uint8_t ah() const { return ax >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t cl() const { return cx & 0xFF; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
  uint8_t dh() const { return dx >> 8; }
  void set_al(uint8_t v) { ax = (ax & 0xFF00) | v; }
  void set_ah(uint8_t v) { ax = (ax & 0x00FF) | (v << 8); }
  void set_bl(uint8_t v) { bx = (bx & 0xFF00) | v; }
  void set_bh(uint8_t v) { bx = (bx & 0x00FF) | (v << 8); }
  void set_cl(uint8_t v) { cx = (cx & 0xFF00) | v; }
  void set_ch(uint8_t v) { cx = (cx & 0x00FF) | (v << 8); }
  void set_dl(uint8_t v) { dx = (dx & 0xFF00) | v; }
  void set_dh(uint8_t v) { dx = (dx & 0x00FF) | (v << 8); }
};

// Thrown by INT 21h AH=4Ch: unwinds the program to the harness.
struct ProgramExit {
  int code;
};
// Thrown when a headless run passes its virtual time limit.
struct RunLimit {
  std::string why;
};

class Machine;
struct KeyPlace;
class Device;

// An interrupt service returns true when it answered the call; false
// passes the call on to the next service of the vector.
using IntService = std::function<bool(Machine &, Regs &)>;
using FarService = std::function<void(Machine &, Regs &)>;
using PortIn = std::function<uint8_t(Machine &, uint16_t port)>;
using PortOut = std::function<void(Machine &, uint16_t port, uint8_t value)>;
using Event = std::function<void(Machine &)>;

enum class TimeMode { Virtual, Real };

// A scripted answer: an interrupt and the registers it must be called with
// (only those listed are compared) give output registers and the carry.
struct ScriptedAnswer {
  uint8_t vector = 0;
  // Match: register index (see RegIndex) -> value; byte halves as masks.
  struct Match {
    int reg;       // RegIndex
    uint16_t mask; // 0xFFFF for a word, 0x00FF / 0xFF00 for a half
    uint16_t value;
  };
  std::vector<Match> match;
  struct Set {
    int reg;
    uint16_t mask;
    uint16_t value;
  };
  std::vector<Set> set;
  int carry = -1;    // -1 leave as is, 0 clear, 1 set
  std::string where; // profile file:line, for messages
};

enum RegIndex { R_AX, R_BX, R_CX, R_DX, R_SI, R_DI, R_BP, R_DS, R_ES };
uint16_t &reg_ref(Regs &r, int index);

class Machine {
public:
  static constexpr uint32_t kMemSize = 0x110000; // 1 MiB plus the HMA

  Machine();
  ~Machine();
  Machine(const Machine &) = delete;
  Machine &operator=(const Machine &) = delete;

  // --- memory -------------------------------------------------------------
  // Linear address of seg:off; above 1 MiB wraps unless the A20 line is on.
  uint32_t linear(uint16_t seg, uint16_t off) const;
  uint8_t rd8(uint16_t seg, uint16_t off) const;
  uint16_t rd16(uint16_t seg, uint16_t off) const;
  void wr8(uint16_t seg, uint16_t off, uint8_t v);
  void wr16(uint16_t seg, uint16_t off, uint16_t v);
  void write_bytes(uint16_t seg, uint16_t off, const void *src, size_t n);
  void read_bytes(uint16_t seg, uint16_t off, void *dst, size_t n) const;
  uint8_t *raw() { return mem_.data(); }
  bool a20 = false;
  // Linear ranges [begin, end) that devices have put data into, with the
  // profile key that placed each (see check_device_data).
  struct Placed {
    uint32_t begin, end;
    std::string key, file; // the profile key that placed it, and its file
    int line;
  };
  std::vector<Placed> placed;

  // --- interrupt table and services --------------------------------------
  void set_vector(uint8_t n, uint16_t seg, uint16_t off);
  uint16_t vector_seg(uint8_t n) const { return rd16(0, n * 4 + 2); }
  uint16_t vector_off(uint8_t n) const { return rd16(0, n * 4); }
  // Adds a service to vector n; the last one added is asked first.
  void add_service(uint8_t n, IntService s);
  // Scripted answers are asked before every C++ service.
  void add_answer(ScriptedAnswer a);
  // Issues interrupt n. With nobody answering the registers come back
  // unchanged, as from a bare IRET. INT 21h AH=4Ch always ends the program
  // (ProgramExit), before any answer or service is asked.
  void interrupt(uint8_t n, Regs &r);
  void add_far_entry(uint16_t seg, uint16_t off, FarService s);
  // A far call to an address nobody registered returns at once; it is
  // counted, since a real machine would run whatever lies there.
  void far_call(uint16_t seg, uint16_t off, Regs &r);
  bool has_far_entry(uint16_t seg, uint16_t off) const;
  unsigned stray_far_calls() const { return stray_far_calls_; }

  // --- I/O ports ------------------------------------------------------
  // A port that another device already has is a profile error naming
  // both: the owner is port_owner (the section of the device being
  // installed) and, where a profile key placed the port, port_key; both
  // are set only while a profile builds the machine.
  void add_port(uint16_t port, PortIn in, PortOut out);
  std::string port_owner;
  const KeyPlace *port_key = nullptr;
  // Unmapped ports read FFh and ignore writes.
  uint8_t in(uint16_t port);
  void out(uint16_t port, uint8_t v);
  bool interrupts_enabled = true;
  // The byte of the latest port access, read or written: what the data
  // lines of the bus last carried.
  uint8_t bus() const { return bus_; }

  // --- hardware interrupts ------------------------------------------------
  // A device's interrupt line: fn is called before every port access the
  // program makes while interrupts are enabled, and runs the handler of a
  // resident driver when the device requests an interrupt. It runs with
  // interrupts masked, as a handler does, and reaches its device directly
  // (its accesses are not the program's: neither delivered nor recorded).
  void add_irq(Event fn) { irqs_.push_back(std::move(fn)); }

  // --- what the program did, for the machine-state checks ------------------
  // Off until start_recording(); then every memory byte the program pokes
  // (pokeb) is marked, and every port access is logged in order, a read
  // that repeats the previous entry (same port, same value) only once.
  struct PortAccess {
    uint16_t port;
    uint8_t value;
    bool write;
  };
  void start_recording();
  bool recording() const { return !poked_.empty(); }
  // A write by the program itself (the backend's pokeb).
  void program_wr8(uint16_t seg, uint16_t off, uint8_t v);
  // Per linear address: 1 when the program wrote it.
  const std::vector<uint8_t> &poked() const { return poked_; }
  const std::vector<PortAccess> &port_log() const { return port_log_; }

  // The program's own interrupt and far calls (not the ones services make
  // among themselves), with the registers they went in with, while
  // record_calls is on. vector is 0 for a far call to seg:off.
  struct ProgramCall {
    uint8_t vector;
    uint16_t seg, off;
    Regs in;
  };
  bool record_calls = false;
  std::vector<ProgramCall> calls;
  void note_call(uint8_t vector, uint16_t seg, uint16_t off, const Regs &in) {
    if (record_calls)
      calls.push_back(ProgramCall{vector, seg, off, in});
  }

  // The program's own memory reads (peekb, peek, peekbuf, and getvect as a
  // read of the vector's table entry) and port accesses (inportb,
  // outportb), not the services' among themselves, in order while
  // record_probes is on. A read that repeats the previous entry (the same
  // bytes; for a port, the same value) is kept once, as polling loops
  // repeat them many times.
  struct ProgramRead {
    uint16_t seg, off, size;
  };
  bool record_probes = false;
  std::vector<ProgramRead> reads;
  std::vector<PortAccess> port_accesses;
  void note_read(uint16_t seg, uint16_t off, uint16_t size) {
    if (record_probes)
      add_read(seg, off, size);
  }
  void note_port(uint16_t port, uint8_t value, bool write) {
    if (record_probes)
      add_port_access(port, value, write);
  }

  // --- time -----------------------------------------------------------
  TimeMode time_mode = TimeMode::Virtual;
  uint64_t now_us() const { return now_us_; }
  // Moves virtual time on, running every event that falls due. In real
  // mode it sleeps until that time instead (events still run).
  void advance_us(uint64_t us);
  void delay_ms(uint16_t ms);
  // Schedules fn at absolute time t_us (events at one time run in the
  // order they were scheduled).
  void at(uint64_t t_us, Event fn);
  bool has_pending_events() const { return !events_.empty(); }
  void clear_events() { events_.clear(); }
  uint64_t next_event_us() const;
  // Headless limit on virtual time; 0 for none.
  uint64_t time_limit_us = 0;
  // Wall clock at virtual time 0, seconds since 1970 in local time
  // (broken down by the DOS clock services).
  int64_t clock_base = 0;

  // --- the program ----------------------------------------------------
  // Segment of the program's PSP; code and data sit in the same segment.
  uint16_t psp_seg = 0x1000;
  // Where [dos] psp stands, and the file of the profile itself (not of
  // the ones it inherits), so that a clash is blamed on the user's key.
  const KeyPlace *psp_key = nullptr;
  std::string profile_file;
  [[noreturn]] void terminate(int code);
  // Host buffers lent to services for the next interrupt (see bufoff).
  struct Loan {
    void *host;
    uint16_t off, size;
  };
  // Each loan is followed by kLoanGuard guard bytes; a service that writes
  // into them wrote past the buffer it was given, which in the DOS build
  // damages what lies behind it. Each such loan is counted.
  static constexpr uint16_t kLoanGuard = 16;
  uint16_t lend(void *host, uint16_t size);
  void copy_loans_in();
  void copy_loans_out();
  unsigned loan_overruns() const { return loan_overruns_; }

  // --- hooks for the harness ----------------------------------------------
  // Called when the program polls the keyboard port and nothing changed
  // (headless: checks the end of the script; terminal: waits for input).
  std::function<void(Machine &)> on_idle_poll;
  // Real time only: waits until real time reaches until_us (the terminal
  // front-end draws the screen and takes keys meanwhile). Without it the
  // machine just sleeps.
  std::function<void(Machine &, uint64_t until_us)> on_real_wait;
  // Microseconds of real time since the machine was made.
  uint64_t real_now_us() const;

  // --- devices ----------------------------------------------------------
  void add_device(std::unique_ptr<Device> d);
  Device *device(const std::string &section) const;
  template <class D> D *find() const {
    for (auto &d : devices_)
      if (auto *p = dynamic_cast<D *>(d.get()))
        return p;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Device>> &devices() const {
    return devices_;
  }

private:
  std::vector<uint8_t> mem_;
  std::vector<std::vector<IntService>> services_;
  std::vector<ScriptedAnswer> answers_;
  std::map<uint32_t, FarService> far_;
  struct Port {
    PortIn in;
    PortOut out;
    std::string owner;
    const KeyPlace *key;
  };
  std::map<uint16_t, Port> ports_;
  uint8_t bus_ = 0xFF;
  std::vector<Event> irqs_;
  void deliver_irqs();
  std::vector<uint8_t> poked_;
  std::vector<PortAccess> port_log_;
  void log_port(uint16_t port, uint8_t value, bool write);
  void add_read(uint16_t seg, uint16_t off, uint16_t size);
  void add_port_access(uint16_t port, uint8_t value, bool write);
  uint64_t now_us_ = 0;
  uint64_t real_start_us_ = 0;
  std::multimap<uint64_t, Event> events_;
  std::vector<Loan> loans_;
  uint16_t next_loan_ = 0;
  unsigned loan_overruns_ = 0, stray_far_calls_ = 0;
  std::vector<std::unique_ptr<Device>> devices_;
};

// The machine the product code currently runs on.
Machine &current();
void set_current(Machine *m);

} // namespace sim

#endif
