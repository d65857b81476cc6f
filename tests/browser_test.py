#!/usr/bin/env python3
"""The gallery in a real browser: headless Chromium opens the gallery of
every built-in machine. Its screenshot shows the thumbnails at half size
or more; scrolled down and to the right, the header row and the machine
column are still in view; each thumbnail opens its HTML twin; screens
that are the same on every machine are shown once. Skipped (exit 77)
when no headless Chromium is installed; KORVANE_BROWSER names one
elsewhere, KORVANE_SHOTS a folder to keep the screenshot in.

usage: browser_test.py KORVANE-SIM
"""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "support"))
from check import Test  # noqa: E402
from chromium import find_browser  # noqa: E402

SKIP = 77
BLUE = b"\x00\x00\xaa"  # the frame's background, kept by the thumbnails
WIDTH, HEIGHT = 1600, 1000

# After the load: scroll far down and right, then note where the header
# row and the machine column are and how wide the thumbnails show.
PROBE = """<script>
window.addEventListener('load', function () {
  window.scrollTo(2500, 3000);
  var r = {x: window.scrollX, y: window.scrollY};
  var head = document.querySelector('thead th:last-child');
  r.head_top = head.getBoundingClientRect().top;
  var rows = document.querySelectorAll('tbody th.machine');
  for (var i = 0; i < rows.length; ++i) {
    var b = rows[i].getBoundingClientRect();
    if (b.top > head.getBoundingClientRect().bottom && b.top < innerHeight) {
      r.machine_left = b.left;
      break;
    }
  }
  r.widths = Array.from(document.querySelectorAll('img'),
                        function (im) { return im.getBoundingClientRect().width; });
  document.body.setAttribute('data-probe', JSON.stringify(r));
});
</script></body>"""


def chrome(exe, tmp, *args):
    cmd = [exe, "--headless", "--disable-gpu", "--hide-scrollbars",
           "--window-size=%d,%d" % (WIDTH, HEIGHT),
           "--user-data-dir=" + os.path.join(tmp, "profile")]
    if os.geteuid() == 0:
        cmd.append("--no-sandbox")
    return subprocess.run(cmd + list(args), capture_output=True, text=True,
                          timeout=120)


def blue_stretches(shot):
    """Widths of the runs of screenshot columns that cross a thumbnail's
    blue frame (many pixels of it)."""
    w, h = map(int, subprocess.run(
        ["identify", "-format", "%w %h", shot], capture_output=True,
        text=True, check=True).stdout.split())
    rgb = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    blue_in = [0] * w
    for y in range(h):
        row = rgb[y * w * 3:(y + 1) * w * 3]
        for x in range(w):
            if row[x * 3:x * 3 + 3] == BLUE:
                blue_in[x] += 1
    runs, n = [], 0
    for x in range(w + 1):
        if x < w and blue_in[x] >= 8:
            n += 1
        else:
            if n >= 50:
                runs.append(n)
            n = 0
    return runs


def main():
    sim = sys.argv[1]
    exe = find_browser()
    if not exe:
        print("SKIPPED: no headless Chromium (the Debian package "
              "chromium-headless-shell, installed by scripts/install-deps)")
        return SKIP
    t = Test()
    with tempfile.TemporaryDirectory() as tmp:
        gallery = os.path.join(tmp, "gallery")
        p = subprocess.run([sim, "--gallery", gallery], capture_output=True,
                           text=True)
        t.check("gallery exits 0", p.returncode == 0, p.stderr)
        index_path = os.path.join(gallery, "index.html")
        index = open(index_path, encoding="utf-8").read()
        table, _, shared = index.partition("</table>")
        heads = [html.unescape(h) for h in
                 re.findall(r"<th>([^<]*)</th>", table)]
        t.check("a column for the start-up warning", "Start-up" in heads,
                heads)
        for page in ("Help", "About", "Quit"):
            t.check("%s is no column" % page, page not in heads, heads)
            t.check("%s shown once below the table" % page,
                    shared.count("<h3>%s</h3>" % page) == 1)
        t.check("no cell says there is no further screen",
                "no further screen" not in index)
        links = re.findall(r'<a href="([^"]+)"><img src="([^"]+)"', index)
        t.check("each thumbnail opens its HTML twin", links and all(
            a.endswith(".html") and b == a[:-5] + "-small.png"
            for a, b in links), links[:3])
        t.check("every file linked is there", all(
            os.path.exists(os.path.join(gallery, html.unescape(f)))
            for f in re.findall(r'(?:href|src)="([^"#][^"]*)"', index)))

        # Rows grouped, in this order, each row in the machine index.
        groups = re.findall(r'<tr class="group" id="group-(\w+)">', index)
        t.check("the groups in order", groups == ["historic", "emulator",
                                                  "scenario"], groups)
        rows = re.findall(r'<tr id="(machine-[^"]+)">', index)
        group_of = {}
        for part in re.split(r'<tr class="group" id="group-', table)[1:]:
            for r in re.findall(r'<tr id="(machine-[^"]+)">', part):
                group_of[r] = part.split('"', 1)[0]
        t.check("the PCjr a historic PC",
                group_of.get("machine-ibm-pcjr") == "historic")
        t.check("DOSBox an emulator set-up",
                group_of.get("machine-dosbox") == "emulator")
        t.check("xms_allocated a test scenario",
                group_of.get("machine-xms_allocated") == "scenario")
        nav = index.split("</nav>", 1)[0]
        t.check("every row in the machine index", rows and all(
            'href="#%s"' % r in nav for r in rows), rows[:3])
        twins = re.findall(r'<a href="(all-[^"]+\.html)">', index)
        t.check("a page shared by all links back to their section",
                twins and all('href="index.html#shared"' in open(
                    os.path.join(gallery, f), encoding="utf-8").read()
                    for f in twins), twins[:2])

        shot = os.path.join(tmp, "shot.png")
        p = chrome(exe, tmp, "--screenshot=" + shot, "file://" + index_path)
        if t.check("%s made a screenshot" % exe, p.returncode == 0 and
                   os.path.exists(shot), p.stderr[-2000:]):
            runs = blue_stretches(shot)
            t.check("the screenshot shows thumbnails", len(runs) >= 2, runs)
            t.check("thumbnails at half size or more (320 pixels)",
                    runs and min(runs) >= 310, runs)
            keep = os.environ.get("KORVANE_SHOTS")
            if keep:
                shutil.copy(shot, os.path.join(keep, "gallery.png"))

        probe_path = os.path.join(gallery, "probe.html")
        with open(probe_path, "w", encoding="utf-8") as f:
            f.write(index.replace("</body>", PROBE))
        p = chrome(exe, tmp, "--dump-dom", "file://" + probe_path)
        m = re.search(r'data-probe="([^"]*)"', p.stdout)
        t.check("the probe ran", m, p.stderr[-2000:])
        if m:
            r = json.loads(html.unescape(m.group(1)))
            t.check("the page scrolled", r["x"] > 0 and r["y"] > 0, r)
            t.check("scrolled down, the header row stays at the top",
                    abs(r["head_top"]) < 1, r["head_top"])
            t.check("scrolled right, the machine column stays at the left",
                    r.get("machine_left") is not None and
                    abs(r["machine_left"]) < 1, r.get("machine_left"))
            t.check("every thumbnail shows 320 pixels wide",
                    r["widths"] and min(r["widths"]) >= 320,
                    min(r["widths"] or [0]))
    print("all passed" if not t.failures else "%d failed" % t.failures)
    return 1 if t.failures else 0


if __name__ == "__main__":
    sys.exit(main())
