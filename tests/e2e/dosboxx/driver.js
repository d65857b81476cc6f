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
require(dist + "emulators.js");
const emulators = global.emulators;
emulators.pathPrefix = dist;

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
      case "exit":
        send({});
        await Promise.race([ci.exit(), new Promise((r) => setTimeout(r, 2000))]);
        return process.exit(0);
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
