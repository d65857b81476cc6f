"""The end-to-end run's scenarios, for every emulator.

Each scenario is a key script run by the simulated PC and by KORVANE.COM in
an emulator. Fields (only name, keys and code are needed):
  name:      unique over all emulators
  keys:      the key script (as korvane-sim --keys takes it)
  code:      the expected exit code
  timings:   [(step a, step b, least, most)]: ms from step a's key press to
             the first sight of step b's screen
  emulators: the backends it runs on (default: DOSBox 0.74 alone)
  machine:   the emulator's [dosbox] machine (default svga_s3)
  conf:      configuration text laid over the emulator's defaults
  commands:  DOS commands run after C: is mounted ("{folder}" is the
             scenario's folder)
  run:       the batch lines that start the program (else "KORVANE.COM");
             they must end on drive C: so that the exit code can be kept
  profile:   the simulated PC's profile (default: the emulator's own)
  capture:   the simulated PC's profile is the one KCAPTURE.COM writes in
             the emulator under the same machine, conf and commands
  same_as:   with capture: a built-in profile whose screens must equal the
             captured one's, step by step (clock and masks aside)
  mask:      further (row, first column, last column) regions, 1-based,
             masked on every screen of the scenario
             (or (caption, row, first, last): on the page whose panel
             caption starts so)
  files:     {name: size} files of zeros made in the scenario's folder,
             or {name: bytes} files of those bytes
  dist:      the 1.44 MB diskette image scripts/dist makes (KORV144.IMG)
             is put in the scenario's folder
  xfail:     why it fails until a known fault is mended: it runs, and is
             reported as expected to fail, but does not fail the run
  expect_text: [(row, text)] or [(row, column, text)]: with no simulated
             run to compare against, the end screen must show text in row,
             or from column on (1-based)
  probe:     False: no PROBE.COM before and after the program (it needs a
             386), so no check of the machine state it leaves
QEMU's scenarios (machine: -machine; conf: further QEMU options; commands
and run: lines of the boot floppy's batch files, on drive A:) also take:
  image:     the DOS floppy image booted (a name in ../shared/dos/ or a
             path; default FreeDOS's boot floppy, or KORVANE_DOS_IMAGE)
  capture_to: where KCAPTURE.COM writes the profile: "B:" (a blank second
             floppy, default: the disk the Disk page shows is not written)
             or "A:" (the boot floppy, the program's current drive)
  during:    "mouse" (the PS/2 mouse moved and clicked all along),
             "serial" (bytes arriving at COM1 all along) or "break"
             (Ctrl-Break pressed once while the program runs)
  after:     [(typed text, text the screen then shows)] at the DOS prompt
             after the program's end
  check:     "cmos-time": every CMOS page shows the clock's date and time
             as it was while the page was drawn
  boot:      the diskette `scripts/dist --boot` makes from the image is
             booted: its capture choice (CAPTURE) gives the profile, its
             other (KORVANE) the run; the exit code is asked at the prompt
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Down from Hardware through all twelve entries to the quit prompt, and Up
# back to Hardware. The Ports entry's page waits for Page Down between its
# two screens, and no other key acts there: PgDn continues it (where no
# page waits, PgDn is a key without effect in the main loop).
DOWNS = ",".join(["Down"] * 5 + ["PgDn"] + ["Down"] * 6)
UPS = ",".join(["Up"] * 6 + ["PgDn"] + ["Up"] * 5)
# Every menu entry and back (both Ports screens), and quit.
WALK = "wait:500,C,wait:1250," + DOWNS + ",N," + UPS + ",F10,Y"
# Hardware, Software, Memory, Video, Disk, and quit.
VIDEO_DISK = "wait:500,C,wait:1250,Down,Down,Down,Down,F10,Y"
MOUNT_CD = 'mount d "{folder}" -t cdrom -label KORVCD'

DOSBOX = ("dosbox",)
QEMU = ("qemu",)

SCENARIOS = [
    dict(name="quit",
         keys="wait:500,C,wait:1250," + DOWNS + ",N," + UPS + ",F1,F10,N,"
              "F10,Y", code=0,
         timings=[(2, 3, 1250, 1600)]),  # the About page stays 1250 ms
    dict(name="terminate", keys="wait:500,T", code=1),
    # Holding Down runs through the menu to the Ports page, whose Page Down
    # prompt stops it: the repeats do nothing there. After PgDn, held Down
    # runs on to the quit prompt, where Down does nothing. (The repeats run
    # through the menu in under 2 s: 5 s leave room for an emulator that
    # runs behind the wall clock on a busy machine.)
    dict(name="hold",
         keys="wait:500,C,wait:1250,hold:Down:5000,PgDn,hold:Down:3000,Y",
         code=0),
    # At the Ports page's Page Down prompt the menu keys, F1 and F10 do
    # nothing, held or pressed; PgDn shows the second screen, and from there
    # the menu works again.
    dict(name="ports-wait",
         keys="wait:500,C,wait:1250," + ",".join(["Down"] * 5)
              + ",Down,Up,F1,F10,hold:Down:1500,hold:Up:1500,PgDn,Down,F10,Y",
         code=0, capture=True, emulators=("dosbox", "dosbox-x")),
    # The Memory page without DOSBox's XMS driver, and without its EMS
    # manager (and so without VCPI).
    dict(name="memory-noxms", keys="wait:500,C,wait:1250,Down,Down,F10,Y",
         code=0, profile="dosbox-noxms", conf="[dos]\nxms=false\n"),
    dict(name="memory-noems", keys="wait:500,C,wait:1250,Down,Down,F10,Y",
         code=0, profile="dosbox-noems", conf="[dos]\nems=false\n"),
    # A resident program that answers the XMS installation check with
    # AL = 80h and nothing else: the page calls no entry point and shows no
    # driver. HALFXMS.COM hooks INT 2Fh, answers AX=4300h and passes every
    # other call on, then stays resident (INT 21h AH=31h, 12h paragraphs).
    dict(name="memory-xms-half", keys="wait:500,C,wait:1250,Down,Down,F10,Y",
         code=0, profile=os.path.join(HERE, "dosbox-xms-half.toml"),
         conf="[dos]\nxms=false\n",
         files={"HALFXMS.COM": bytes.fromhex(
             "eb1100000000"            # jmp install; the old vector
             "3d00437503b080cf"        # cmp ax,4300h; jne +3; mov al,80h; iret
             "2eff2e0201"              # jmp far cs:[0102h]
             "b82f35cd21891e02018c060401"  # get INT 2Fh into [0102h]
             "b82f25ba0601cd21"        # set INT 2Fh to 0106h
             "ba1200b80031cd21")},     # keep 12h paragraphs
         run="HALFXMS.COM\nKORVANE.COM"),
    # The same machine captured by KCAPTURE.COM: the capture calls no entry
    # either, and its profile replays the pages.
    dict(name="capture-xms-half", keys=WALK, code=0, capture=True,
         conf="[dos]\nxms=false\n",
         files={"HALFXMS.COM": bytes.fromhex(
             "eb1100000000" "3d00437503b080cf" "2eff2e0201"
             "b82f35cd21891e02018c060401" "b82f25ba0601cd21"
             "ba1200b80031cd21")},
         commands=["HALFXMS.COM"]),
    # A resident DPMS server that writes 200 bytes at ES:DI, far more than
    # the 19-byte record: the page shows the record and the program goes
    # on to the Video page and quits. LONGDPMS.COM hooks INT 2Fh, copies
    # its 200 bytes for AX=43E0h (AX = 0 back) and passes every other call
    # on.
    dict(name="memory-dpms-long",
         keys="wait:500,C,wait:1250,Down,Down,Down,F10,Y", code=0,
         profile=os.path.join(HERE, "dosbox-dpms-long.toml"),
         files={"LONGDPMS.COM": bytes.fromhex(
             "e9ec0000000000"          # jmp install; the old vector
             "3de0437516"              # cmp ax,43E0h; jne chain
             "1e5657510e1f"            # save ds, si, di, cx; ds = cs
             "be2701b9c800fcf3a4"      # copy 200 bytes from 0127h to es:di
             "595f5e1f31c0cf"          # restore; ax = 0; iret
             "2eff2e0301"              # chain: jmp far cs:[0103h]
             "44504d530001" + "58" * 194 +  # "DPMS", 1.00, 194 bytes of "X"
             "b82f35cd21891e03018c060501"  # get INT 2Fh into [0103h]
             "b82f25ba0701cd21"        # set INT 2Fh to 0107h
             "ba2000b80031cd21")},     # keep 20h paragraphs
         run="LONGDPMS.COM\nKORVANE.COM"),
    # COM2 switched off: the Ports page shows COM1 alone, then the printer
    # and game port screen, then the IRQ page.
    dict(name="serial2-disabled",
         keys="wait:500,C,wait:1250," + ",".join(["Down"] * 5)
              + ",PgDn,Down,F10,Y", code=0,
         profile="dosbox-serial2-disabled",
         conf="[serial]\nserial2=disabled\n"),
    # COM2 switched off but put back into the BIOS data area (02F8h, two
    # serial ports in the equipment word) with PROBE.COM: a port the BIOS
    # lists where no chip answers, shown with its address and "None".
    dict(name="com2-no-chip",
         keys="wait:500,C,wait:1250," + ",".join(["Down"] * 5)
              + ",PgDn,F10,Y", code=0,
         profile=os.path.join(HERE, "dosbox-com2-no-chip.toml"),
         conf="[serial]\nserial2=disabled\n",
         run="echo poke 0040:0002 F8> POKE.TXT\n"
             "echo poke 0040:0003 02>> POKE.TXT\n"
             "echo poke 0040:0011 D4>> POKE.TXT\n"
             "PROBE.COM < POKE.TXT > NUL\nKORVANE.COM"),
    # The Video and Disk pages with the scenario's folder mounted as a
    # CD-ROM drive D: too, the program started from C: and from a deep
    # directory of D: (made through C:, the same folder, before D: is
    # mounted).
    dict(name="cdrom-c", keys=VIDEO_DISK, code=0, profile="dosbox-cdrom",
         commands=[MOUNT_CD]),
    dict(name="cdrom-d", keys=VIDEO_DISK, code=0, profile="dosbox-cdrom-d",
         commands=["md C:\\KORVANE", "md C:\\KORVANE\\SUBDIR01",
                   "md C:\\KORVANE\\SUBDIR01\\SUBDIR02",
                   "md C:\\KORVANE\\SUBDIR01\\SUBDIR02\\SUBDIR03", MOUNT_CD],
         run="D:\ncd \\KORVANE\\SUBDIR01\\SUBDIR02\\SUBDIR03\n"
             "C:\\KORVANE.COM\nC:"),
    # Started from a diskette drive A: (a folder mounted as a floppy; the
    # program has its own critical-error handler there, which DOSBox never
    # calls: its drives are always ready).
    dict(name="floppy-a", keys=VIDEO_DISK, code=0, profile="dosbox-floppy-a",
         commands=['mount a "{folder}" -t floppy'],
         run="A:\nC:\\KORVANE.COM\nC:"),
    # The diskette image of scripts/dist mounted as A:, the program run from
    # it as a DOS user who does not build would: the same pages. The
    # diskette's cluster counts and space follow the files on it (the
    # program's size): those values are masked.
    dict(name="dist-diskette", keys=VIDEO_DISK, code=0,
         profile="dosbox-floppy-a", dist=True,
         mask=[(8, 47, 78), (9, 47, 78), (10, 47, 78), (11, 47, 78),
               (12, 47, 78)],
         commands=['imgmount a "{folder}/KORV144.IMG" -t floppy'],
         run="A:\nKORVANE.COM\nC:"),
    # A hard disk image as drive 2 changes DOSBox's CMOS (type 47 in the
    # low nibble of 12h, the geometry from 1Bh on); Up from Hardware
    # reaches the CMOS page through Quit, Network, About and Help only.
    dict(name="cmos-hdd", keys="wait:500,C,wait:1250,Up,N,Up,Up,Up,Up,F10,Y",
         code=0, profile="dosbox-hdd", files={"HDD.IMG": 20 * 16 * 63 * 512},
         commands=['imgmount 2 "{folder}/HDD.IMG" -size 512,63,16,20 -t hdd '
                   '-fs none']),
    # One press, held 1 ms, 100 ms or 300 ms (below the keyboard's 500 ms
    # typematic delay), moves one entry, up and down, the wraps between
    # Hardware and Quit included.
    dict(name="press",
         keys="wait:500,C,wait:1250,Up,N,Down,hold:Up:1,N,hold:Down:1,"
              "hold:Down:300,hold:Up:300,hold:Up:1,N,hold:Down:300,Down,"
              "hold:Up:1,F10,Y", code=0),

    # The machine captured by KCAPTURE.COM replays in the simulated PC:
    # every page (both Ports screens) as the profile it writes predicts.
    # The hand-written profiles of those machines show the same screens as
    # the captures.
    dict(name="capture-default", keys=WALK, code=0, capture=True,
         same_as="dosbox"),
    dict(name="capture-noxms", keys=WALK, code=0, capture=True,
         same_as="dosbox-noxms", conf="[dos]\nxms=false\n"),
    dict(name="capture-noems", keys=WALK, code=0, capture=True,
         same_as="dosbox-noems", conf="[dos]\nems=false\n"),
    dict(name="capture-serial2-disabled", keys=WALK, code=0, capture=True,
         same_as="dosbox-serial2-disabled",
         conf="[serial]\nserial2=disabled\n"),
    dict(name="capture-cdrom", keys=WALK, code=0, capture=True,
         same_as="dosbox-cdrom", commands=[MOUNT_CD]),

    # A capture is in DOS's lines: under TYPE its last line starts at the
    # first column, after the blank line before it. (DOSBox's console also
    # starts a new line at a bare LF, so every capture's bytes are checked
    # for CR LF and the release's header as well.)
    dict(name="capture-type", keys="wait:1500", code=0, capture=True,
         probe=False, commands=['mount d "{folder}-capture"'],
         run="D:\nTYPE CAPTURE.TOM\nC:",
         expect_text=[(23, 1, " " * 80), (24, 1, "# End of the capture. ")]),
    # While its output goes to a file, KCAPTURE names each stage on the
    # screen (standard error) as it starts.
    dict(name="capture-progress", keys="wait:1500", code=0, capture=True,
         probe=False, commands=['mount d "{folder}-capture"'],
         run="D:\nKCAPTURE > AGAIN.TOM\nC:",
         expect_text=[(1, 1, "Capturing: BIOS DOS mouse drivers memory ports "
                             "disk CMOS network done ")]),

    # --- DOSBox 0.74's machine matrix: capture, replay, every page --------
    # (svga_s3, the default machine, is capture-default above.)
    dict(name="matrix-ega", keys=WALK, code=0, capture=True, machine="ega"),
    dict(name="matrix-vgaonly", keys=WALK, code=0, capture=True,
         machine="vgaonly"),
    dict(name="matrix-cga", keys=WALK, code=0, capture=True, machine="cga"),
    dict(name="matrix-hercules", keys=WALK, code=0, capture=True,
         machine="hercules"),
    dict(name="matrix-tandy", keys=WALK, code=0, capture=True,
         machine="tandy"),
    dict(name="matrix-pcjr", keys=WALK, code=0, capture=True,
         machine="pcjr"),
    dict(name="matrix-no-memory-managers", keys=WALK, code=0, capture=True,
         conf="[dos]\nxms=false\nems=false\numb=false\n"),
    dict(name="matrix-1mb", keys=WALK, code=0, capture=True,
         conf="[dosbox]\nmemsize=1\n"),
    dict(name="matrix-dos330", keys=WALK, code=0, capture=True,
         commands=["ver set 3 30"]),
] + [
    # The Hardware page names the processor DOSBox emulates.
    dict(name="cpu-" + cpu, keys="wait:500,C,wait:1250,F10,Y", code=0,
         capture=True, conf="[cpu]\ncputype=%s\n" % cpu)
    for cpu in ("386", "486_slow", "pentium_slow")
] + [
    # DOSBox 0.74 has no MDA machine (its "hercules" is the monochrome
    # one) and no processor before the 386: those run on DOSBox-X alone.

    # --- DOSBox-X configurations ---
    # Every machine type DOSBox-X has for a text-mode program, and DOS 3.30,
    # each captured by KCAPTURE.COM and walked through every page in both.
] + [
    dict(name="x-matrix-" + m, keys=WALK, code=0, capture=True,
         emulators=("dosbox-x",), machine=m)
    for m in ("svga_s3", "ega", "vgaonly", "cga", "mda", "hercules", "tandy",
              "pcjr")
] + [
    dict(name="x-matrix-dos330", keys=WALK, code=0, capture=True,
         emulators=("dosbox-x",), conf="[dos]\nver=3.30\n"),
    # The start-up's processor check: on an 8086 and a 286 the refusal and
    # exit code 2 (PROBE.COM, a 386 program, cannot run there); from the 386
    # on the program starts and shows its pages as the capture predicts.
] + [
    dict(name="x-cpu-" + cpu, keys="wait:1500", code=2,
         emulators=("dosbox-x",), conf="[cpu]\ncputype=%s\n" % cpu,
         probe=False, expect_text=[
             (1, "System Korvane needs an 80386 or later processor.")])
    for cpu in ("8086", "286")
] + [
    dict(name="x-cpu-" + cpu, keys="wait:500,C,wait:1250,F10,Y", code=0,
         capture=True,
         conf="[cpu]\ncputype=%s\n" % cpu)
    for cpu in ("386", "486", "pentium")
] + [
    # --- end DOSBox-X ---

    # --- QEMU: SeaBIOS and FreeDOS on hardware-level devices ---
    # Each machine captured by KCAPTURE.COM (onto a second floppy, so the
    # disk the Disk page shows is the one it described), replayed, and
    # walked through every page.
    dict(name="q-quit",
         keys="wait:500,C,wait:1250," + DOWNS + ",N," + UPS + ",F1,F10,N,"
              "F10,Y", code=0, capture=True, emulators=QEMU, machine="pc"),
    # Every value of the machine matrix in one configuration or more:
    # machine type, processor, memory, video card, serial ports (none, one,
    # two, four; bytes arriving on one), the XMS driver, clock dates.
    dict(name="q-matrix-isapc-486-1mb", keys=WALK, code=0, capture=True,
         emulators=QEMU, machine="isapc",
         conf="-cpu 486 -m 1 -vga std -serial none"),
    dict(name="q-matrix-isapc-pentium-cirrus", keys=WALK, code=0,
         capture=True, emulators=QEMU, machine="isapc",
         conf="-cpu pentium -m 16 -vga cirrus -serial null -serial null"),
    dict(name="q-matrix-pc-pentium-64mb-4com", keys=WALK, code=0,
         capture=True, emulators=QEMU, machine="pc",
         conf="-cpu pentium -m 64 -vga std -serial null -serial null "
              "-serial null -serial null"),
    dict(name="q-matrix-pc-486-cirrus-2com", keys=WALK, code=0,
         capture=True, emulators=QEMU, machine="pc",
         conf="-cpu 486 -m 16 -vga cirrus -serial null -serial null"),
    dict(name="q-matrix-serial-traffic", keys=WALK, code=0, capture=True,
         emulators=QEMU, machine="pc", conf="-cpu pentium -m 16",
         during="serial"),
    dict(name="q-matrix-xms", keys=WALK, code=0, capture=True,
         emulators=QEMU, machine="pc", image="freedos-himem-720.img",
         conf="-cpu pentium -m 16"),
    dict(name="q-matrix-y2k", keys=WALK, code=0, capture=True,
         emulators=QEMU, machine="isapc",
         conf="-cpu 486 -m 16 -rtc base=1999-12-31T23:59:58"),
    dict(name="q-matrix-leap-day", keys=WALK, code=0, capture=True,
         emulators=QEMU, machine="pc",
         conf="-cpu pentium -m 64 -rtc base=2000-02-29T12:00:00"),
    # The capture written to the disk it describes, as the manual's own
    # command does: its Disk page counts the space before its own file is
    # complete unless it counts its own file, as it does.
    dict(name="q-capture-same-drive", keys=VIDEO_DISK, code=0, capture=True,
         emulators=QEMU, machine="pc", capture_to="A:"),

    # --- QEMU: the real-hardware hazards ---
    # CuteMouse loaded, the mouse moved and clicked all along, before and
    # during the key presses on every page: packets whose bytes equal the
    # make codes of the keys the program acts on; no key lost or invented,
    # nothing quits.
    dict(name="q-mouse-moving", keys=WALK, code=0, capture=True,
         emulators=QEMU, machine="pc", image="freedos-mouse-144.img",
         during="mouse"),
    # Bytes arriving at COM1 (interrupts on, the UART's FIFO filling) while
    # the Ports page shows, turns and stays.
    dict(name="q-serial-ports",
         keys="wait:500,C,wait:1250," + ",".join(["Down"] * 5) +
              ",wait:1500,PgDn,wait:1500,Down,Up,PgDn,Up,F10,Y", code=0,
         capture=True, emulators=QEMU, machine="pc", during="serial"),
    # The Ports page's prompt on a real BIOS's keyboard: the menu keys, F1
    # and F10 do nothing there, held or pressed.
    dict(name="q-ports-wait",
         keys="wait:500,C,wait:1250," + ",".join(["Down"] * 5)
              + ",Down,Up,F1,F10,hold:Down:1500,hold:Up:1500,PgDn,Down,F10,Y",
         code=0, capture=True, emulators=QEMU, machine="pc"),
    # The CMOS page drawn 40 times, across many updates of the clock: every
    # date and time shown is the clock's at the time, none torn.
    dict(name="q-cmos-update",
         keys="wait:500,C,wait:1250,Up,N,Up,Up,Up,Up," +
              ",".join(["Down,Up"] * 20) + ",F10,Y", code=0,
         capture=True, emulators=QEMU, machine="pc", check="cmos-time"),
    # Ctrl-Break pressed once while the pages show (1 s after the menu):
    # nothing happens then, and the quit is as without it.
    dict(name="q-ctrl-break", keys=WALK, code=0, capture=True,
         emulators=QEMU, machine="pc", during="break"),
] + [
    # The Disk page with drive B: empty (a drive, no diskette) and absent.
    # The capture is written to A:, the drive the page shows, and counts
    # its own file (see q-capture-same-drive).
    dict(name="q-disk-b-" + b, keys=VIDEO_DISK, code=0, capture=True,
         emulators=QEMU, machine="pc", capture_to="A:", conf=conf)
    for b, conf in (("empty", "-drive if=floppy,index=1"), ("absent", ""))
] + [
    # After the quit DOS still works: the keyboard types, a command runs,
    # Ctrl-Break checking is back on as it was before the program.
    dict(name="q-dos-after", keys=VIDEO_DISK, code=0, capture=True,
         emulators=QEMU, machine="pc",
         after=[("BREAK\n", "BREAK is on"),
                ("DIR RC.TXT\n", "1 file(s)")]),
    # The bootable diagnostic diskette made from FreeDOS's boot floppy:
    # its start-up's capture choice, then System Korvane from it, every
    # page as the capture predicts (the capture written to A:, the disk
    # the Disk page shows: free space masked, see q-capture-same-drive).
    # Typed at the prompt, the program leaves DOS's next prompt on the
    # last row of its end screen (which the simulated PC has no shell to
    # show).
    dict(name="q-boot-floppy", keys=WALK, code=0, capture=True, boot=True,
         emulators=QEMU, machine="pc", probe=False, capture_to="A:",
         mask=[("[Quit]", 25, 1, 4)]),
    dict(name="q-boot-floppy-terminate", keys="wait:500,T", code=1,
         capture=True, boot=True, emulators=QEMU, machine="isapc",
         probe=False, capture_to="A:", mask=[(15, 1, 4)]),
] + [
    # --- end QEMU ---
]


def fill(s):
    """The scenario with every field present."""
    d = dict(timings=[], emulators=DOSBOX, machine="svga_s3", conf="",
             commands=[], run="KORVANE.COM", profile=None, capture=False,
             same_as=None, mask=[], files={}, xfail=None, expect_text=None,
             probe=True, dist=False, image=None, capture_to="B:",
             during=None, after=[], check=None, boot=False)
    d.update(s)
    return d


def all_scenarios():
    out = [fill(s) for s in SCENARIOS]
    names = [s["name"] for s in out]
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        raise ValueError("scenario names used twice: %s" % ", ".join(dup))
    return out
