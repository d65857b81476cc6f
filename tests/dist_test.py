#!/usr/bin/env python3
"""The DOS program as handed out: scripts/dist makes KORV<version>.ZIP and
diskette images of 1.44 MB, 1.2 MB and 720 KB, each with KORVANE.COM,
KCAPTURE.COM, the manual KORVANE.TXT, LICENSE.TXT and FILE_ID.DIZ (texts
in code page 437 with CR LF line ends). It writes nothing else into its
output folder, and a run that fails leaves no finished-looking file and
says why in one line.

usage: dist_test.py SOURCE-DIR BUILD-DIR
"""
import os
import re
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "support"))
from check import Test  # noqa: E402

NAMES = ["KORVANE.COM", "KCAPTURE.COM", "KORVANE.TXT", "LICENSE.TXT",
         "FILE_ID.DIZ"]
# name, bytes, (bytes per sector, sectors per cluster, reserved, FATs, root
# entries, sectors, media byte, sectors per FAT, per track, heads): the
# standard diskettes of the time.
IMAGES = [
    ("KORV144.IMG", 1474560, (512, 1, 1, 2, 224, 2880, 0xF0, 9, 18, 2)),
    ("KORV120.IMG", 1228800, (512, 1, 1, 2, 224, 2400, 0xF9, 7, 15, 2)),
    ("KORV720.IMG", 737280, (512, 2, 1, 2, 112, 1440, 0xF9, 3, 9, 2)),
]


def version(src):
    text = open(os.path.join(src, "console", "version.h")).read()
    return re.search(r'#define KORVANE_RELEASE "(.*)"', text).group(1)


def dist(src, build, out=None, limit_kb=None, env=None):
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)  # as in a shell
        resource.setrlimit(resource.RLIMIT_FSIZE,
                           (limit_kb * 1024, limit_kb * 1024))
    return subprocess.run(
        [os.path.join(src, "scripts", "dist"), build] + ([out] if out else []),
        capture_output=True, text=True, env=env,
        preexec_fn=limit if limit_kb else None)


def dos_text(t, what, data):
    t.check("%s: CR LF line ends" % what, data.endswith(b"\r\n") and
            data.count(b"\n") == data.count(b"\r\n") and
            data.count(b"\r") == data.count(b"\r\n"))
    return data.decode("cp437").replace("\r\n", "\n")


def check_manual(t, src, data, release):
    text = dos_text(t, "manual", data)
    want = open(os.path.join(src, "docs", "manual.txt"), encoding="utf-8").read()
    t.check("manual: docs/manual.txt in code page 437", text == want)
    t.check("manual: code page 437 box characters",
            b"\xcd" in data and "═".encode() not in data)
    lines = text.split("\n")[:-1]
    t.check("manual: lines of at most 79 columns",
            max(len(s) for s in lines) <= 79, max(len(s) for s in lines))
    t.check("manual: its version first", lines[0].startswith(
        "SYSTEM KORVANE " + release + " "), lines[0])
    top = "\n".join(lines[:5])
    t.check("manual: what it needs at the top",
            "Needs: an 80386 or later processor, DOS 3.3 or later" in top, top)
    if len(lines) > 24:
        t.check("manual: longer than a screen says how to page it",
                "TYPE KORVANE.TXT | MORE" in top, top)
    for what in ["KCAPTURE > A:\\MACHINE.TOM", "KCAPTURE /?", "F10",
                 "Page Down", "C to continue", "restart it", "still loads",
                 "LICENSE.TXT"]:
        t.check("manual: says %r" % what, what in text)
    for what in ["issue", "@"]:
        t.check("manual: promises no %r" % what, what not in text)


def check_diz(t, data, release):
    text = dos_text(t, "FILE_ID.DIZ", data)
    lines = text.split("\n")[:-1]
    t.check("FILE_ID.DIZ: at most 10 lines", 0 < len(lines) <= 10, len(lines))
    t.check("FILE_ID.DIZ: lines of at most 45 characters",
            max(len(s) for s in lines) <= 45, lines)
    t.check("FILE_ID.DIZ: plain ASCII",
            all(32 <= b < 127 for b in data.replace(b"\r\n", b"")))
    t.check("FILE_ID.DIZ: name and version first",
            lines[0].startswith("SYSTEM KORVANE " + release), lines[0])


def check_image(t, img, size, geometry, want, tmp):
    name = os.path.basename(img)
    data = open(img, "rb").read()
    t.check("%s: %d bytes" % (name, size), len(data) == size, len(data))
    got = struct.unpack_from("<HBHBHHBHHH", data, 11)
    t.check("%s: diskette geometry" % name, got == geometry, got)
    t.check("%s: FAT12" % name, data[54:62] == b"FAT12   ", data[54:62])
    t.check("%s: boot sector signature" % name, data[510:512] == b"\x55\xaa")
    # (booted by mistake, it says so and waits, not a reboot loop)
    t.check("%s: boot sector says it is no system diskette" % name,
            b"This is not a bootable disk" in data[:512])
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    ls = subprocess.run(["mdir", "-b", "-i", img, "::/"], capture_output=True,
                        text=True, env=env)
    t.check("%s: exactly the files" % name,
            sorted(os.path.basename(s) for s in ls.stdout.split()) ==
            sorted(NAMES), ls.stdout + ls.stderr)
    for f in NAMES:
        out = os.path.join(tmp, name + "-" + f)
        subprocess.run(["mcopy", "-n", "-i", img, "::/" + f, out], env=env,
                       capture_output=True)
        got = open(out, "rb").read() if os.path.exists(out) else None
        t.check("%s: %s as in the ZIP" % (name, f), got == want[f])
    fsck = subprocess.run(["fsck.fat", "-n", img], capture_output=True,
                          text=True)
    t.check("%s: a clean file system" % name, fsck.returncode == 0,
            fsck.stdout + fsck.stderr)


def outputs(release):
    return ["KORV%s.ZIP" % release.replace(".", "").upper()] + \
        [name for name, _, _ in IMAGES]


def check_release(t, src, build, release):
    p = dist(src, build)
    t.check("scripts/dist exits 0", p.returncode == 0, p.stderr)
    out = os.path.join(build, "dist")
    names = outputs(release)
    t.check("scripts/dist names its files",
            p.stdout.split() == [os.path.join(out, n) for n in names],
            p.stdout)
    if p.returncode:
        return
    zpath = os.path.join(out, names[0])
    first = open(zpath, "rb").read()
    with zipfile.ZipFile(zpath) as z:
        t.check("zip: exactly the files", z.namelist() == NAMES, z.namelist())
        t.check("zip: intact", z.testzip() is None)
        want = {n: z.read(n) for n in z.namelist()}
    for name in NAMES[:2]:
        built = open(os.path.join(build, "platform", "dos", name), "rb").read()
        t.check("zip: %s is the build's" % name, want.get(name) == built)
    if "KORVANE.TXT" in want:
        check_manual(t, src, want["KORVANE.TXT"], release)
    if "LICENSE.TXT" in want:
        t.check("zip: LICENSE.TXT is LICENSE",
                dos_text(t, "LICENSE.TXT", want["LICENSE.TXT"]) ==
                open(os.path.join(src, "LICENSE")).read())
    if "FILE_ID.DIZ" in want:
        check_diz(t, want["FILE_ID.DIZ"], release)
    with tempfile.TemporaryDirectory() as tmp:
        for name, size, geometry in IMAGES:
            check_image(t, os.path.join(out, name), size, geometry, want, tmp)
    p = dist(src, build)
    t.check("zip: the same bytes when made again",
            p.returncode == 0 and open(zpath, "rb").read() == first)


def listing(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder)
                  for d, _, fs in os.walk(folder) for f in fs)


def check_safety(t, src, build, release):
    """An output folder of the user's: what was there stays; a run that
    fails leaves what the last good one made, no part of its own, and one
    line."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "home")
        os.makedirs(os.path.join(out, "files"))
        mine = {"files/notes.txt": b"the user's\n", "KORVANE.IMG": b"old\n"}
        for name, data in mine.items():
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
        stage = os.path.join(tmp, "tmp")
        os.mkdir(stage)
        env = dict(os.environ, TMPDIR=stage)
        p = dist(src, build, out, env=env)
        t.check("into the user's folder: exits 0", p.returncode == 0,
                p.stderr)
        t.check("into the user's folder: the user's files untouched",
                all(open(os.path.join(out, n), "rb").read() == d
                    for n, d in mine.items()))
        t.check("into the user's folder: only its own files added",
                listing(out) == sorted(list(mine) + outputs(release)),
                listing(out))
        made = {n: open(os.path.join(out, n), "rb").read()
                for n in outputs(release)}
        # A file size limit below a diskette's size (as a full disk):
        # the step named in one line, the last good files left as they were.
        fails = [("a file size limit", out, 100, "File size limit"),
                 ("an output folder below a file",
                  os.path.join(out, "files", "notes.txt", "dist"), None,
                  "Not a directory")]
        for what, where, limit_kb, why in fails:
            p = dist(src, build, where, limit_kb, env)
            t.check("%s: exit code 1" % what, p.returncode == 1,
                    p.returncode)
            t.check("%s: one line naming the step and why" % what,
                    p.stderr.count("\n") == 1 and
                    p.stderr.startswith("scripts/dist: ") and
                    " failed: " in p.stderr and why in p.stderr, p.stderr)
            t.check("%s: nothing on standard output" % what, p.stdout == "",
                    p.stdout)
            t.check("%s: the folder as before" % what,
                    listing(out) == sorted(list(mine) + outputs(release)) and
                    all(open(os.path.join(out, n), "rb").read() == d
                        for n, d in made.items()), listing(out))
            t.check("%s: no staging folder left" % what,
                    os.listdir(stage) == [], os.listdir(stage))


def main():
    src, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    t = Test()
    release = version(src)
    check_release(t, src, build, release)
    check_safety(t, src, build, release)
    print("all passed" if not t.failures else "%d failed" % t.failures)
    return 1 if t.failures else 0


if __name__ == "__main__":
    sys.exit(main())
