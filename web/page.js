// The page around the simulated PC: machine picker, screen, keys, and the
// test hook window.korvaneTest.
//
// Test hook (set once the program is loaded; wait for window.korvaneTest):
//   machines()              -> [{name, description}] of the built-in profiles
//   virtualTime(on)         -> before start: the machine's time moves only as
//                              the program runs and stands still once it has
//                              waited 300 ms with nothing changing, so that the
//                              screens are those of korvane-sim --headless
//                              (the default is real time, as for people)
//   start(name)             -> Promise of {ok: true} once the first screen is
//                              drawn, or {ok: false, error}
//   startFile(name, text)   -> the same for a profile's or capture's text; the
//                              error is the line korvane-sim prints on standard
//                              error for such a file ("korvane-sim: NAME:...")
//   key(name, down)         -> a key by its key script name (Down, F1, PgDn,
//                              C, ...) down or up; false for an unknown name.
//                              A key goes up no sooner than 100 ms of the
//                              machine's time after it went down, and each
//                              make or break reaches the program only once
//                              it has read the one before: keys sent while
//                              the program is busy (its 1250 ms start-up
//                              pause) are kept, not lost as they may be on
//                              DOS or in a headless run (whose script needs
//                              C,wait:1500,... for the same screens). A key
//                              held down in virtual time is held for as long
//                              in the machine's time as in real time.
//   cells()                 -> 2000 [char, attr] pairs of the text screen now
//   state()                 -> "running", "waiting" (for a key) or "ended"
//   exitCode()              -> the program's exit code once ended
//   idle()                  -> Promise resolved once the program has waited
//                              for a key 300 ms of the machine's time with no
//                              change on the screen or the keyboard (at once
//                              when it has ended)
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const ctx = canvas.getContext('2d');
  const textLayer = $('text');
  const select = $('machine');

  let M = null; // the module
  let api = null;
  let machines = [];
  let virtualTime = false;
  let current = null; // what runs: {name} or {file, bytes}
  let running = null; // Promise of the current run's end
  let stopping = false;
  let firstDrawn = null; // resolves the start() of the current run
  let idleWaiters = [];
  let chain = Promise.resolve(); // starts, one after another

  // ------------------------------------------------------------ sleeping
  // The program sleeps in web_sleep; wake() resumes it at once (a key, a
  // stop), a timer after ms, never for ms < 0.
  let wakeUp = null;
  let timer = 0;
  const channel = new MessageChannel();
  channel.port1.onmessage = () => wake();
  function wake() {
    if (!wakeUp) return;
    const w = wakeUp;
    wakeUp = null;
    clearTimeout(timer);
    w();
  }
  function sleep(ms, w) {
    wakeUp = w;
    if (ms === 0) channel.port2.postMessage(0); // no 4 ms clamp of timers
    else if (ms > 0) timer = setTimeout(wake, ms);
  }

  // ------------------------------------------------------------ drawing
  let lastPaint = 0;
  let image = null; // the screen's pixels as the canvas has them
  let paintTimer = 0;
  let lines = [];
  let drawnOnce = false;
  function drawn() {
    if (firstDrawn) {
      paint();
      if (!drawnOnce) performance.mark('korvane-first-screen'); // bench/web.py
      drawnOnce = true;
      firstDrawn({ ok: true });
      firstDrawn = null;
      return;
    }
    // At most one picture a frame: a busy run draws often.
    if (paintTimer) return;
    const wait = 16 - (performance.now() - lastPaint);
    if (wait <= 0) paint();
    else paintTimer = setTimeout(paint, wait);
  }
  function paint() {
    paintTimer = 0;
    lastPaint = performance.now();
    const ptr = api.pixels(); // drawn now, with the rows changed since
    if (!ptr) return;
    const w = api.width();
    const h = api.height();
    let top = api.dirtyTop();
    let bottom = api.dirtyBottom();
    if (!image || image.width !== w || image.height !== h) {
      canvas.width = w;
      canvas.height = h;
      image = new ImageData(w, h);
      top = 0;
      bottom = h;
      layout();
    }
    // Only the rows that changed since the last paint.
    if (bottom > top) {
      const from = ptr + top * w * 4;
      image.data.set(M.HEAPU8.subarray(from, from + (bottom - top) * w * 4), top * w * 4);
      ctx.putImageData(image, 0, 0, 0, top, w, bottom - top);
    }
    updateText(M.UTF8ToString(api.text()).split('\n').slice(0, 25));
  }
  // Line by line, so that a selection in lines that stay survives the
  // clock's redraw.
  function updateText(rows) {
    if (lines.length !== rows.length) {
      textLayer.textContent = '';
      lines = rows.map((r) => {
        const node = document.createTextNode(r + '\n');
        textLayer.appendChild(node);
        return node;
      });
      return;
    }
    rows.forEach((r, i) => {
      if (lines[i].data !== r + '\n') lines[i].data = r + '\n';
    });
  }

  // The picture as large as the window allows (in whole device pixels
  // per screen pixel where that keeps most of the size), unsmoothed but
  // where it is shrunk; the text layer laid over it cell for cell.
  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const top = $('stage').getBoundingClientRect().top + window.scrollY;
    const below = $('keys').offsetHeight + $('hint').offsetHeight + 24;
    const availW = document.documentElement.clientWidth - 16;
    const availH = Math.max(200, window.innerHeight - top - below);
    let scale = Math.min(availW / canvas.width, availH / canvas.height);
    // Whole device pixels where that keeps three quarters of the size;
    // else the exact size, still without blurring.
    const whole = Math.floor(scale * dpr);
    if (whole >= 1 && whole >= 0.75 * scale * dpr) scale = whole / dpr;
    canvas.classList.toggle('smooth', scale * dpr < 1);
    const cssW = canvas.width * scale;
    const cssH = canvas.height * scale;
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    const cellH = cssH / 25;
    textLayer.style.fontSize = cellH * 0.8 + 'px';
    textLayer.style.lineHeight = cellH + 'px';
    textLayer.style.transform = 'none';
    const probe = document.createElement('span');
    probe.textContent = 'M'.repeat(80);
    textLayer.appendChild(probe);
    const w = probe.getBoundingClientRect().width;
    probe.remove();
    if (w > 0) textLayer.style.transform = 'scaleX(' + cssW / w + ')';
  }
  window.addEventListener('resize', layout);

  // ------------------------------------------------------------ running
  function showError(text) {
    const e = $('error');
    e.textContent = text;
    e.hidden = !text;
  }
  function stopRun() {
    if (!running) return Promise.resolve();
    stopping = true;
    api.stop();
    wake();
    return running;
  }
  function ended(code) {
    running = null;
    clearTimeout(paintTimer);
    paint();
    wakeUp = null;
    const error = M.UTF8ToString(api.error());
    if (firstDrawn) {
      firstDrawn(error ? { ok: false, error } : { ok: true });
      firstDrawn = null;
    }
    resolveIdle();
    if (stopping) {
      stopping = false;
      return;
    }
    showError(error);
    $('ended-text').textContent =
      code >= 0 ? 'System Korvane ended with exit code ' + code + '.' : 'The simulation stopped.';
    $('ended').hidden = false;
  }
  // Loads and starts what (a built-in name, or a file's name and bytes);
  // resolves once the first screen is drawn or loading failed.
  function start(what) {
    const run = chain.then(async () => {
      await stopRun();
      current = what;
      showError('');
      $('ended').hidden = true;
      $('loading').hidden = true;
      let rc;
      if (what.file !== undefined) {
        const name = allocString(what.file);
        const text = M._malloc(what.bytes.length + 1);
        M.HEAPU8.set(what.bytes, text);
        rc = api.load(0, name, text, what.bytes.length, virtualTime ? 1 : 0);
        M._free(text);
        M._free(name);
      } else {
        const name = allocString(what.name);
        rc = api.load(1, name, 0, 0, virtualTime ? 1 : 0);
        M._free(name);
      }
      if (rc) {
        const error = M.UTF8ToString(api.error());
        showError(error);
        $('screen').hidden = true;
        return { ok: false, error };
      }
      $('screen').hidden = false;
      layout();
      const first = new Promise((resolve) => (firstDrawn = resolve));
      running = M.ccall('web_run', 'number', [], [], { async: true }).then(ended);
      return first;
    });
    chain = run.catch(() => {});
    return run;
  }
  function allocString(s) {
    const n = M.lengthBytesUTF8(s) + 1;
    const p = M._malloc(n);
    M.stringToUTF8(s, p, n);
    return p;
  }

  // ------------------------------------------------------------ keys
  function key(name, down) {
    if (!api) return false;
    const p = allocString(String(name));
    const ok = api.key(p, down ? 1 : 0) !== 0;
    M._free(p);
    wake();
    return ok;
  }
  // The browser's keys by KeyboardEvent.code, as the terminal front-end
  // maps a terminal's: the cursor block, the keypad (KP0-KP9, KPPeriod),
  // function keys, letters, digits. Tab stays the browser's, for moving
  // between the page's controls.
  const named = {
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
    PageUp: 'PgUp', PageDown: 'PgDn', Home: 'Home', End: 'End',
    Insert: 'Ins', Delete: 'Del', Enter: 'Enter', NumpadEnter: 'Enter',
    Escape: 'Esc', Space: 'Space', Backspace: 'Backspace',
    Minus: 'Minus', Equal: 'Equals', Comma: 'Comma', Period: 'Period',
    Slash: 'Slash', NumpadDecimal: 'KPPeriod',
  };
  function keyName(code) {
    if (named[code]) return named[code];
    let m = /^Key([A-Z])$/.exec(code) || /^Digit([0-9])$/.exec(code);
    if (m) return m[1];
    if ((m = /^Numpad([0-9])$/.exec(code))) return 'KP' + m[1];
    if (/^F([1-9]|1[0-2])$/.test(code)) return code;
    return null;
  }
  const held = new Map(); // code -> key name, keys down on the PC
  function ownsKeys(target) {
    return !(target instanceof HTMLElement) ||
      !target.closest('select, input, textarea, button, a');
  }
  document.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey || !ownsKeys(e.target)) return;
    const name = keyName(e.code);
    if (!name) return;
    e.preventDefault();
    if (e.repeat || held.has(e.code)) return; // the PC's keyboard repeats
    held.set(e.code, name);
    key(name, true);
  });
  document.addEventListener('keyup', (e) => {
    const name = held.get(e.code);
    if (!name) return;
    e.preventDefault();
    held.delete(e.code);
    key(name, false);
  });
  function releaseAll() {
    held.forEach((name) => key(name, false));
    held.clear();
  }
  window.addEventListener('blur', releaseAll);

  // On-screen keys: down while pressed (a held one repeats), and a press
  // and release when worked from the keyboard.
  document.querySelectorAll('#keys button').forEach((b) => {
    const name = b.dataset.key;
    let down = false;
    const up = () => {
      if (!down) return;
      down = false;
      b.classList.remove('down');
      key(name, false);
    };
    b.addEventListener('pointerdown', (e) => {
      e.preventDefault(); // the focus stays on the screen
      b.setPointerCapture(e.pointerId);
      down = true;
      b.classList.add('down');
      key(name, true);
    });
    b.addEventListener('pointerup', up);
    b.addEventListener('pointercancel', up);
    b.addEventListener('lostpointercapture', up);
    b.addEventListener('click', (e) => {
      if (e.detail !== 0) return; // a pointer's click: done above
      key(name, true);
      key(name, false);
    });
  });

  // ------------------------------------------------------------ idle
  function resolveIdle() {
    const w = idleWaiters;
    idleWaiters = [];
    w.forEach((r) => r());
  }
  function idle() {
    if (!running || api.idle()) return Promise.resolve();
    return new Promise((r) => idleWaiters.push(r));
  }

  // ------------------------------------------------------------ machines
  function machineFromHash() {
    const m = /(?:^#|&)machine=([^&]*)/.exec(location.hash);
    return m ? decodeURIComponent(m[1]) : null;
  }
  function pick(name) {
    const known = machines.some((m) => m.name === name);
    if (!known) name = 'default';
    select.value = name;
    describe();
    if (machineFromHash() !== name) history.replaceState(null, '', '#machine=' + encodeURIComponent(name));
    $('screen').focus();
    return start({ name });
  }
  function describe(own) {
    const m = machines.find((x) => x.name === select.value);
    $('description').textContent = m ? m.description : own ? 'Your own machine: ' + own : '';
  }
  async function openFile(file) {
    const r = startOwn(file.name, new Uint8Array(await file.arrayBuffer()));
    $('screen').focus();
    return r;
  }
  // "Your own" machine in the picker, from a file's name and bytes.
  function startOwn(name, bytes) {
    let own = select.querySelector('option[data-own]');
    if (!own) {
      own = document.createElement('option');
      own.dataset.own = '1';
      select.appendChild(own);
    }
    own.value = '';
    own.textContent = 'Your own: ' + name;
    select.value = '';
    history.replaceState(null, '', location.pathname + location.search);
    describe(name);
    return start({ file: name, bytes });
  }
  select.addEventListener('change', () => {
    if (select.value === '' && current && current.file) start(current);
    else pick(select.value);
  });
  window.addEventListener('hashchange', () => {
    const name = machineFromHash();
    if (name && name !== select.value) pick(name);
  });
  $('open').addEventListener('click', () => $('file').click());
  $('file').addEventListener('change', () => {
    const f = $('file').files[0];
    if (f) openFile(f);
    $('file').value = '';
  });
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    const f = e.dataTransfer.files[0];
    if (f) openFile(f);
  });
  const again = () => {
    if (current) start(current);
    $('screen').focus();
  };
  $('again').addEventListener('click', again);
  $('restart').addEventListener('click', again);

  // ------------------------------------------------------------ start-up
  KorvaneModule({
    korvaneSleep: sleep,
    korvaneDrawn: drawn,
    korvaneIdle: resolveIdle,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
  }).then((mod) => {
    M = mod;
    api = {
      machines: M.cwrap('web_machines', 'number', []),
      load: M.cwrap('web_load', 'number', ['number', 'number', 'number', 'number', 'number']),
      error: M.cwrap('web_error', 'number', []),
      key: M.cwrap('web_key', 'number', ['number', 'number']),
      stop: M.cwrap('web_stop', null, []),
      state: M.cwrap('web_state', 'number', []),
      exitCode: M.cwrap('web_exit_code', 'number', []),
      idle: M.cwrap('web_idle', 'number', []),
      pixels: M.cwrap('web_pixels', 'number', []),
      width: M.cwrap('web_width', 'number', []),
      height: M.cwrap('web_height', 'number', []),
      dirtyTop: M.cwrap('web_dirty_top', 'number', []),
      dirtyBottom: M.cwrap('web_dirty_bottom', 'number', []),
      cells: M.cwrap('web_cells', 'number', []),
      text: M.cwrap('web_text', 'number', []),
    };
    machines = JSON.parse(M.UTF8ToString(api.machines()));
    for (const m of machines) {
      const o = document.createElement('option');
      o.value = m.name;
      o.textContent = m.description ? m.name + ': ' + m.description : m.name;
      select.appendChild(o);
    }
    window.korvaneTest = {
      machines: () => machines.map((m) => ({ name: m.name, description: m.description })),
      virtualTime: (on) => {
        virtualTime = !!on;
      },
      start: (name) => {
        if (!machines.some((m) => m.name === name))
          return start({ name }); // the loader's own error
        select.value = name;
        describe();
        return start({ name });
      },
      startFile: (name, text) => startOwn(name, new TextEncoder().encode(text)),
      key,
      cells: () => {
        const p = api.cells();
        if (!p) return [];
        const b = M.HEAPU8.subarray(p, p + 4000);
        const out = new Array(2000);
        for (let i = 0; i < 2000; ++i) out[i] = [b[2 * i], b[2 * i + 1]];
        return out;
      },
      state: () => ['ended', 'running', 'waiting', 'ended'][api.state()],
      exitCode: () => api.exitCode(),
      idle,
    };
    pick(machineFromHash() || 'default');
  }).catch((e) => {
    $('loading').hidden = true;
    showError('The simulated PC could not be loaded: ' + e);
  });
})();
