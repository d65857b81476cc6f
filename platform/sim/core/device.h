// A device model of the simulated PC: a part of the machine (BIOS video,
// keyboard controller, DOS, mouse driver, ...) that a profile section
// configures and that installs its memory contents, ports and services.
//
// build_machine() makes one of each device in kDevices, configures it
// from its profile section and installs them all in the list's order.
#ifndef KORVANE_SIM_DEVICE_H
#define KORVANE_SIM_DEVICE_H

#include <memory>
#include <string>

#include "platform/sim/core/profile.h"
#include "platform/sim/core/simulated_pc.h"

namespace sim {

class Device {
public:
  virtual ~Device() = default;
  // Name of the profile table that configures this device, or nullptr.
  virtual const char *section() const { return nullptr; }
  // Reads the device's profile table; keys it does not read are errors.
  virtual void configure(Table &t) { (void)t; }
  // Puts the device into the machine: memory, vectors, ports, services.
  virtual void install(Machine &m) = 0;
};

using DeviceFactory = std::unique_ptr<Device> (*)();

// Defines the factory of a device class, make_device_Class(); the class
// joins the machine through its row in kDevices (devices.cpp), which also
// fixes its place in the installation order.
#define SIM_DEVICE(Class)                                                      \
  std::unique_ptr<Device> make_device_##Class() {                              \
    return std::make_unique<Class>();                                          \
  }

// Every device, in installation order. BIOS data and vectors come before
// the services that rely on them; of the services at one vector, the one
// installed later is asked first.
extern const DeviceFactory kDevices[];
extern const size_t kDeviceCount;

// Fail naming where unless n bytes from at fit there: inside their
// segment (no wrap at offset FFFFh) and inside the first megabyte.
void check_fits(const KeyPlace &where, SegOff at, size_t n);
// As check_fits, for data a device puts into the machine at install:
// also clear of the BIOS date and model bytes (F000:FFF5 to F000:FFFF),
// of the program's 64 KB segment ([dos] psp) and of the data other
// devices placed before; records the range in m.placed.
void check_device_data(const KeyPlace &where, SegOff at, size_t n, Machine &m);

// Builds a machine from a profile: every device of kDevices, configured
// from its section (unknown sections and keys are errors), installed in
// order, then the profile's [[memory]] bytes and [[answer]] rows applied.
// Throws ProfileError.
std::unique_ptr<Machine> build_machine(const Profile &p, TimeMode mode);

} // namespace sim

#endif
