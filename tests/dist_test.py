#!/usr/bin/env python3
"""The DOS program as handed out: scripts/dist makes KORVANE.ZIP and a
1.44 MB FAT12 diskette image, each with KORVANE.COM, KCAPTURE.COM and the
manual KORVANE.TXT (code page 437, CR LF line ends, one page).

usage: dist_test.py SOURCE-DIR BUILD-DIR
"""
import os
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "support"))
from check import Test  # noqa: E402

NAMES = ["KORVANE.COM", "KCAPTURE.COM", "KORVANE.TXT"]


def dist(src, build):
    p = subprocess.run([os.path.join(src, "scripts", "dist"), build],
                       capture_output=True, text=True)
    return p


def check_manual(t, src, data):
    t.check("manual: CR LF line ends", data.endswith(b"\r\n") and
            data.count(b"\n") == data.count(b"\r\n") and
            data.count(b"\r") == data.count(b"\r\n"))
    text = data.decode("cp437")
    want = open(os.path.join(src, "docs", "manual.txt"), encoding="utf-8").read()
    t.check("manual: docs/manual.txt in code page 437",
            text.replace("\r\n", "\n") == want)
    t.check("manual: code page 437 box characters",
            b"\xcd" in data and "═".encode() not in data)
    lines = text.split("\r\n")[:-1]
    t.check("manual: one page (at most 60 lines)", len(lines) <= 60, len(lines))
    t.check("manual: lines of at most 79 columns",
            max(len(s) for s in lines) <= 79, max(len(s) for s in lines))
    for what in ["KCAPTURE > MYPC.TOM", "F10", "Page Down", "C to continue"]:
        t.check("manual: says %r" % what, what in text)


def check_image(t, img, want, tmp):
    data = open(img, "rb").read()
    t.check("image: 1.44 MB", len(data) == 1474560, len(data))
    (bps, spc, reserved, fats, roots, total, media, spf, spt,
     heads) = struct.unpack_from("<HBHBHHBHHH", data, 11)
    t.check("image: diskette geometry",
            (bps, spc, reserved, fats, roots, total, media, spf, spt, heads) ==
            (512, 1, 1, 2, 224, 2880, 0xF0, 9, 18, 2),
            (bps, spc, reserved, fats, roots, total, hex(media), spf, spt,
             heads))
    t.check("image: FAT12", data[54:62] == b"FAT12   ", data[54:62])
    t.check("image: boot sector signature", data[510:512] == b"\x55\xaa")
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    ls = subprocess.run(["mdir", "-b", "-i", img, "::/"], capture_output=True,
                        text=True, env=env)
    t.check("image: exactly the three files",
            sorted(os.path.basename(s) for s in ls.stdout.split()) ==
            sorted(NAMES), ls.stdout + ls.stderr)
    for name in NAMES:
        out = os.path.join(tmp, "from-image-" + name)
        subprocess.run(["mcopy", "-n", "-i", img, "::/" + name, out], env=env,
                       capture_output=True)
        got = open(out, "rb").read() if os.path.exists(out) else None
        t.check("image: %s as in the ZIP" % name, got == want[name])
    fsck = subprocess.run(["fsck.fat", "-n", img], capture_output=True,
                          text=True)
    t.check("image: a clean file system", fsck.returncode == 0,
            fsck.stdout + fsck.stderr)


def main():
    src, build = sys.argv[1], sys.argv[2]
    t = Test()
    p = dist(src, build)
    t.check("scripts/dist exits 0", p.returncode == 0, p.stderr)
    zpath = os.path.join(build, "dist", "KORVANE.ZIP")
    img = os.path.join(build, "dist", "KORVANE.IMG")
    t.check("scripts/dist names its files",
            p.stdout.split() == [zpath, img], p.stdout)
    if p.returncode:
        return 1
    first = open(zpath, "rb").read()
    with zipfile.ZipFile(zpath) as z:
        t.check("zip: exactly the three files", z.namelist() == NAMES,
                z.namelist())
        t.check("zip: intact", z.testzip() is None)
        want = {n: z.read(n) for n in z.namelist()}
    for name in NAMES[:2]:
        built = open(os.path.join(build, "platform", "dos", name), "rb").read()
        t.check("zip: %s is the build's" % name, want.get(name) == built)
    if "KORVANE.TXT" in want:
        check_manual(t, src, want["KORVANE.TXT"])
    with tempfile.TemporaryDirectory() as tmp:
        check_image(t, img, want, tmp)
    p = dist(src, build)
    t.check("zip: the same bytes when made again",
            p.returncode == 0 and open(zpath, "rb").read() == first)
    print("all passed" if not t.failures else "%d failed" % t.failures)
    return 1 if t.failures else 0


if __name__ == "__main__":
    sys.exit(main())
