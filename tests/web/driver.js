#!/usr/bin/env node
// The browser front-end in headless Chromium (puppeteer-core against the
// installed browser), driven through the page's test hook
// window.korvaneTest.
//
//   node driver.js < JOB.json > RESULT.json
//
// JOB: {"url", "browser", "settle_ms", "runs": [RUN]}, each RUN
//   {"machine": NAME} or {"file": {"name", "text"}}, and "keys": [KEY];
//   in the machine time the page drives, or with "real": true in real
//   time, each key typed on the browser's keyboard (not through the hook),
//   held "tap_ms" of wall time "pause_ms" after the program
//   came to rest, and each screen awaited until it shows "expect"[i]
//   ({"cells", "masked": [cell index]} or null).
// Each run gets a page of its own. RESULT: {"version", "machines" (the
// hook's list, from the first page), "outside" (requests that left the
// page's origin), "errors" (uncaught errors on the pages), "runs": [{
//   "start": the start's answer, "shown": whether the page's text holds its
//   error, "screens": [{"after": null or KEY, "settled": "idle" | "shown" |
//   "ended" | "timeout", "cells", "state", "exit"}], "error": what stopped
//   the run}]}
// screens[0] is the first screen once the program waits for a key; each
// further one follows a key, pressed and released. A failure
// of the driver itself is {"error": text} and exit status 1.
"use strict";

const puppeteer = require("puppeteer-core");

function readJob() {
  return new Promise((resolve, reject) => {
    let text = "";
    process.stdin.setEncoding("utf8");
    process.stdin.on("data", (d) => (text += d));
    process.stdin.on("end", () => {
      try {
        resolve(JSON.parse(text));
      } catch (e) {
        reject(e);
      }
    });
  });
}

// In the page: until the program has waited for a key long enough, has
// ended, or ms of wall time passed.
async function settle(ms) {
  const t = window.korvaneTest;
  let poll;
  const ended = new Promise((resolve) => {
    const look = () => {
      if (t.state() === "ended") resolve("ended");
      else poll = setTimeout(look, 20);
    };
    look();
  });
  const late = new Promise((resolve) => setTimeout(() => resolve("timeout"), ms));
  const how = await Promise.race([t.idle().then(() => "idle"), ended, late]);
  clearTimeout(poll);
  return how;
}

// In the page, for a run in real time: until the screen shows want (its
// cells but those at the indices of masked), the program has ended, or ms
// of wall time passed.
async function awaitScreen(want, masked, ms) {
  const t = window.korvaneTest;
  const skip = new Set(masked);
  const until = performance.now() + ms;
  for (;;) {
    const cells = t.cells();
    const same = (c, i) => skip.has(i) || (c[0] === want[i][0] && c[1] === want[i][1]);
    if (cells.length === want.length && cells.every(same)) return "shown";
    if (t.state() === "ended") return "ended";
    if (performance.now() > until) return "timeout";
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Until the run's screen i has come.
function settleRun(page, job, r, i) {
  const want = r.real && r.expect ? r.expect[i] : null;
  if (want) return page.evaluate(awaitScreen, want.cells, want.masked, job.settle_ms);
  return page.evaluate(settle, job.settle_ms);
}

// The browser's key (KeyboardEvent.code) of a key script name.
function browserKey(name) {
  const named = {
    Up: "ArrowUp", Down: "ArrowDown", Left: "ArrowLeft", Right: "ArrowRight",
    PgUp: "PageUp", PgDn: "PageDown", Esc: "Escape", Ins: "Insert", Del: "Delete",
  };
  if (named[name]) return named[name];
  if (/^[A-Z]$/.test(name)) return "Key" + name;
  if (/^[0-9]$/.test(name)) return "Digit" + name;
  return name; // F1-F12, Enter, Escape, Home, End, ...
}

function screenOf(page, after, settled) {
  return page.evaluate(
    (after, settled) => {
      const t = window.korvaneTest;
      const state = t.state();
      return {
        after,
        settled,
        cells: t.cells(),
        state,
        exit: state === "ended" ? t.exitCode() : null,
      };
    },
    after,
    settled,
  );
}

async function run(browser, job, r, result) {
  const page = await browser.newPage();
  const origin = new URL(job.url).origin;
  page.on("request", (q) => {
    const u = q.url();
    if (!u.startsWith(origin + "/") && !/^(data|blob):/.test(u)) result.outside.push(u);
  });
  page.on("pageerror", (e) => result.errors.push(String(e && e.message ? e.message : e)));
  const out = { start: null, shown: null, screens: [] };
  try {
    await page.goto(job.url, { waitUntil: "load" });
    await page.waitForFunction(() => window.korvaneTest, { timeout: job.settle_ms });
    if (result.machines === null) result.machines = await page.evaluate(() => window.korvaneTest.machines());
    // Machine time driven by the page where the hook offers it: the run
    // then matches the simulated PC's headless one.
    await page.evaluate((real) => {
      const t = window.korvaneTest;
      if (typeof t.virtualTime === "function") t.virtualTime(!real);
    }, !!r.real);
    out.start = await page.evaluate(
      (r) => (r.file ? window.korvaneTest.startFile(r.file.name, r.file.text) : window.korvaneTest.start(r.machine)),
      r,
    );
    if (!out.start || !out.start.ok) {
      const error = out.start && out.start.error;
      out.shown = !!error && (await page.evaluate((e) => document.body.innerText.includes(e), error));
      return out;
    }
    out.screens.push(await screenOf(page, null, await settleRun(page, job, r, 0)));
    for (const key of r.keys) {
      const last = out.screens[out.screens.length - 1];
      if (last.state === "ended" || last.settled === "timeout") break;
      if (r.real) {
        // In real time, as a person taps a key on the browser's keyboard:
        // once the program has come to rest and a moment later (the
        // program reads the keyboard port, and a tap while it draws is
        // gone before it looks).
        await page.evaluate(settle, job.settle_ms);
        await new Promise((res) => setTimeout(res, r.pause_ms));
        if (r.buttons) {
          // The page's on-screen key, pressed with the pointer.
          const b = await page.$(`#keys button[data-key="${key}"]`);
          if (!b) throw new Error("no on-screen button for " + key);
          await b.click({ delay: r.tap_ms });
        } else {
          const code = browserKey(key);
          await page.keyboard.down(code);
          await new Promise((res) => setTimeout(res, r.tap_ms));
          await page.keyboard.up(code);
        }
        out.screens.push(await screenOf(page, key, await settleRun(page, job, r, out.screens.length)));
        continue;
      }
      // Pressed and released at once: the page holds a key at least as
      // long as a headless run's press (100 ms of the machine's time), and
      // a wall-clock pause here would let virtual time run on with the key
      // down (into typematic repeats).
      await page.evaluate((k) => {
        window.korvaneTest.key(k, true);
        window.korvaneTest.key(k, false);
      }, key);
      out.screens.push(await screenOf(page, key, await settleRun(page, job, r, out.screens.length)));
    }
    return out;
  } catch (e) {
    out.error = String(e && e.message ? e.message : e);
    return out;
  } finally {
    await page.close();
  }
}

// ------------------------------------------------------------ the page as
// visitors use it: each check [name, ok, detail] in result.checks.

const fs = require("fs");
const path = require("path");
const sleepMs = (ms) => new Promise((r) => setTimeout(r, ms));

async function openPage(browser, result, url, setup) {
  const page = await browser.newPage();
  const origin = new URL(url).origin;
  page.on("request", (q) => {
    const u = q.url();
    if (!u.startsWith(origin + "/") && !/^(data|blob):/.test(u)) result.outside.push(u);
  });
  page.on("pageerror", (e) => result.errors.push(String(e && e.message ? e.message : e)));
  if (setup) await setup(page);
  await page.goto(url, { waitUntil: "load" });
  return page;
}
// The page's own start (the address, a file opened while loading), then
// its rest.
async function ready(page) {
  await page.waitForFunction(() => window.korvaneTest, { timeout: 20000 });
  await page.evaluate(() => window.korvaneTest.started());
  await rest(page);
}
// Until the program waits for a key (or has ended), at most 20 s.
function rest(page) {
  return page.evaluate(() => Promise.race([
    window.korvaneTest.idle(), new Promise((r) => setTimeout(r, 20000))]));
}
// A key as a keyboard of some layout types it: key (the character) and
// code (the place), down and up, to whatever has the focus.
async function typeKey(page, key, code) {
  await page.evaluate((key, code) => {
    const t = document.activeElement || document.body;
    for (const type of ["keydown", "keyup"])
      t.dispatchEvent(new KeyboardEvent(type, { key, code, bubbles: true, cancelable: true }));
  }, key, code);
  await sleepMs(150);
  await rest(page);
}
const caption = (page) => page.evaluate(() => {
  const row = (document.getElementById("text").textContent.split("\n")[1] || "").slice(14);
  const m = /\[([^\]]*)\]/.exec(row);
  return m ? m[1] : "";
});
const screenText = (page) => page.evaluate(() => document.getElementById("text").textContent);
const stateOf = (page) => page.evaluate(() => window.korvaneTest.state());
const activeId = (page) => page.evaluate(() => (document.activeElement && document.activeElement.id) || "");
const bodyText = (page) => page.evaluate(() => document.body.innerText);
async function upload(page, file) {
  const input = await page.$("#file");
  await input.uploadFile(file);
}
// Until the page's state or text says so, at most ms.
async function until(page, fn, arg, ms = 20000) {
  try {
    await page.waitForFunction(fn, { timeout: ms, polling: 50 }, arg);
    return true;
  } catch (e) {
    return false;
  }
}
const started = (page) => until(page, () => window.korvaneTest && window.korvaneTest.state() !== "ended" &&
  !document.getElementById("screen").hidden);

async function pageChecks(browser, job, result) {
  const c = job.checks;
  const out = [];
  const check = (name, ok, detail) => out.push([name, !!ok, detail === undefined ? null : detail]);
  const url = job.url;
  const run = async (name, fn) => {
    try {
      await fn();
    } catch (e) {
      check(name + ": ran", false, String(e && e.stack ? e.stack : e));
    }
  };

  // Focus after a failed load: the picker, then a good file.
  await run("focus", async () => {
    const page = await openPage(browser, result, url);
    await ready(page);
    await upload(page, c.bad_file);
    await until(page, () => !document.getElementById("error").hidden);
    await page.select("#machine", "ibm-ps2-80");
    await started(page);
    await rest(page);
    await page.keyboard.press("KeyC");
    await sleepMs(1600);
    await rest(page);
    check("after a failed file, a machine picked: the screen has the focus", (await activeId(page)) === "screen",
      await activeId(page));
    check("after a failed file, a machine picked: C reaches the program",
      (await page.$eval("#machine", (s) => s.value)) === "ibm-ps2-80" && !(await screenText(page)).includes("Press <C>"),
      await screenText(page));
    await upload(page, c.bad_file);
    await until(page, () => !document.getElementById("error").hidden);
    await upload(page, c.good_file);
    await started(page);
    await rest(page);
    check("after a failed file, a good one: the screen has the focus", (await activeId(page)) === "screen",
      await activeId(page));
    await page.keyboard.press("KeyC");
    await sleepMs(1600);
    await rest(page);
    check("after a failed file, a good one: C reaches the program", !(await screenText(page)).includes("Press <C>"));
    // Browser keys the program does not use stay the browser's.
    const kept = await page.evaluate(() => ["F2", "F5", "F9", "F11", "F12", "F1", "F10", "PageDown"].map((k) => {
      const e = new KeyboardEvent("keydown", { key: k, code: k, bubbles: true, cancelable: true });
      document.getElementById("screen").dispatchEvent(e);
      document.getElementById("screen").dispatchEvent(new KeyboardEvent("keyup", { key: k, code: k, bubbles: true }));
      return k + (e.defaultPrevented ? ":page" : ":browser");
    }));
    check("F2, F5, F9, F11, F12 stay the browser's; F1, F10, Page Down are the PC's",
      kept.join(" ") === "F2:browser F5:browser F9:browser F11:browser F12:browser F1:page F10:page PageDown:page",
      kept.join(" "));
    await page.close();
  });

  // Layouts where key and code differ.
  await run("layouts", async () => {
    const page = await openPage(browser, result, url);
    await ready(page);
    await page.focus("#screen");
    await typeKey(page, "c", "KeyC");
    await sleepMs(1500);
    await rest(page);
    await typeKey(page, "F10", "F10");
    await typeKey(page, "z", "KeyY"); // German: Z where an English keyboard has Y
    check("German keyboard: Z does not answer the quit prompt", (await stateOf(page)) !== "ended");
    await typeKey(page, "y", "KeyZ"); // and Y where it has Z
    check("German keyboard: Y quits", (await stateOf(page)) === "ended" &&
      (await page.evaluate(() => window.korvaneTest.exitCode())) === 0, await stateOf(page));
    await page.close();
    const fr = await openPage(browser, result, url + "#machine=win31_enhanced");
    await ready(fr);
    await fr.focus("#screen");
    await typeKey(fr, "c", "KeyC");
    await sleepMs(1500);
    await rest(fr);
    const warning = await screenText(fr);
    await typeKey(fr, "q", "KeyA"); // French: Q where an English keyboard has A
    check("French keyboard: Q does not answer the Windows warning",
      (await stateOf(fr)) !== "ended" && warning.includes("Press <I>"), warning);
    await typeKey(fr, "a", "KeyQ");
    check("French keyboard: A aborts at the Windows warning", (await stateOf(fr)) === "ended" &&
      (await fr.evaluate(() => window.korvaneTest.exitCode())) === 1, await stateOf(fr));
    // The end: said in words, announced, and Enter runs it again.
    const end = await fr.$eval("#ended-text", (e) => e.textContent);
    check("the end in words, no exit code", end && !/exit code/.test(end), end);
    check("the end announced", (await fr.$eval("#live", (e) => e.textContent)).includes(end));
    await fr.keyboard.press("Enter");
    check("Enter at the end runs the machine again", await started(fr));
    await fr.close();
  });

  // Phones, upright and on their side: every key a screen asks for on
  // screen, no scrolling, the screen as large as the width (or height).
  for (const [w, h] of [[390, 844], [844, 390]]) {
    await run("phone " + w + "x" + h, async () => {
      const page = await openPage(browser, result, url, (p) =>
        p.setViewport({ width: w, height: h, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }));
      await ready(page);
      const m = await page.evaluate(() => {
        const r = (e) => e.getBoundingClientRect();
        const keys = [...document.querySelectorAll("#keys button")].map((b) => {
          const x = r(b);
          return { key: b.dataset.key, inside: x.top >= 0 && x.left >= 0 && x.bottom <= innerHeight && x.right <= innerWidth };
        });
        const s = r(document.getElementById("canvas"));
        return { keys, scroll: document.documentElement.scrollHeight - innerHeight, w: s.width, h: s.height, iw: innerWidth, ih: innerHeight };
      });
      const name = "phone " + w + "x" + h;
      const want = ["C", "T", "I", "A", "Y", "N", "PgDn", "F1", "F10", "Up", "Down"];
      const seen = m.keys.filter((k) => k.inside).map((k) => k.key);
      check(name + ": every key a screen asks for on screen", want.every((k) => seen.includes(k)), m.keys);
      check(name + ": nothing to scroll", m.scroll <= 0, m.scroll);
      check(name + ": the screen as wide (upright) or as high (on its side) as it can be",
        w < h ? m.w >= 0.95 * m.iw : m.h >= 0.8 * m.ih, m);
      // The keys tapped: C, then Down.
      const tap = async (k) => {
        const b = await page.$(`#keys button[data-key="${k}"]`);
        const box = await b.boundingBox();
        await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
        await sleepMs(80);
        await page.touchscreen.touchEnd();
        await sleepMs(150);
        await rest(page);
      };
      await tap("C");
      await sleepMs(1500);
      await rest(page);
      await tap("Down");
      check(name + ": tapped C and Down reach the program", (await caption(page)) === "Software", await caption(page));
      await page.close();
    });
  }

  // A file opened and a key typed while the program loads.
  await run("loading", async () => {
    let held = null;
    const page = await openPage(browser, result, url, async (p) => {
      await p.setRequestInterception(true);
      p.on("request", (q) => {
        if (q.url().endsWith("korvane.wasm") && !held) held = q;
        else q.continue();
      });
    });
    const indicator = await page.$eval("#loading", (e) => !e.hidden && e.textContent);
    check("loading: an indicator while the program loads", indicator && /Loading/.test(indicator), indicator);
    await upload(page, c.good_file);
    await page.keyboard.down("KeyC");
    await sleepMs(80);
    await page.keyboard.up("KeyC");
    for (let i = 0; i < 100 && !held; ++i) await sleepMs(50);
    if (held) held.continue();
    await ready(page);
    await until(page, () => /\[Hardware\]/.test(document.getElementById("text").textContent), null, 8000);
    check("loading: the file opened while loading runs", (await page.title()).startsWith(path.basename(c.good_file)),
      await page.title());
    check("loading: the C typed while loading is taken", (await caption(page)) === "Hardware", await screenText(page));
    await page.close();
  });

  // Machines the page does not have.
  await run("names", async () => {
    for (const [name, like] of [["nonexistent-pc", null], ["IBM-PS2-80", "ibm-ps2-80"]]) {
      const page = await openPage(browser, result, url + "#machine=" + name);
      await page.waitForFunction(() => window.korvaneTest, { timeout: 20000 });
      await page.evaluate(() => window.korvaneTest.started());
      const text = await bodyText(page);
      check("#machine=" + name + ": said so in the page's words",
        text.includes("There is no built-in machine named \u201c" + name + "\u201d") &&
        (!like || text.includes("Did you mean " + like)) && !text.includes("korvane-sim"), text.slice(0, 400));
      check("#machine=" + name + ": the address kept, nothing started",
        (await page.evaluate(() => location.hash)) === "#machine=" + name &&
        (await page.$eval("#screen", (e) => e.hidden)), await page.evaluate(() => location.hash));
      await page.close();
    }
  });

  // A 2 GB file: refused before it is read; the next good file loads.
  await run("large file", async () => {
    const page = await openPage(browser, result, url);
    await ready(page);
    await upload(page, c.huge_file);
    await until(page, () => !document.getElementById("error").hidden, null, 5000);
    const text = await page.$eval("#error", (e) => e.textContent);
    check("a 2 GB file: refused with a message", /too large/.test(text) && !/korvane-sim/.test(text), text);
    await upload(page, c.good_file);
    check("a 2 GB file: the next good file loads", await started(page) &&
      (await page.title()).startsWith(path.basename(c.good_file)), await bodyText(page));
    // Your own machine picked again after a built-in one.
    await page.select("#machine", "clone-xt-mda");
    await until(page, () => document.title.startsWith("clone-xt-mda "));
    await page.select("#machine", "");
    await until(page, (t) => document.title.startsWith(t), path.basename(c.good_file));
    await rest(page);
    check("your own machine picked again runs your file",
      (await page.title()).startsWith(path.basename(c.good_file)) &&
      (await page.evaluate(() => document.getElementById("description").textContent)).includes(
        path.basename(c.good_file)), await page.title());
    await page.close();
  });

  // The picker: browsed with the keyboard, grouped, with history.
  await run("picker", async () => {
    const page = await openPage(browser, result, url);
    await ready(page);
    // Each machine under its group's title (historic PCs, emulator
    // set-ups, test scenarios), in the groups the profiles name.
    const grouped = await page.evaluate(() => {
      const want = window.korvaneTest.machines();
      const titles = ["Historic PCs", "Emulator set-ups", "Test scenarios"];
      return want.filter((m) => {
        const o = document.querySelector(`#machine option[value="${m.name}"]`);
        return !o || o.parentElement.label !== m.group || !titles.includes(m.group);
      }).map((m) => m.name);
    });
    check("the picker groups the machines: historic PCs, emulators, test scenarios", grouped.length === 0, grouped);
    await page.focus("#machine");
    check("with the picker focused, the screen says to click it to type",
      await page.$eval("#type-here", (e) => !e.hidden && e.getBoundingClientRect().height > 0));
    const before = await page.title();
    for (let i = 0; i < 3; ++i) await page.keyboard.press("ArrowDown");
    await sleepMs(300);
    const browsing = await page.title();
    const chosen = await page.$eval("#machine", (s) => s.value);
    const description = await page.$eval("#description", (e) => e.textContent);
    check("the picker browsed with arrows starts nothing", browsing === before, [before, browsing]);
    const want = c.descriptions[chosen] || "";
    check("the highlighted machine's whole description shown", description.startsWith(want), [chosen, description]);
    await page.keyboard.press("Enter");
    await started(page);
    check("Enter in the picker starts it", (await page.title()).startsWith(chosen + " "), await page.title());
    check("the address names it", (await page.evaluate(() => location.hash)) === "#machine=" + chosen);
    await page.goBack();
    await until(page, (t) => document.title.startsWith(t), "default ");
    check("Back returns to the machine before", (await page.title()).startsWith("default "), await page.title());
    await page.click("#fullscreen");
    const full = await until(page, () => document.fullscreenElement === document.getElementById("view"), null, 3000);
    check("Full screen shows the screen and its keys alone", full);
    if (full) await page.evaluate(() => document.exitFullscreen());
    check("a favicon of the page's own", (await page.$eval("link[rel=icon]", (l) => l.href)).startsWith("data:image/svg"));
    await page.close();
  });

  // A link to the same machine and page.
  await run("link", async () => {
    const page = await openPage(browser, result, url + "#machine=clone-xt-mda");
    await ready(page);
    await page.focus("#screen");
    await typeKey(page, "c", "KeyC");
    await sleepMs(1500);
    await rest(page);
    await typeKey(page, "ArrowDown", "ArrowDown");
    await typeKey(page, "ArrowDown", "ArrowDown");
    const live = await page.$eval("#live", (e) => e.textContent);
    check("the new page announced, its menu entry selected", /Memory page, menu entry 3 of \d+, selected/.test(live), live);
    await page.click("#link");
    await sleepMs(200);
    const link = await page.evaluate(() => location.href);
    check("the link names machine and page", /#machine=clone-xt-mda&page=memory$/.test(link), link);
    await page.close();
    const again = await openPage(browser, result, link);
    await ready(again);
    await until(again, () => /\[Memory\]/.test(document.getElementById("text").textContent), null, 15000);
    check("the link opens the same machine and page", (await caption(again)) === "Memory", await caption(again));
    await again.close();
  });

  // Downloads: the report in three formats and the screen as PNG.
  await run("downloads", async () => {
    const dir = c.download_dir;
    const cdp = await browser.target().createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: dir });
    const page = await openPage(browser, result, url);
    await ready(page);
    const got = async (name) => {
      for (let i = 0; i < 200; ++i) {
        const f = path.join(dir, name);
        if (fs.existsSync(f) && !fs.existsSync(f + ".crdownload")) return f;
        await sleepMs(100);
      }
      return null;
    };
    await page.click("#downloads summary");
    await page.click("#png");
    const png = await got("default.png");
    for (const f of ["text", "md", "html", "bbcode"]) {
      await page.click("#downloads summary"); // the menu closed after the last
      await page.click(`[data-report="${f}"]`);
      const ext = { text: "txt", md: "md", html: "html", bbcode: "bbcode.txt" }[f];
      const file = await got("default-report." + ext);
      // The same but for when and by what it was made.
      const made = (t) => t.replace(/Made on: [^<\n]*/, "Made on: -").replace(/Made by: [^<\n]*/, "Made by: -");
      const mine = file ? fs.readFileSync(file, "utf8") : "";
      check("the " + f + " report: korvane-sim --report's", file &&
        made(mine) === made(fs.readFileSync(c.reports[f], "utf8")) &&
        mine.includes("Made by: the System Korvane web page"), file);
    }
    const same = png && await page.evaluate(async (a, b) => {
      const pixels = async (b64) => {
        const blob = await (await fetch("data:image/png;base64," + b64)).blob();
        const im = await createImageBitmap(blob);
        const cv = new OffscreenCanvas(im.width, im.height);
        const x = cv.getContext("2d");
        x.drawImage(im, 0, 0);
        return [im.width, im.height, x.getImageData(0, 0, im.width, im.height).data];
      };
      const [p, q] = [await pixels(a), await pixels(b)];
      if (p[0] !== q[0] || p[1] !== q[1]) return "sizes " + p.slice(0, 2) + " / " + q.slice(0, 2);
      for (let i = 0; i < p[2].length; ++i) if (p[2][i] !== q[2][i]) return "pixel " + i / 4;
      return "same";
    }, fs.readFileSync(png).toString("base64"), fs.readFileSync(c.png).toString("base64"));
    check("the screen as PNG: the pixels of korvane-sim --format png", same === "same", same || "no download");
    // Your own machine's report, named after its file.
    await upload(page, c.good_file);
    await started(page);
    await page.click("#downloads summary");
    await page.click('[data-report="text"]');
    const stem = path.basename(c.good_file).replace(/\.[^.]*$/, "");
    const own = await got(stem + "-report.txt");
    const made = (t) => t.replace(/Made on: [^<\n]*/, "Made on: -").replace(/Made by: [^<\n]*/, "Made by: -");
    check("your own machine's report: korvane-sim --report's on the file", own &&
      made(fs.readFileSync(own, "utf8")) === made(fs.readFileSync(c.reports.file, "utf8")), own);
    await page.close();
  });

  // Opened as a file: one sentence, with the command that serves it.
  await run("file", async () => {
    const page = await browser.newPage();
    await page.goto("file://" + c.site + "/index.html", { waitUntil: "load" });
    await sleepMs(300);
    const text = await bodyText(page);
    check("opened as a file: told how to serve it", text.includes("python3 -m http.server -b 127.0.0.1 -d build-web/site") &&
      !/TypeError/.test(text), text.slice(0, 300));
    await page.close();
  });
  return out;
}

async function main() {
  const job = await readJob();
  const args = ["--disable-gpu", "--no-first-run"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: job.browser,
    headless: /headless-shell/.test(job.browser) ? "shell" : true,
    pipe: true,
    args,
  });
  const result = { version: await browser.version(), machines: null, outside: [], errors: [], runs: [] };
  try {
    for (const r of job.runs) result.runs.push(await run(browser, job, r, result));
    if (job.checks) result.checks = await pageChecks(browser, job, result);
  } finally {
    await browser.close();
  }
  process.stdout.write(JSON.stringify(result));
}

main().catch((e) => {
  process.stdout.write(JSON.stringify({ error: String(e && e.stack ? e.stack : e) }));
  process.exit(1);
});
