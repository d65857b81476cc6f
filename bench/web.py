#!/usr/bin/env python3
"""Figures of the browser site (no test asserts them):
- its size, each file gzip-compressed as a server would send it;
- the time from navigation to the first drawn screen, cold (a new
  browser) and on reloads;
- the CPU the tab takes while the program waits on the Hardware page
  with its clock running, over SECONDS, as a share of one core (all the
  browser's processes, and how much more that is than with an empty
  page).

usage: web.py SITE-DIR [SECONDS]
"""
import gzip
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
from chromium import Server, find_browser  # noqa: E402
from web_cdp import Browser  # noqa: E402

FIRST = ("new Promise(function (done) { (function poll() {"
         " var e = performance.getEntriesByName('korvane-first-screen');"
         " if (e.length) done(e[0].startTime); else setTimeout(poll, 5);"
         " })(); })")


def site_size(site):
    raw = packed = 0
    for name in sorted(os.listdir(site)):
        data = open(os.path.join(site, name), "rb").read()
        raw += len(data)
        packed += len(gzip.compress(data, 9))
    return raw, packed


def cpu_share(b, seconds):
    pids = b.pids()
    c0, t0 = b.cpu_seconds(pids), time.monotonic()
    time.sleep(seconds)
    c1, t1 = b.cpu_seconds(pids), time.monotonic()
    return 100.0 * (c1 - c0) / (t1 - t0)


def main():
    site = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    path = find_browser()
    if not path:
        print("web: no headless Chromium (chromium-headless-shell)")
        return 1
    raw, packed = site_size(site)
    print("site: %d files, %.0f KB, %.0f KB gzip-compressed (goal 1536 KB)"
          % (len(os.listdir(site)), raw / 1024, packed / 1024))
    srv = Server(site)
    b = Browser(path)
    try:
        url = srv.url + "index.html#machine=default"
        b.navigate(url)
        cold = b.evaluate(FIRST)
        warm = []
        for _ in range(5):
            b.navigate("about:blank")
            b.wait_for("location.href === 'about:blank'")
            b.navigate(url)
            b.wait_for("document.readyState !== 'loading' && "
                       "location.href.indexOf('index.html') >= 0")
            warm.append(b.evaluate(FIRST))
        print("first screen: %.0f ms cold, %.0f ms on reload (median of %d;"
              " goal under 1000 ms)" % (cold, statistics.median(warm),
                                        len(warm)))
        b.wait_for("!!window.korvaneTest && korvaneTest.state() === 'waiting'")
        b.evaluate("korvaneTest.key('C', true)")
        time.sleep(0.2)
        b.evaluate("korvaneTest.key('C', false)")
        time.sleep(3)  # the About page, then the Hardware page
        page = b.evaluate("document.getElementById('text').textContent"
                          ".split('\\n')[1]")
        busy = cpu_share(b, seconds)
        b.navigate("about:blank")
        time.sleep(1)
        empty = cpu_share(b, seconds)
        print("idle tab: %.2f%% of a core over %.0f s, %.2f%% more than an"
              " empty page (%.2f%%; goal under 1%%) on: %s"
              % (busy, seconds, busy - empty, empty, (page or "").strip()))
    finally:
        b.close()
        srv.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
