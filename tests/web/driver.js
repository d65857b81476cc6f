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
  } finally {
    await browser.close();
  }
  process.stdout.write(JSON.stringify(result));
}

main().catch((e) => {
  process.stdout.write(JSON.stringify({ error: String(e && e.stack ? e.stack : e) }));
  process.exit(1);
});
