#!/usr/bin/env python3
"""The gallery in a real browser: headless Chromium opens a one-machine
gallery's index.html, and its screenshot shows the table with a thumbnail
in every page column. Skipped (exit 77) when no headless Chromium is
installed; KORVANE_BROWSER names one elsewhere.

usage: browser_test.py KORVANE-SIM
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
BLUE = b"\x00\x00\xaa"  # the panel's background, kept by the thumbnails


def browser():
    named = os.environ.get("KORVANE_BROWSER")
    if named:
        return named
    for name in ("chromium-headless-shell", "chromium"):
        path = shutil.which(name)
        if path:
            return path
    return None


def main():
    sim = sys.argv[1]
    chrome = browser()
    if not chrome:
        print("SKIPPED: no headless Chromium (the Debian package "
              "chromium-headless-shell, installed by scripts/install-deps)")
        return SKIP
    with tempfile.TemporaryDirectory() as tmp:
        gallery = os.path.join(tmp, "gallery")
        p = subprocess.run([sim, "--gallery", gallery, "--profile", "default"],
                           capture_output=True, text=True)
        if p.returncode != 0:
            print("FAIL: gallery: %s" % p.stderr)
            return 1
        index = open(os.path.join(gallery, "index.html")).read()
        columns = len(re.findall(r"<img ", index))
        shot = os.path.join(tmp, "shot.png")
        args = [chrome, "--headless", "--disable-gpu", "--hide-scrollbars",
                "--window-size=2800,400", "--screenshot=" + shot,
                "--user-data-dir=" + os.path.join(tmp, "profile")]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        p = subprocess.run(args + ["file://" + os.path.join(gallery,
                                                            "index.html")],
                           capture_output=True, text=True, timeout=120)
        if p.returncode != 0 or not os.path.exists(shot):
            print("FAIL: %s made no screenshot: %s" % (chrome, p.stderr[-2000:]))
            return 1
        w, h = map(int, subprocess.run(
            ["identify", "-format", "%w %h", shot], capture_output=True,
            text=True, check=True).stdout.split())
        rgb = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"],
                             capture_output=True, check=True).stdout
    # A screenshot column that crosses a thumbnail's panel holds many
    # pixels of its blue; count the stretches of such columns at least 100
    # pixels wide: one per thumbnail.
    blue_in = [0] * w
    for y in range(h):
        row = rgb[y * w * 3:(y + 1) * w * 3]
        for x in range(w):
            if row[x * 3:x * 3 + 3] == BLUE:
                blue_in[x] += 1
    best, n = 0, 0
    for x in range(w + 1):
        if x < w and blue_in[x] >= 20:
            n += 1
        else:
            best += n >= 100
            n = 0
    if best != columns:
        print("FAIL: the screenshot shows %d thumbnails, the table has %d"
              % (best, columns))
        return 1
    print("the browser shows all %d thumbnails" % columns)
    return 0


if __name__ == "__main__":
    sys.exit(main())
