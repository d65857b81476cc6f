#!/usr/bin/env python3
"""Every command block of README.md, run as a new user would: in a fresh
copy of the source tree (the working tree's files, a repository of their
own), in the README's order, from the copy's root. Each must end with
exit code 0 and no error-looking line on standard error, and leave
nothing untracked in the source tree (what the README's examples write
goes into build/ or a temporary folder).

How each block is run is in BLOCKS below; a block the README gains or
changes without a line there fails the test, so that none goes untried.
Blocks for the terminal run in tmux (C at the warning, then F10 and Y).
Where a block cannot run here as it stands, BLOCKS says why and what is
checked instead; with --all the slow ones run too (scripts/install-deps
itself, a longer fuzzing session, the DOSBox benchmark).

usage: readme_test.py SOURCE-DIR [--all]
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

JOBS = "6"  # what "$(nproc)" gives in the copy (a shared machine)
ERROR_LINE = re.compile(r"(?i)\b(error|fail(ed|s)?|cannot|used up|warning)\b")

# block (its lines joined by newlines) -> how it is run:
#   run       as it stands, with bash
#   terminal  as it stands, in tmux: C at the warning, F10, Y, exit 0
#             (scripts/install-deps with stand-ins of apt-get, sudo and
#             npm that check what it asks for is installed: see stub_dir)
#   stubbed   as it stands, with the named stand-ins (see stub_dir)
#   diskette  with an image file in place of the diskette drive /dev/fd0
#             (a blank one, or one formatted), which must then hold the
#             release's files
#   all       only with --all; else the scripts it names are checked
#   dos       a DOS command: the files it needs must be built
#   serve     a build, then a static server: the build as it stands, the
#             server on a free port of 127.0.0.1 until it serves the site
BLOCKS = [
    ('scripts/install-deps --run && cmake -S . -B build && cmake --build '
     'build -j"$(nproc)" && build/korvane-sim', "terminal", ["install-deps"]),
    ("scripts/install-deps && scripts/test", "suite", []),
    ("build/korvane-sim --headless --keys C,wait:1500,Down --format png "
     "--output build/software.png\n"
     "build/korvane-sim --headless --keys C,wait:1500,Down --format html "
     "--output build/software.html", "run", []),
    ("build/korvane-sim --gallery build/gallery && "
     "xdg-open build/gallery/index.html", "stubbed", ["xdg-open"]),
    ("build/korvane-sim --report --output build/default.txt\n"
     "build/korvane-sim --report --profile ibm-ps2-80 --format html "
     "--output build/ps2.html\n"
     "build/korvane-sim --report --format md", "run", []),
    ('dosbox -c "mount c build/platform/dos" -c "c:" -c "KORVANE"', "dos",
     ["build/platform/dos/KORVANE.COM"]),
    ("scripts/dist", "run", []),
    ("dd if=build/dist/KORV144.IMG of=/dev/fd0 bs=18k conv=fsync",
     "diskette", ["blank"]),
    ("unzip -o build/dist/KORV098E.ZIP -d build/dist/KORV098E && "
     "mcopy -o -i /dev/fd0 build/dist/KORV098E/* ::/", "diskette",
     ["formatted"]),
    ("KCAPTURE > A:\\MACHINE.TOM", "dos", ["build/platform/dos/KCAPTURE.COM"]),
    ("build/korvane-sim --profile MACHINE.TOM", "terminal", ["MACHINE.TOM"]),
    ("scripts/build-web\npython3 -m http.server -b 127.0.0.1 -d "
     "build-web/site", "serve", []),
    ("build/korvane-sim --gallery build-web/gallery\n"
     "python3 -m http.server -b 127.0.0.1 -d build-web", "serve",
     ["gallery/index.html", "site/index.html"]),
    ("KORVANE_FUZZ_SECONDS=600 scripts/fuzz", "all", []),
    ("bench/idle.py build/korvane-sim 10", "run", []),
    ("bench/dos.sh", "all", []),
    ("build/korvane-sim --gallery build/gallery", "run", []),
    ("bench/web.sh", "all", []),
]

# What each file a block makes must be, once it has run.
MAKES = {
    "build/software.png": b"\x89PNG",
    "build/software.html": b"<!DOCTYPE html>",
    "build/gallery/index.html": b"<!DOCTYPE html>",
    "build/default.txt": b"System Korvane 0.9.8e on default",
    "build/ps2.html": b"<!DOCTYPE html>",
    "build/dist/KORV098E.ZIP": b"PK",
    "build/dist/KORV144.IMG": b"\xeb",
    "build/dist/KORV098E/LICENSE.TXT": b"MIT License\r\n",
    "build-web/site/korvane.wasm": b"\0asm",
    "build-web/gallery/index.html": b"<!DOCTYPE html>",
}
# The files on a diskette that scripts/dist's files went onto.
DISKETTE = ["FILE_ID.DIZ", "KCAPTURE.COM", "KORVANE.COM", "KORVANE.TXT",
            "LICENSE.TXT"]
# What scripts/install-deps --run may not install: the tests' tools.
NOT_FOR_RUNNING = {"emscripten", "chromium-headless-shell", "dosbox", "clang",
                   "nodejs", "npm", "xvfb", "imagemagick"}


def readme_blocks(path):
    """The indented code blocks (fenced ones show screens, not commands)."""
    lines = open(path, encoding="utf-8").read().split("\n")
    blocks, cur, fence = [], None, False
    for i, line in enumerate(lines):
        if line.startswith("```"):
            fence = not fence
            continue
        if not fence and line.startswith("    ") and (
                cur is not None or i == 0 or not lines[i - 1].strip()):
            cur = (cur or []) + [line[4:]]
            continue
        if cur:
            blocks.append("\n".join(cur))
        cur = None
    if cur:
        blocks.append("\n".join(cur))
    return blocks


class Test:
    def __init__(self):
        self.failures = 0

    def check(self, what, ok, detail=""):
        print("%s: %s" % ("ok" if ok else "FAIL", what))
        if not ok:
            self.failures += 1
            if detail:
                print("  " + str(detail).strip().replace("\n", "\n  ")[-3000:])
        return ok


def fresh_copy(src, dest):
    """The working tree's files (tracked and new, not ignored) in a
    repository of their own, as a clone would have them."""
    names = subprocess.run(
        ["git", "-C", src, "ls-files", "-z", "--cached", "--others",
         "--exclude-standard"], capture_output=True, check=True).stdout
    for name in sorted(set(names.decode().split("\0")) - {""}):
        s = os.path.join(src, name)
        if os.path.isfile(s) and not os.path.islink(s):
            d = os.path.join(dest, name)
            os.makedirs(os.path.dirname(d), exist_ok=True)
            shutil.copy2(s, d)
    env = dict(os.environ, GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@t",
               GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@t")
    for cmd in (["init", "-q"], ["add", "-A"], ["commit", "-q", "-m", "copy"]):
        subprocess.run(["git", "-C", dest] + cmd, check=True, env=env)


def stub_dir(tmp, installs):
    """Stand-ins: xdg-open only checks the file it is to open. With
    installs, apt-get (and sudo and npm, for scripts/install-deps) install
    nothing but check that each package asked for is installed and keep
    its name in apt-get.log (installing needs the network and root; --all
    runs the real ones)."""
    d = os.path.join(tmp, "stubs")
    os.makedirs(d, exist_ok=True)
    stubs = {"xdg-open": "test -s \"$1\" || { echo \"xdg-open: no $1\" >&2;"
                         " exit 2; }\n"}
    if installs:
        stubs["apt-get"] = (
            "[ \"$1\" = install ] || exit 0\nfor p; do\n"
            "  case $p in -*|install) continue;; esac\n"
            "  echo \"$p\" >>'%s'\n"
            "  dpkg-query -W -f='${Status}\\n' \"$p\" 2>/dev/null |"
            " grep -q 'install ok installed' ||"
            " { echo \"install-deps: $p is not installed\" >&2; exit 1; }\n"
            "done\n" % os.path.join(tmp, "apt-get.log"))
        stubs["sudo"] = "exec \"$@\"\n"
        stubs["npm"] = "exit 0\n"
    for name, body in stubs.items():
        with open(os.path.join(d, name), "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(os.path.join(d, name), 0o755)
    return d


def env_for(tmp, installs):
    env = dict(os.environ, OMP_NUM_THREADS=JOBS, TERM="xterm-256color")
    env["PATH"] = stub_dir(tmp, installs) + os.pathsep + env["PATH"]
    env.pop("NO_COLOR", None)
    return env


def run_block(t, block, copy, env):
    p = subprocess.run(["bash", "-e", "-c", block], cwd=copy, env=env,
                       capture_output=True, text=True, timeout=600)
    bad = [line for line in p.stderr.splitlines() if ERROR_LINE.search(line)]
    t.check("%r exits 0" % block, p.returncode == 0,
            "exit %d\n%s" % (p.returncode, p.stderr))
    t.check("%r: no error-looking line" % block, not bad, "\n".join(bad))


def terminal_block(t, block, copy, env, tmp):
    sock = "korvane-readme-%d" % os.getpid()
    tmux = ["tmux", "-L", sock]
    log = os.path.join(tmp, "terminal.log")
    cmd = "cd '%s' && { %s; } 2>'%s'; echo exit=$?; sleep 60" % (
        copy, block, log)
    subprocess.run(tmux + ["new-session", "-d", "-s", "r", "-x", "100", "-y",
                           "30", cmd], env=env, check=True)

    def wait_for(text, seconds):
        end = time.time() + seconds
        while time.time() < end:
            pane = subprocess.run(tmux + ["capture-pane", "-p", "-t", "r"],
                                  capture_output=True, text=True).stdout
            if text in pane:
                return True
            if "exit=" in pane and text != "exit=0":
                return False
            time.sleep(0.2)
        return False

    try:
        # (the first block builds the program first)
        ok = t.check("%r: the warning" % block,
                     wait_for("Press <C> to continue", 600))
        if ok:
            subprocess.run(tmux + ["send-keys", "-t", "r", "c"])
            ok = t.check("%r: the Hardware page" % block,
                         wait_for("[Hardware]", 10))
        if ok:
            subprocess.run(tmux + ["send-keys", "-t", "r", "F10"])
            wait_for("Do you really want to quit", 10)
            subprocess.run(tmux + ["send-keys", "-t", "r", "y"])
            t.check("%r exits 0" % block, wait_for("exit=0", 20),
                    open(log).read() if os.path.exists(log) else "")
        if os.path.exists(log):
            bad = [line for line in open(log).read().splitlines()
                   if ERROR_LINE.search(line)]
            t.check("%r: no error-looking line" % block, not bad,
                    "\n".join(bad))
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)


def serve_block(t, block, copy, env, names=()):
    """names: the page and a file beside it to be served (default the
    site's page and program)."""
    build, serve = block.split("\n")
    page, other = names or ("index.html", "korvane.wasm")
    run_block(t, build, copy, env)
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    p = subprocess.Popen(serve.split() + ["--bind", "127.0.0.1", str(port)],
                         cwd=copy, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    got = {}
    try:
        end = time.time() + 20
        while time.time() < end and len(got) < 2:
            for name in (page, other):
                try:
                    with urllib.request.urlopen(
                            "http://127.0.0.1:%d/%s" % (port, name),
                            timeout=5) as r:
                        got[name] = r.read()
                except OSError:
                    time.sleep(0.2)
    finally:
        p.terminate()
        p.wait()
    if names:
        t.check("%r: serves %s and %s" % (block, page, other),
                all(got.get(n, b"").startswith(b"<!") for n in names))
        return
    t.check("%r: serves the page" % block,
            b"korvane.js" in got.get("index.html", b""))
    t.check("%r: serves the program" % block,
            got.get("korvane.wasm", b"").startswith(b"\0asm"))


def scripts_named(t, block, copy):
    for word in re.findall(r"(?:scripts|bench)/[\w.-]+", block):
        path = os.path.join(copy, word)
        t.check("%r: %s is there and runs" % (block, word),
                os.access(path, os.X_OK))
        if path.endswith(".py"):
            continue
        p = subprocess.run(["bash", "-n", path], capture_output=True, text=True)
        t.check("%r: %s parses" % (block, word), p.returncode == 0, p.stderr)


def diskette_block(t, block, copy, env, tmp, kind):
    """A block that writes to the diskette in /dev/fd0, run with an image
    file of a 1.44 MB diskette in its place: blank, or formatted (FAT12,
    empty). The diskette must hold the release's files after it."""
    disk = os.path.join(tmp, "fd0.img")
    if os.path.exists(disk):
        os.remove(disk)
    mtools = dict(env, MTOOLS_SKIP_CHECK="1")
    if kind == "formatted":
        subprocess.run(["mformat", "-C", "-i", disk, "-f", "1440", "::"],
                       env=mtools, check=True)
    else:
        with open(disk, "wb") as f:
            f.truncate(1474560)
    run_block(t, block.replace("/dev/fd0", disk), copy, env)
    ls = subprocess.run(["mdir", "-b", "-i", disk, "::/"], env=mtools,
                        capture_output=True, text=True)
    t.check("%r: the diskette holds the files" % block,
            sorted(os.path.basename(n) for n in ls.stdout.split()) ==
            DISKETTE, ls.stdout + ls.stderr)


def untracked(copy):
    """Files in the copy that git neither tracks nor ignores."""
    return subprocess.run(["git", "-C", copy, "status", "--porcelain"],
                          capture_output=True, text=True).stdout


def main():
    src = os.path.abspath(sys.argv[1])
    everything = "--all" in sys.argv[2:]
    t = Test()
    blocks = readme_blocks(os.path.join(src, "README.md"))
    known = [b for b, _, _ in BLOCKS]
    for b in blocks:
        t.check("README block known to this test: %r" % b, b in known)
    for b in known:
        t.check("block still in the README: %r" % b, b in blocks)
    if t.failures:
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "korvane")
        os.mkdir(copy)
        fresh_copy(src, copy)
        env = env_for(tmp, not everything)
        for block, how, needs in BLOCKS:
            if how == "all" and everything:
                how = "run"
            if how == "terminal":
                profile = os.path.join(copy, "MACHINE.TOM")
                if "MACHINE.TOM" in needs:
                    # What KCAPTURE wrote on DOS (CR LF lines), copied over.
                    data = open(os.path.join(copy, "profiles", "dosbox.toml"),
                                "rb").read()
                    with open(profile, "wb") as f:
                        f.write(data.replace(b"\n", b"\r\n"))
                terminal_block(t, block, copy, env, tmp)
                if "MACHINE.TOM" in needs:
                    os.remove(profile)  # the user's own file, not the README's
                log = os.path.join(tmp, "apt-get.log")
                if "install-deps" in needs and not everything:
                    asked = set(open(log).read().split()) \
                        if os.path.exists(log) else set()
                    t.check("%r: installs what the build needs" % block,
                            {"cmake", "g++", "libtomlplusplus-dev"} <= asked,
                            sorted(asked))
                    t.check("%r: installs none of the tests' tools" % block,
                            not asked & NOT_FOR_RUNNING,
                            sorted(asked & NOT_FOR_RUNNING))
            elif how in ("run", "stubbed"):
                run_block(t, block, copy, env)
            elif how == "diskette":
                diskette_block(t, block, copy, env, tmp, needs[0])
            elif how == "serve":
                serve_block(t, block, copy, env, needs)
            elif how in ("all", "suite"):
                # scripts/test runs this test; the others take long.
                scripts_named(t, block, copy)
            elif how == "dos":
                for need in needs:
                    t.check("%r: %s built" % (block, need),
                            os.path.isfile(os.path.join(copy, need)))
            left = untracked(copy)
            t.check("%r: nothing untracked in the source tree" % block,
                    left == "", left)
        gallery = os.path.join(copy, "build-web", "gallery", "index.html")
        t.check("the gallery beside the site links to it",
                os.path.isfile(gallery) and
                'href="../site/index.html#machine=default"' in
                open(gallery, encoding="utf-8").read())
        for name, start in MAKES.items():
            path = os.path.join(copy, name)
            t.check("made %s" % name, os.path.isfile(path) and
                    open(path, "rb").read(len(start)) == start)
    print("all passed" if not t.failures else "%d failed" % t.failures)
    return 1 if t.failures else 0


if __name__ == "__main__":
    sys.exit(main())
