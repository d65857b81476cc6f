#!/usr/bin/env python3
"""Hostile texts through every output of korvane-sim: a profile whose file
name, description, keys and values and whose screen cells carry terminal
escapes, control bytes, bytes 80h-FFh, markup, Markdown, line breaks and
javascript: URLs. Nothing reaches the error lines, the list of profiles,
the reports (text, Markdown, HTML), the HTML picture, the gallery (index
and pages) or the terminal front-end's end-of-run screen raw: every output
is valid UTF-8 without control bytes (but its own line breaks), markup and
links are the program's own.

usage: hostile_output_test.py KORVANE-SIM
"""
import html.parser
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "support"))
from check import Test  # noqa: E402

# The texts, as TOML escapes (a profile's text), one of each kind.
HOSTILE = [
    r"\u001b]0;owned\u0007",           # OSC: the terminal's title
    r"\u001b[2J\u001b[31m",            # CSI: clear, colour
    r"\u009b2J",                       # C1 CSI
    r"a\rb\u0000c\u007f",              # CR, NUL, DEL
    r"line\nbreak",
    r"<script>alert(1)</script><img src=x onerror=alert(1)>",
    r"| a | b |",
    r"```",
    r"`code`",
    r"javascript:alert(document.domain)",
    r"[x](javascript:alert(1)) *em* _u_ # h &amp; \"q\" 'a'",
    r"[url=javascript:alert(1)]x[/url]",
]
DESCRIPTION = " ".join(HOSTILE)
# A file name holds what a TOML text cannot: bytes that are not UTF-8.
NAME = (b"javascript:alert(document.domain)#?%<b>\"'\x1b]0;x\x07\n\x80\xff"
        b".toml")
# The Software page shows the currency symbol's bytes as the screen's
# characters: 80h, 82h, 9Dh (the program shows no control byte there).
PROFILE = ('inherit = "default"\ndescription = "%s"\n[country]\n'
           'currency_symbol = "\\u00c7\\u00e9\\u00a5"\n'
           % DESCRIPTION)
GLYPHS = "\u00c7\u00e9\u00a5"
CONTROL = re.compile(r"[\x00-\x08\x0b-\x1f\x7f-\x9f]")


def safe(data, lines=True):
    """Why data (bytes) is not safe text: "" when it is."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        return "not UTF-8: %s" % e
    m = CONTROL.search(text if lines else text.replace("\n", "\x01"))
    return "a control character %r at %d: %r" % (
        m.group(), m.start(), text[max(0, m.start() - 40):m.start() + 40]
    ) if m else ""


class Markup(html.parser.HTMLParser):
    """The tags and the href/src values of an HTML page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.links = set(), []

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        for k, v in attrs:
            if k in ("href", "src"):
                self.links.append(v)


def check_html(t, what, data, own_tags):
    t.check(what + ": safe", not safe(data), safe(data))
    p = Markup()
    p.feed(data.decode("utf-8", "replace"))
    t.check(what + ": only its own tags", p.tags <= own_tags,
            sorted(p.tags - own_tags))
    for link in p.links:
        t.check(what + ": a relative link without a scheme",
                not urllib.parse.urlsplit(link).scheme, link)
    return p.links


def run(sim, *args, **kw):
    return subprocess.run([sim, *args], capture_output=True, **kw)


def test_error_lines(t, sim, tmp):
    cases = {
        "unknown key": '"%s" = 1\n' % DESCRIPTION,
        "inherit": 'inherit = "%s"\n' % DESCRIPTION,
        "port64": 'inherit = "default"\n[keyboard]\nport64 = "%s"\n'
                  % DESCRIPTION,
        "serial port": 'inherit = "default"\n[serial."%s"]\nbase = 0x3F8\n'
                       % DESCRIPTION,
        "file name": "[bios\n",
    }
    os.mkdir(os.path.join(tmp, b"errors"))
    for what, text in cases.items():
        path = os.path.join(tmp, b"errors", NAME)
        with open(path, "wb") as f:
            f.write(text.encode())
        p = run(sim, "--headless", "--profile", path, "--keys", "Y")
        t.check("error line, %s: refused" % what, p.returncode == 2, p)
        err = p.stderr
        t.check("error line, %s: one safe line" % what,
                err.count(b"\n") == 1 and not safe(err),
                safe(err) or err)
    # A whole key of 100,000 bytes is cut in the error line.
    path = os.path.join(tmp, b"long.toml")
    with open(path, "w") as f:
        f.write('"%s" = 1\n' % ("k" * 100000))
    err = run(sim, "--headless", "--profile", path, "--keys", "Y").stderr
    t.check("error line: a long key cut",
            b"... (100000 bytes)" in err and len(err) < 300, err[:400])


def test_list_profiles(t, sim):
    p = run(sim, "--list-profiles")
    t.check("--list-profiles: safe", p.returncode == 0 and not safe(p.stdout),
            safe(p.stdout))


def test_reports(t, sim, profile):
    for fmt in ("text", "md", "html"):
        p = run(sim, "--report", "--format", fmt, "--profile", profile)
        t.check("report %s: made" % fmt, p.returncode == 0, p.stderr)
        out = p.stdout
        if fmt == "html":
            check_html(t, "report html", out,
                       {"html", "head", "meta", "title", "style", "body",
                        "h1", "h2", "p", "br", "section", "pre", "span"})
            continue
        t.check("report %s: safe" % fmt, not safe(out), safe(out))
        text = out.decode("utf-8", "replace")
        first = text.split("\n")[0]
        # The description stays on the first line, whole.
        t.check("report %s: the description on one line" % fmt,
                "owned" in first and "onerror" in first and
                "[/url]" in first.replace("\\", ""), first)
        t.check("report %s: the Software page's cells as their glyphs"
                % fmt, GLYPHS in text, text[:3000])
        if fmt == "md":
            # No markup or link of the description acts; every page's
            # heading stands outside the code blocks.
            t.check("report md: markup escaped",
                    re.search(r"(?<!\\)[<`|*_\[]", first) is None, first)
            headings, fence = [], None
            for line in text.split("\n"):
                m = re.match(r"(`{3,})$", line)
                if m and (fence is None or m.group(1) == fence):
                    fence = None if fence else m.group(1)
                elif fence is None and line.startswith("## "):
                    headings.append(line)
            t.check("report md: every page outside the code blocks",
                    len(headings) >= 9 and fence is None, headings)


def test_picture(t, sim, tmp, profile):
    out = os.path.join(tmp, "picture.html")
    p = run(sim, "--headless", "--profile", profile, "--keys",
            "C,wait:1500,Down,wait:1500", "--format", "html", "--output", out)
    t.check("HTML picture: made", p.returncode == 0, p.stderr)
    with open(out, "rb") as f:
        data = f.read()
    check_html(t, "HTML picture", data,
               {"html", "head", "meta", "title", "style", "body", "pre",
                "span"})
    t.check("HTML picture: the cells as their glyphs",
            GLYPHS.encode() in data)


def test_gallery(t, sim, tmp, profile):
    gallery = os.path.join(tmp, "gallery")
    p = run(sim, "--gallery", gallery, "--profile", profile)
    t.check("gallery: made", p.returncode == 0, p.stderr)
    files = sorted(os.listdir(gallery))
    t.check("gallery: safe file names",
            all(re.fullmatch(r"[A-Za-z0-9_][A-Za-z0-9._-]*", f)
                for f in files), files)
    own = {"html", "head", "meta", "title", "style", "body", "h1", "h2",
           "h3", "p", "table", "thead", "tbody", "tr", "th", "td", "b", "br",
           "em", "a", "img", "section", "div", "pre", "span", "nav"}
    for f in files:
        if not f.endswith(".html"):
            continue
        with open(os.path.join(gallery, f), "rb") as fh:
            links = check_html(t, "gallery " + f, fh.read(), own)
        for link in links:
            target = urllib.parse.unquote(urllib.parse.urlsplit(link).path)
            # A link within the page names one of the program's anchors.
            t.check("gallery %s: link %s reaches its file" % (f, link),
                    target in files or (not target and re.fullmatch(
                        r"#[A-Za-z0-9_-]+", link)), files)
    p = run(sim, "--gallery", "")
    t.check("--gallery '': refused", p.returncode == 2 and
            p.stderr == b"korvane-sim: --gallery needs a directory name\n",
            p)


def test_terminal(t, sim, profile):
    """The terminal front-end on the Software page, ended by SIGTERM: what
    reaches the terminal is ncurses' own sequences, and the screen printed
    at the end holds only colour sequences and the cells' glyphs."""
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.environ.pop("NO_COLOR", None)
        os.execv(sim, [sim, "--profile", profile])
    import fcntl
    import termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
    os.kill(pid, signal.SIGWINCH)
    out = b""

    def read_for(seconds):
        nonlocal out
        end = time.time() + seconds
        while time.time() < end:
            r, _, _ = select.select([fd], [], [], 0.05)
            if r:
                try:
                    out += os.read(fd, 65536)
                except OSError:
                    return
    read_for(1.5)
    os.write(fd, b"C")
    read_for(2.0)
    os.write(fd, b"\x1b[B")  # Down: the Software page
    read_for(2.0)
    os.kill(pid, signal.SIGTERM)
    read_for(2.0)
    os.waitpid(pid, 0)
    os.close(fd)
    t.check("terminal: no OSC, BEL or C1 reached it",
            b"\x1b]" not in out and b"\x07" not in out and
            b"\xc2\x9b" not in out, out[-2000:])
    end = out.rfind(b"\x1b[?1049l")
    t.check("terminal: the full-screen mode left", end >= 0, out[-500:])
    final = out[end + len(b"\x1b[?1049l"):]
    # What ncurses sends on leaving (the title put back, the keypad's
    # mode) comes before the screen.
    final = re.sub(rb"^(\x1b\[[?0-9;]*[A-Za-ln-z]|\x1b[>=]|\r)*", b"", final)
    final = re.sub(rb"\x1b\[[0-9;]*m|\x1b\(B", b"", final)
    final = final.replace(b"\r\n", b"\n")
    t.check("terminal: the end-of-run screen is safe", not safe(final),
            safe(final))
    t.check("terminal: the end-of-run screen shows the Software page",
            GLYPHS.encode() in final, final[-3000:])


def main():
    sim = os.path.abspath(sys.argv[1])
    t = Test()
    with tempfile.TemporaryDirectory() as tmp:
        tmpb = tmp.encode()
        profile = os.path.join(tmpb, NAME)
        with open(profile, "wb") as f:
            f.write(PROFILE.encode())
        test_error_lines(t, sim, tmpb)
        test_list_profiles(t, sim)
        test_reports(t, sim, profile)
        test_picture(t, sim, tmp, profile)
        test_gallery(t, sim, tmp, profile)
        test_terminal(t, sim, profile)
    print("hostile outputs: %d failure(s)" % t.failures)
    return 1 if t.failures else 0


if __name__ == "__main__":
    sys.exit(main())
