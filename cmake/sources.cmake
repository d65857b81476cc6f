# The source lists of every build: the host build (the simulated PC, the
# front-end, the tests), the DOS build (platform/dos) and the WebAssembly
# build include this file. It only lists files: no targets, no compiler
# or package checks. Paths are absolute.

get_filename_component(KORVANE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The program (product code, compiled for the host and freestanding -m16).
# Its entry point is one of them: on DOS it is main, on the host the
# harness calls it as korvane_main.
file(GLOB KORVANE_PRODUCT_SOURCES CONFIGURE_DEPENDS
     ${KORVANE_ROOT}/console/*.cpp
     ${KORVANE_ROOT}/shell/*.cpp
     ${KORVANE_ROOT}/pages/*/*.cpp)
list(SORT KORVANE_PRODUCT_SOURCES)
set(KORVANE_PRODUCT_MAIN ${KORVANE_ROOT}/shell/main.cpp)

# The machine capture (product code as well), without its entry point:
# KORVANE_CAPTURE_MAIN is KCAPTURE.COM's alone.
set(KORVANE_CAPTURE_MAIN ${KORVANE_ROOT}/capture/main.cpp)
file(GLOB KORVANE_CAPTURE_SOURCES CONFIGURE_DEPENDS ${KORVANE_ROOT}/capture/*.cpp)
list(REMOVE_ITEM KORVANE_CAPTURE_SOURCES ${KORVANE_CAPTURE_MAIN})
list(SORT KORVANE_CAPTURE_SOURCES)

# What KCAPTURE.COM takes of the program: the register, byte and formatting
# helpers, the DOS write, and the probes it shares with the pages (the
# questions, the CMOS read, the expanded memory check, the ROM marks, the
# UART probe).
set(KORVANE_CAPTURE_CONSOLE_SOURCES
    ${KORVANE_ROOT}/console/bytes.cpp
    ${KORVANE_ROOT}/console/doswrite.cpp
    ${KORVANE_ROOT}/console/format.cpp
    ${KORVANE_ROOT}/console/globals.cpp
    ${KORVANE_ROOT}/pages/common/cmos_read.cpp
    ${KORVANE_ROOT}/pages/common/ems_check.cpp
    ${KORVANE_ROOT}/pages/common/questions.cpp
    ${KORVANE_ROOT}/pages/common/rom_marks.cpp
    ${KORVANE_ROOT}/pages/common/uart_probe.cpp)

# The real-mode backend and start-up code of every DOS program.
set(KORVANE_DOS_RUNTIME_SOURCES
    ${KORVANE_ROOT}/platform/dos/crt0.S
    ${KORVANE_ROOT}/platform/dos/regcall.S
    ${KORVANE_ROOT}/platform/dos/backend.cpp)

# The small DOS helpers (tools/dos/NAME.cpp -> NAME.COM) and what each of
# them takes of the program.
file(GLOB KORVANE_DOS_TOOL_SOURCES CONFIGURE_DEPENDS ${KORVANE_ROOT}/tools/dos/*.cpp)
list(SORT KORVANE_DOS_TOOL_SOURCES)
set(KORVANE_DOS_TOOL_CONSOLE_SOURCES
    ${KORVANE_ROOT}/console/doswrite.cpp
    ${KORVANE_ROOT}/console/globals.cpp)

# The simulated PC (its built-in profiles are generated from profiles/).
file(GLOB KORVANE_SIM_SOURCES CONFIGURE_DEPENDS ${KORVANE_ROOT}/platform/sim/*/*.cpp)
list(SORT KORVANE_SIM_SOURCES)
file(GLOB KORVANE_PROFILE_FILES CONFIGURE_DEPENDS ${KORVANE_ROOT}/profiles/*.toml)
list(SORT KORVANE_PROFILE_FILES)

# korvane-sim, the front-end on Linux (terminal, headless, pictures).
file(GLOB KORVANE_FRONTEND_SOURCES CONFIGURE_DEPENDS ${KORVANE_ROOT}/frontend/*.cpp)
list(SORT KORVANE_FRONTEND_SOURCES)
# The parts of it the browser build takes as well: the screen's pixels,
# the gallery, the report and profile names (no terminal, no libpng).
set(KORVANE_FRONTEND_SCREEN_SOURCES
    ${KORVANE_ROOT}/frontend/gallery.cpp
    ${KORVANE_ROOT}/frontend/picture.cpp
    ${KORVANE_ROOT}/frontend/profile_name.cpp
    ${KORVANE_ROOT}/frontend/report.cpp)
