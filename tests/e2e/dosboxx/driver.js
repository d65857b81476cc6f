#!/usr/bin/env node
// DOSBox-X (npm package "emulators") headless under Node, driven over
// standard input and output for the end-to-end run.
//
//   node driver.js CONF FOLDER
//
// starts DOSBox-X with the configuration file CONF (its [autoexec] mounts
// C: on ".") and every file of FOLDER on that drive. Requests are JSON
// lines on standard input; each gets one JSON line back on standard output:
//   {"op": "key", "code": N, "down": true|false}   -> {}
//   {"op": "frame", "since": SEQ}  -> {"seq", "width", "height", "bytes"}
//        followed by that many bytes of RGB, or {"seq"} alone when no frame
//        came since SEQ (0 for the first)
//   {"op": "read", "path": "RC.TXT"}  -> {"base64"} or {"missing": true}
//   {"op": "stdout"}  -> {"lines": [the DOS console's lines so far]}
//   {"op": "exit"}    -> {} and the driver ends
// A failure is {"error": text}. When the emulator itself dies the driver
// writes {"crash": text} and ends with status 3.
"use strict";

const fs = require("fs");
const path = require("path");

// The protocol owns standard output: whatever the emulator logs goes to
// standard error.
const toStderr = (...args) => process.stderr.write(args.join(" ") + "\n");
console.log = console.info = console.warn = console.error = toStderr;
console.debug = () => {};

const dist = path.join(__dirname, "node_modules", "emulators", "dist") + "/";

// The emulator yields to Node (so that keys, frames and files get through)
// by unwinding its whole wasm call stack (asyncify) from its CPU loop, at
// most every 24 ms. Some of DOSBox-X's own calls into a nested CPU loop
// (its console device's ANSI sequences as CLS sends them, a program's files
// closed as it ends, ...) pass through call sites that the build did not
// instrument for that: a yield taken there returns into code that goes on
// as if nothing happened and ends in "RuntimeError: unreachable" or "null
// function" (the more often, the slower the emulator runs: on a loaded
// machine its loops take longer in wall time). A yield is therefore taken
// only when every wasm frame on the stack stands at an instrumented call;
// otherwise it is put off to the next check, a few emulated instructions
// later, once the nested loop has returned.
const wasm = fs.readFileSync(dist + "wdosbox-x.wasm");
const ASYNCIFY_STATE = 2; // the global that holds the asyncify state
const safeCall = new Map();
const YIELD_OVERDUE_MS = 10000;
let deferred = 0; // yields put off, reported on standard error at the end
process.on("exit", () => {
  process.stderr.write("yields put off: " + deferred + "\n");
});

function leb(p) {
  while (wasm[p] & 0x80) p++;
  return p + 1;
}

// Whether the call instruction at byte offset p is followed by the check
// that unwinds its function: i32.const index, global.get state,
// i32.const 1 (unwinding), i32.eq.
function instrumented(p) {
  if (wasm[p] === 0x10) p = leb(p + 1);
  else if (wasm[p] === 0x11) p = leb(leb(p + 1));
  else return false;
  if (wasm[p] !== 0x41) return false;
  p = leb(p + 1);
  return (
    wasm[p] === 0x23 &&
    wasm[p + 1] === ASYNCIFY_STATE &&
    wasm[p + 2] === 0x41 &&
    wasm[p + 3] === 0x01 &&
    wasm[p + 4] === 0x46
  );
}

function wasmFrames() {
  const limit = Error.stackTraceLimit;
  const prepare = Error.prepareStackTrace;
  Error.stackTraceLimit = Infinity;
  Error.prepareStackTrace = (_, frames) => frames;
  const holder = {};
  Error.captureStackTrace(holder);
  const frames = holder.stack;
  Error.stackTraceLimit = limit;
  Error.prepareStackTrace = prepare;
  return frames.filter((f) => String(f.getFileName()).startsWith("wasm:"));
}

let checked = false;
globalThis.korvaneMayYield = (sinceWakeUpMs) => {
  const frames = wasmFrames();
  if (!checked) {
    // The innermost frame is the build's own sleep calling out: if that is
    // not recognised, the pattern above does not fit this build.
    if (frames.length === 0 || !instrumented(frames[0].getPosition())) {
      crash("unknown DOSBox-X build: its sleep call is not instrumented");
    }
    checked = true;
  }
  for (const f of frames) {
    const p = f.getPosition();
    let ok = safeCall.get(p);
    if (ok === undefined) safeCall.set(p, (ok = instrumented(p)));
    if (!ok) {
      if (sinceWakeUpMs > YIELD_OVERDUE_MS) {
        crash(
          "DOSBox-X has not yielded for " + sinceWakeUpMs +
            " ms: it waits in a nested loop that cannot yield",
        );
      }
      deferred += 1;
      return false;
    }
  }
  return true;
};

// The asyncify data of one yield has a fixed size, and unwinding does not
// check it: a stack that did not fit would have overwritten the heap. Said
// at once, before the emulator goes on. (crash() ends the process: called
// from inside the emulator, it never returns into it.)
globalThis.korvaneRewinding = (data, HEAPU32, size) => {
  const used = HEAPU32[data >> 2] - (data + 12);
  if (used > size) {
    crash("DOSBox-X's asyncify data overflowed: " + used + " of " + size + " bytes");
  }
};

loadPatched(dist + "wdosbox-x.js", [
  [
    "if(!nonSkippable&&now-Module.last_wakeup<24){return}",
    "if(!nonSkippable&&now-Module.last_wakeup<24){return}" +
      "if(!korvaneMayYield(now-Module.last_wakeup)){return}",
  ],
  [
    "runAndAbortIfError(()=>_asyncify_start_rewind(Asyncify.currData))",
    "korvaneRewinding(Asyncify.currData,HEAPU32,Asyncify.StackSize)," +
      "runAndAbortIfError(()=>_asyncify_start_rewind(Asyncify.currData))",
  ],
]);
require(dist + "emulators.js");
const emulators = global.emulators;
emulators.pathPrefix = dist;

// Loads a file of the package with some of its text replaced, in place of
// the file itself, for whoever requires it later.
function loadPatched(file, edits) {
  const Module = require("module");
  let src = fs.readFileSync(file, "utf8");
  for (const [from, to] of edits) {
    if (src.split(from).length !== 2) throw new Error(file + ": no one " + from);
    src = src.replace(from, () => to);
  }
  const m = new Module(file, module);
  m.filename = file;
  m.paths = Module._nodeModulePaths(path.dirname(file));
  m._compile(src, file);
  m.loaded = true;
  require.cache[file] = m;
}

function send(obj, payload) {
  const line = Buffer.from(JSON.stringify(obj) + "\n");
  fs.writeSync(1, payload ? Buffer.concat([line, payload]) : line);
}

function crash(what) {
  const text = what && what.stack ? what.stack : String(what);
  try {
    send({ crash: text });
  } finally {
    process.exit(3);
  }
}
process.on("uncaughtException", crash);
process.on("unhandledRejection", crash);

function filesOf(folder) {
  const out = [];
  for (const name of fs.readdirSync(folder)) {
    const p = path.join(folder, name);
    if (fs.statSync(p).isFile()) {
      out.push({ path: name, contents: new Uint8Array(fs.readFileSync(p)) });
    }
  }
  return out;
}

async function main() {
  const [confPath, folder] = process.argv.slice(2);
  const conf = fs.readFileSync(confPath, "utf8");
  const ci = await emulators.dosboxXNode([conf, ...filesOf(folder)]);

  // Frames have been seen to stop updating (the emulator's drawing stale
  // while DOS went on) in about one run in ten: a frame update that throws
  // is said in the log, for finding out whether that is the cause.
  const onFrameLines = ci.onFrameLines;
  ci.onFrameLines = function (lines, rgba) {
    try {
      return onFrameLines.call(this, lines, rgba);
    } catch (e) {
      process.stderr.write(
        "frame update failed: " + e + " (" + this.frameWidth + "x" + this.frameHeight + ")\n",
      );
      throw e;
    }
  };
  let seq = 0;
  let rgb = null;
  let sent = null;
  const stdout = [];
  ci.events().onFrame((frame) => {
    if (frame) rgb = frame;
  });
  ci.events().onStdout((line) => stdout.push(line));
  ci.events().onExit(() => process.exit(0));

  const handle = async (req) => {
    switch (req.op) {
      case "key":
        ci.sendKeyEvent(req.code, !!req.down);
        return send({});
      case "frame":
        // The emulator reports every frame, changed or not: a frame counts
        // as new when its pixels differ from the last one sent.
        if (rgb !== null && (sent === null || !sent.equals(rgb))) {
          sent = Buffer.from(rgb); // a copy: the emulator goes on drawing
          seq += 1;
        }
        if (sent === null || seq === req.since) return send({ seq });
        return send(
          { seq, width: ci.width(), height: ci.height(), bytes: sent.length },
          sent,
        );
      case "read": {
        // fsReadFile of a missing file throws and leaves the name marked
        // as being read: look in the drive's listing first.
        const tree = await ci.fsTree();
        const node = (tree.nodes || []).find((n) => n.name === req.path);
        if (!node || node.nodes) return send({ missing: true });
        const data = await ci.fsReadFile(req.path);
        return send({ base64: Buffer.from(data).toString("base64") });
      }
      case "stdout":
        return send({ lines: stdout });
      case "exit": {
        // For the log: what the DOS console showed and what was running.
        const running = await Promise.race([
          ci.getRunningProgram(),
          new Promise((r) => setTimeout(() => r("?"), 500)),
        ]);
        process.stderr.write(
          "running at exit: " + running + "\nDOS console (after the banner):\n" +
            stdout.slice(1).join("").replace(/\x1b\[[0-9;]*[A-Za-z]/g, "") + "\n",
        );
        send({});
        await Promise.race([ci.exit(), new Promise((r) => setTimeout(r, 2000))]);
        return process.exit(0);
      }
      default:
        return send({ error: "unknown request " + JSON.stringify(req) });
    }
  };

  // One request at a time, in order.
  let queue = Promise.resolve();
  let pending = "";
  process.stdin.on("data", (chunk) => {
    pending += chunk;
    let nl;
    while ((nl = pending.indexOf("\n")) >= 0) {
      const line = pending.slice(0, nl);
      pending = pending.slice(nl + 1);
      if (line.trim()) queue = queue.then(() => handle(JSON.parse(line)));
    }
  });
  process.stdin.on("end", () => process.exit(0));
  send({ ready: true });
}

main().catch(crash);
