// The devices of the simulated PC in the order build_machine() installs
// them: the first row first. A service installed later is asked first at
// its vector, so of two rows that answer the same call the lower one
// answers. Each factory is defined by SIM_DEVICE in the device's own file.
#include "platform/sim/core/device.h"

namespace sim {

std::unique_ptr<Device> make_device_Bios();
std::unique_ptr<Device> make_device_FixedDiskTable();
std::unique_ptr<Device> make_device_Clock();
std::unique_ptr<Device> make_device_Timer();
std::unique_ptr<Device> make_device_Video();
std::unique_ptr<Device> make_device_DosScreen();
std::unique_ptr<Device> make_device_VideoRom();
std::unique_ptr<Device> make_device_Keyboard();
std::unique_ptr<Device> make_device_Dos();
std::unique_ptr<Device> make_device_Cmos();
std::unique_ptr<Device> make_device_Uarts();
std::unique_ptr<Device> make_device_SerialBios();
std::unique_ptr<Device> make_device_PrinterBios();
std::unique_ptr<Device> make_device_GamePort();
std::unique_ptr<Device> make_device_EgaRegisterInterface();
std::unique_ptr<Device> make_device_MouseDriver();
std::unique_ptr<Device> make_device_SysConfig();
std::unique_ptr<Device> make_device_IpxDriver();
std::unique_ptr<Device> make_device_DosInfo();
std::unique_ptr<Device> make_device_VectorOwners();
std::unique_ptr<Device> make_device_WindowsInfo();
std::unique_ptr<Device> make_device_CountryInfo();
std::unique_ptr<Device> make_device_ResidentSoft();
std::unique_ptr<Device> make_device_PowerMan();
std::unique_ptr<Device> make_device_DiskDrives();
std::unique_ptr<Device> make_device_CdromExtension();
std::unique_ptr<Device> make_device_XmsDriver();
std::unique_ptr<Device> make_device_A20Handler();
std::unique_ptr<Device> make_device_HmaQuery();
std::unique_ptr<Device> make_device_ExpandedMemory();
std::unique_ptr<Device> make_device_Vcpi();
std::unique_ptr<Device> make_device_DpmiHost();
std::unique_ptr<Device> make_device_DpmsServer();
std::unique_ptr<Device> make_device_ProgramLoad();
std::unique_ptr<Device> make_device_TimeSlice();

const DeviceFactory kDevices[] = {
    // bios/bios.cpp: interrupt table, BIOS data area, ROM date, model byte
    make_device_Bios,
    // bios/disk_table.cpp: fixed disk parameter table in the ROM
    make_device_FixedDiskTable,
    // dos/dos.cpp: time of day
    make_device_Clock,
    // chips/timer.cpp: interval timer and the BIOS tick count
    make_device_Timer,
    // bios/video.cpp: INT 10h and the video BIOS data
    make_device_Video,
    // bios/video.cpp: the screen as DOS leaves it
    make_device_DosScreen,
    // bios/video_rom.cpp: video ROM at C000h, VESA power management
    make_device_VideoRom,
    // chips/keyboard.cpp: keyboard controller, INT 16h
    make_device_Keyboard,
    // dos/dos.cpp: INT 21h
    make_device_Dos,
    // chips/cmos.cpp: CMOS RAM and clock, ports 70h/71h
    make_device_Cmos,
    // chips/uart.cpp: serial port chips
    make_device_Uarts,
    // bios/serial_bios.cpp: INT 14h
    make_device_SerialBios,
    // bios/printer.cpp: INT 17h
    make_device_PrinterBios,
    // chips/gameport.cpp: port 201h
    make_device_GamePort,
    // drivers/egari.cpp: INT 10h AH=FAh
    make_device_EgaRegisterInterface,
    // drivers/mouse.cpp: INT 33h
    make_device_MouseDriver,
    // bios/sysconf.cpp: INT 15h AH=C0h
    make_device_SysConfig,
    // drivers/ipx.cpp: INT 2Fh AX=7A00h
    make_device_IpxDriver,
    // dos/dos_info.cpp: DOS version calls
    make_device_DosInfo,
    // dos/ivt.cpp: who the vectors point at
    make_device_VectorOwners,
    // dos/dos_info.cpp: INT 2Fh AX=160Ah
    make_device_WindowsInfo,
    // dos/country_info.cpp: INT 21h AH=38h
    make_device_CountryInfo,
    // drivers/resident_soft.cpp: resident programs
    make_device_ResidentSoft,
    // drivers/resident_soft.cpp: power management
    make_device_PowerMan,
    // dos/disk.cpp: DOS disk services
    make_device_DiskDrives,
    // drivers/cdrom.cpp: CD-ROM extension, INT 2Fh AH=15h
    make_device_CdromExtension,
    // drivers/xms.cpp: INT 2Fh AX=43xxh, the XMS entry
    make_device_XmsDriver,
    // drivers/a20.cpp: INT 2Fh AX=4308h
    make_device_A20Handler,
    // dos/hma.cpp: INT 2Fh AX=4A01h
    make_device_HmaQuery,
    // drivers/ems.cpp: INT 67h
    make_device_ExpandedMemory,
    // drivers/vcpi.cpp: INT 67h AH=DEh, asked before the EMS
    make_device_Vcpi,
    // drivers/dpmi.cpp: INT 2Fh AX=1686h/1687h
    make_device_DpmiHost,
    // drivers/dpms.cpp: INT 2Fh AX=43E0h
    make_device_DpmsServer,
    // dos/dos.cpp: the program in memory
    make_device_ProgramLoad,
    // drivers/timeslice.cpp: INT 2Fh AX=1680h, asked before all others
    make_device_TimeSlice,
};
const size_t kDeviceCount = sizeof kDevices / sizeof kDevices[0];

} // namespace sim
