#!/usr/bin/env python3
"""The bootable diagnostic diskette: scripts/dist --boot IMAGE OUT-DIR
BUILD-DIR copies a DOS boot floppy, keeps its files, adds the programs,
the manual and CAPTURE.BAT, and ends its AUTOEXEC.BAT with the offer; a
missing or unfit image is refused in one line and leaves nothing behind.
(The image booted in QEMU: the e2e scenario q-boot-floppy.)

usage: boot_floppy_test.py SOURCE-DIR BUILD-DIR
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "support"))
from check import Test  # noqa: E402

ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1")
OUT = "KORVANE-BOOT.IMG"


def floppy(path, files, kb=1440):
    """A FAT12 diskette with a boot sector and files {path: bytes}."""
    subprocess.run(["mkfs.fat", "-C", "-F", "12", path, str(kb)], check=True,
                   stdout=subprocess.DEVNULL)
    tmp = path + ".d"
    os.makedirs(tmp)
    for name, data in files.items():
        parent = os.path.dirname(name)
        if parent:
            subprocess.run(["mmd", "-D", "s", "-i", path, "::/" + parent],
                           env=ENV, stderr=subprocess.DEVNULL)
        local = os.path.join(tmp, os.path.basename(name))
        with open(local, "wb") as f:
            f.write(data)
        subprocess.run(["mcopy", "-i", path, local, "::/" + name], env=ENV,
                       check=True)
    return path


def mtype(img, name):
    p = subprocess.run(["mtype", "-i", img, "::/" + name], env=ENV,
                       capture_output=True)
    return p.stdout if p.returncode == 0 else None


def boot(src, build, image, out):
    return subprocess.run([os.path.join(src, "scripts", "dist"), "--boot",
                           image, out, build], capture_output=True, text=True,
                          env=ENV)


def main():
    src, build = sys.argv[1], sys.argv[2]
    t = Test()
    dos = os.path.join(build, "platform", "dos")
    mine = {n: open(os.path.join(dos, n), "rb").read()
            for n in ("KORVANE.COM", "KCAPTURE.COM")}
    with tempfile.TemporaryDirectory() as tmp:
        own = {"KERNEL.SYS": b"kernel" * 100, "COMMAND.COM": b"shell" * 50,
               "AUTOEXEC.BAT": b"@echo off\nCTMOUSE\nset PATH=A:\\BIN",
               "BIN/TOOL.EXE": b"tool"}
        cases = [
            # (what, the source's files, CHOICE in the offer)
            ("a DOS with a mouse driver", own, None),
            ("a DOS with CHOICE", dict(own, **{"BIN/CHOICE.EXE": b"c"}),
             "A:\\BIN\\CHOICE.EXE /C:KCD"),
            ("a DOS without AUTOEXEC.BAT",
             {k: v for k, v in own.items() if k != "AUTOEXEC.BAT"}, None),
        ]
        for n, (what, files, choice) in enumerate(cases):
            image = floppy(os.path.join(tmp, "src%d.img" % n), files)
            before = open(image, "rb").read()
            out = os.path.join(tmp, "out%d" % n)
            p = boot(src, build, image, out)
            img = os.path.join(out, OUT)
            if not t.check("%s: made" % what, p.returncode == 0 and
                           os.path.isfile(img), p.stderr):
                continue
            t.check("%s: the source image untouched" % what,
                    open(image, "rb").read() == before)
            t.check("%s: only the image in the output folder" % what,
                    os.listdir(out) == [OUT], os.listdir(out))
            for name, data in files.items():
                if name != "AUTOEXEC.BAT":
                    t.check("%s: %s kept" % (what, name),
                            mtype(img, name) == data)
            for name, data in mine.items():
                t.check("%s: %s added" % (what, name),
                        mtype(img, name) == data)
            manual = mtype(img, "KORVANE.TXT") or b""
            t.check("%s: the manual added" % what, b"\r\n" in manual and
                    b"KCAPTURE" in manual)
            capture = (mtype(img, "CAPTURE.BAT") or b"").decode("cp437")
            t.check("%s: CAPTURE.BAT writes A:\\MACHINE.TOM" % what,
                    "KCAPTURE > A:\\MACHINE.TOM\r\n" in capture, capture)
            auto = (mtype(img, "AUTOEXEC.BAT") or b"").decode("cp437")
            lines = auto.split("\r\n")
            t.check("%s: AUTOEXEC.BAT in CR LF" % what,
                    auto.endswith("\r\n") and "\n" not in auto.replace(
                        "\r\n", ""), repr(auto))
            if "AUTOEXEC.BAT" in files:
                t.check("%s: its own AUTOEXEC lines first" % what,
                        lines[:3] == ["@echo off", "CTMOUSE",
                                      "set PATH=A:\\BIN"], lines)
            if choice:
                t.check("%s: a CHOICE menu" % what,
                        any(ln.startswith(choice) for ln in lines) and
                        "KORVANE" in lines and "CAPTURE" in lines, auto)
            else:
                t.check("%s: the two commands offered" % what,
                        "echo   Type KORVANE to run System Korvane," in lines
                        and any("CAPTURE to capture" in ln for ln in lines),
                        auto)

        # Refused in one line, nothing made, an earlier image kept.
        out = os.path.join(tmp, "refused")
        os.makedirs(out)
        earlier = os.path.join(out, OUT)
        with open(earlier, "wb") as f:
            f.write(b"earlier")
        junk = os.path.join(tmp, "junk.img")
        with open(junk, "wb") as f:
            f.write(os.urandom(1474560))
        full = floppy(os.path.join(tmp, "full.img"),
                      {"KERNEL.SYS": b"k", "FILL.BIN": b"\0" * 300000}, 360)
        again = floppy(os.path.join(tmp, "again.img"),
                       {"KORVANE.COM": b"old"})
        for what, image, says in [
                ("a missing image", os.path.join(tmp, "none.img"),
                 "no DOS floppy image"),
                ("not a floppy image", junk, "no boot sector"),
                ("no room on the image", full, "no room"),
                ("an image with KORVANE.COM already", again,
                 "already has KORVANE.COM")]:
            p = boot(src, build, image, out)
            err = p.stderr.strip().splitlines()
            t.check("%s: refused" % what, p.returncode != 0, p.returncode)
            t.check("%s: one line saying so" % what,
                    len(err) == 1 and says in err[0], p.stderr)
            t.check("%s: the earlier image kept, nothing else left" % what,
                    open(earlier, "rb").read() == b"earlier" and
                    os.listdir(out) == [OUT], os.listdir(out))
    return 1 if t.failures else 0


if __name__ == "__main__":
    sys.exit(main())
