// The page around the simulated PC: machine picker, screen, keys, and the
// test hook window.korvaneTest.
//
// Test hook (set once the program is loaded; wait for window.korvaneTest):
//   machines()              -> [{name, description, group, below386}] of the
//                              built-in profiles
//   virtualTime(on)         -> before start: the machine's time moves only as
//                              the program runs and stands still once it has
//                              waited 300 ms with nothing changing, so that the
//                              screens are those of korvane-sim --headless
//                              (the default is real time, as for people)
//   start(name)             -> Promise of {ok: true} once the first screen is
//                              drawn, or {ok: false, error}
//   startFile(name, text)   -> the same for a profile's or capture's text; the
//                              error is the loader's, the line korvane-sim
//                              prints on standard error for such a file
//                              without its "korvane-sim: " ("NAME:3: ...")
//   key(name, down)         -> a key by its key script name (Down, F1, PgDn,
//                              C, ...) down or up; false for an unknown name
//                              or a press refused (a full queue; its
//                              release is refused too).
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
//   started()               -> the Promise of the start the page made by
//                              itself (the address, a file opened while it
//                              loaded)
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const ctx = canvas.getContext('2d');
  // The screen's pixels as frontend::render draws them (what korvane-sim
  // writes as PNG); the visible canvas is drawn from it, scaled.
  const source = document.createElement('canvas');
  const sourceCtx = source.getContext('2d');
  const textLayer = $('text');
  const select = $('machine');

  let M = null; // the module
  let api = null;
  let names = []; // the built-in machines' names
  let machines = []; // and the whole list (listMachines)
  let pages = []; // the menu's pages: [{name, slug}]
  let maxFileBytes = 1 << 20; // the loader's limit, read from the module
  let virtualTime = false;
  let current = null; // what runs: {name} or {file, bytes}
  let running = null; // Promise of the current run's end
  let stopping = false;
  let firstDrawn = null; // resolves the start() of the current run
  let idleWaiters = [];
  let chain = Promise.resolve(); // starts, one after another
  // Until the program has loaded: the file opened and the keys typed, used
  // once it is ready.
  let pendingFile = null;
  let earlyKeys = [];
  let accepting = false; // a machine is loaded: keys go to it
  let starting = true; // loading the program or a machine: keys are kept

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
  let image = null; // the screen's pixels as the source canvas has them
  let paintTimer = 0;
  let lines = [];
  let drawnOnce = false;
  let factor = 1; // device pixels of the canvas per screen pixel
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
      source.width = w;
      source.height = h;
      image = new ImageData(w, h);
      top = 0;
      bottom = h;
      layout();
    }
    // Only the rows that changed since the last paint.
    if (bottom > top) {
      const from = ptr + top * w * 4;
      image.data.set(M.HEAPU8.subarray(from, from + (bottom - top) * w * 4), top * w * 4);
      sourceCtx.putImageData(image, 0, 0, 0, top, w, bottom - top);
      copyRows(top, bottom);
    }
    const rows = M.UTF8ToString(api.text()).split('\n').slice(0, 25);
    updateText(rows);
    announceScreen(rows);
  }
  // Source rows [top, bottom) onto the canvas, each pixel a block of
  // factor x factor, unsmoothed.
  function copyRows(top, bottom) {
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(source, 0, top, source.width, bottom - top,
      0, top * factor, source.width * factor, (bottom - top) * factor);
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

  // The picture as large as the space allows: in whole device pixels per
  // screen pixel where that keeps at least nine tenths of the size;
  // else drawn at the next whole multiple and shrunk smoothly by the
  // browser, so that every stroke comes out equally thick. The text layer
  // lies over it cell for cell.
  function layout() {
    if ($('screen').hidden || !source.width) return;
    const dpr = window.devicePixelRatio || 1;
    const fs = document.fullscreenElement === $('view');
    const side = getComputedStyle($('view')).flexDirection === 'row';
    const top = fs ? 0 : $('stage').getBoundingClientRect().top;
    const keys = $('keys').hidden ? $('ended') : $('keys');
    const width = document.documentElement.clientWidth;
    const height = window.innerHeight;
    let availW = width - (side ? keys.offsetWidth + 12 : 0) - (width > 700 ? 16 : 0);
    let availH = height - top - (side ? 4 : keys.offsetHeight + 8) -
      (fs || side ? 0 : $('legend').offsetHeight + 8);
    availH = Math.max(120, availH);
    availW = Math.max(160, availW);
    let scale = Math.min(availW / source.width, availH / source.height);
    const whole = Math.floor(scale * dpr);
    if (whole >= 1 && whole >= 0.9 * scale * dpr) {
      scale = whole / dpr;
      factor = 1;
      canvas.className = 'whole';
    } else {
      factor = Math.max(1, Math.ceil(scale * dpr));
      canvas.className = 'even';
    }
    if (canvas.width !== source.width * factor || canvas.height !== source.height * factor) {
      canvas.width = source.width * factor;
      canvas.height = source.height * factor;
    }
    copyRows(0, source.height);
    const cssW = source.width * scale;
    const cssH = source.height * scale;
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
  document.addEventListener('fullscreenchange', () => {
    $('fullscreen').textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    layout();
  });

  // ------------------------------------------------------------ announcing
  // A live region says what a screen reader would otherwise miss: each new
  // page (the entry selected in the menu), a prompt, the end.
  let lastAnnounced = '';
  function announce(text) {
    if (!text || text === lastAnnounced) return;
    lastAnnounced = text;
    $('live').textContent = text;
  }
  // The panel's caption of row 2 ("[Hardware]"), or "".
  function captionOf(rows) {
    const m = /\[([^\]]*)\]/.exec((rows[1] || '').slice(14));
    return m ? m[1].trim() : '';
  }
  // The line that asks for a key ("Press <C> to continue ..."), or "".
  function promptOf(rows) {
    const r = rows.find((x) => /Press <|\(Y\/N\)/.test(x));
    return r ? r.trim().replace(/\s+/g, ' ').replace(/^[\u2500-\u257f ]+|[\u2500-\u257f ]+$/g, '') : '';
  }
  function announceScreen(rows) {
    const caption = captionOf(rows);
    const i = pages.findIndex((p) => p.name === caption);
    const prompt = promptOf(rows);
    if (caption)
      announce(caption + ' page' + (i >= 0 ? ', menu entry ' + (i + 1) + ' of ' + pages.length + ', selected' : '') +
        (prompt ? '. ' + prompt : ''));
    else if (prompt) announce(prompt);
  }

  // ------------------------------------------------------------ running
  // An error in the page's own words: a heading line, then the detail.
  function showError(text, detail) {
    const e = $('error');
    e.textContent = detail ? text + '\n' + detail : text || '';
    e.hidden = !text;
  }
  function stopRun() {
    if (!running) return Promise.resolve();
    stopping = true;
    api.stop();
    wake();
    return running;
  }
  function endedText(code) {
    if (code === 0) return 'You quit System Korvane (F10, then Y).';
    if (code === 1) return 'System Korvane stopped at a warning (T or A).';
    if (code > 1) return 'System Korvane ended (DOS exit code ' + code + ').';
    return 'The simulation stopped.';
  }
  function ended(code) {
    running = null;
    accepting = false;
    clearTimeout(paintTimer);
    paint();
    wakeUp = null;
    releaseAll(false);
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
    if (error) showError('The simulation stopped with an error:', error);
    const text = endedText(code);
    $('ended-text').textContent = text;
    $('keys').hidden = true;
    $('ended').hidden = false;
    announce(text + ' Press Enter to run it again.');
    if (ownsFocus()) $('again').focus();
    layout();
  }
  // Whether focus may be moved for the visitor: it is on nothing of theirs
  // (the body, the screen, an on-screen key or a button of the page).
  function ownsFocus() {
    const a = document.activeElement;
    return !a || a === document.body || !a.closest('select, input, textarea, details[open] .menu');
  }
  // Copies bytes into the module; its address, or 0 when memory is short.
  function copyIn(bytes) {
    const p = M._malloc(bytes.length + 1);
    if (!p) return 0;
    M.HEAPU8.set(bytes, p);
    M.HEAPU8[p + bytes.length] = 0;
    return p;
  }
  // Loads and starts what (a built-in name, or a file's name and bytes);
  // resolves once the first screen is drawn or loading failed.
  function start(what, focus) {
    starting = true;
    const run = chain.then(async () => {
      await stopRun();
      current = what;
      showError('');
      $('ended').hidden = true;
      $('keys').hidden = false;
      $('loading').hidden = true;
      let rc;
      const name = allocString(what.file !== undefined ? what.file : what.name);
      if (what.file !== undefined) {
        const text = copyIn(what.bytes);
        if (!name || !text) {
          M._free(name);
          starting = false;
          return failed('There is not enough memory to open ' + what.file + '.', '');
        }
        rc = api.load(0, name, text, what.bytes.length, virtualTime ? 1 : 0);
        M._free(text);
      } else {
        rc = api.load(1, name, 0, 0, virtualTime ? 1 : 0);
      }
      M._free(name);
      starting = false;
      if (rc) {
        const error = M.UTF8ToString(api.error());
        const label = what.file !== undefined ? what.file : what.name;
        return failed(label + ' could not be loaded:', error);
      }
      $('screen').hidden = false;
      accepting = true;
      const keys = earlyKeys;
      earlyKeys = [];
      keys.forEach(([k, down]) => key(k, down));
      layout();
      const first = new Promise((resolve) => (firstDrawn = resolve));
      running = M.ccall('web_run', 'number', [], [], { async: true }).then(ended);
      const r = await first;
      if (r.ok && (focus || ownsFocus())) $('screen').focus();
      updateTypeHere();
      return r;
    });
    chain = run.catch(() => {});
    return run;
  }
  function failed(text, error) {
    showError(text, error);
    $('screen').hidden = true;
    $('keys').hidden = true;
    earlyKeys = [];
    announce(text + ' ' + error);
    return { ok: false, error: error || text };
  }
  function allocString(s) {
    const n = M.lengthBytesUTF8(s) + 1;
    const p = M._malloc(n);
    if (p) M.stringToUTF8(s, p, n);
    return p;
  }

  // ------------------------------------------------------------ keys
  // A key to the program; false for an unknown name or a press the full
  // queue refused (and then its release). Before a machine is loaded the
  // keys are kept for it.
  function key(name, down) {
    if (!accepting) {
      if (starting) earlyKeys.push([String(name), !!down]);
      return starting;
    }
    const p = allocString(String(name));
    if (!p) return false;
    const ok = api.key(p, down ? 1 : 0) === 1;
    M._free(p);
    wake();
    return ok;
  }
  // Special keys by their place on the keyboard (KeyboardEvent.code), the
  // ones the program or its menu use; letters and digits by the character
  // the visitor's layout types (KeyboardEvent.key), so that Y is Y on a
  // German keyboard. F2-F9, F11, F12 and keys with Ctrl, Alt or Meta stay
  // the browser's, and so does Tab (moving between the page's controls).
  const special = {
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
    PageUp: 'PgUp', PageDown: 'PgDn', Home: 'Home', End: 'End',
    Enter: 'Enter', NumpadEnter: 'Enter', Escape: 'Esc', Space: 'Space',
    F1: 'F1', F10: 'F10', NumpadDecimal: 'KPPeriod',
  };
  function keyName(e) {
    if (special[e.code]) return special[e.code];
    let m = /^Numpad([0-9])$/.exec(e.code);
    if (m) return 'KP' + m[1];
    if (typeof e.key === 'string' && /^[a-zA-Z0-9]$/.test(e.key)) return e.key.toUpperCase();
    // Another alphabet's letter, or a symbol on a digit key (French): the
    // key by its place.
    if (typeof e.key === 'string' && (e.key.length === 1 || e.key === 'Dead')) {
      if ((m = /^Key([A-Z])$/.exec(e.code) || /^Digit([0-9])$/.exec(e.code))) return m[1];
    }
    return null;
  }
  // Whether the focused control keeps the key: the picker and the file
  // field all they take, a button or link Enter and Space.
  function controlKeeps(target, name) {
    if (!(target instanceof Element)) return false;
    if (target.closest('select, input, textarea, [contenteditable]')) return true;
    if (target.closest('#keys')) return false;
    return !!target.closest('button, a, summary') && (name === 'Enter' || name === 'Space');
  }
  const held = new Map(); // code -> key name, keys down on the PC
  document.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const name = keyName(e);
    if (!name || controlKeeps(e.target, name)) return;
    e.preventDefault();
    if (!$('ended').hidden) {
      if (name === 'Enter' && !e.repeat) again();
      return;
    }
    if (e.repeat || held.has(e.code)) return; // the PC's keyboard repeats
    if (!key(name, true)) return; // refused: so is its release
    held.set(e.code, name);
  });
  document.addEventListener('keyup', (e) => {
    const name = held.get(e.code);
    if (!name) return;
    e.preventDefault();
    held.delete(e.code);
    key(name, false);
  });
  function releaseAll(send = true) {
    if (send) held.forEach((name) => key(name, false));
    held.clear();
  }
  window.addEventListener('blur', () => {
    releaseAll();
    updateTypeHere();
  });
  window.addEventListener('focus', updateTypeHere);
  document.addEventListener('focusin', updateTypeHere);
  document.addEventListener('focusout', () => setTimeout(updateTypeHere, 0));
  // "Click here to type" over the screen while the keys cannot reach it:
  // the picker or another window has them.
  function updateTypeHere() {
    const a = document.activeElement;
    const away = !document.hasFocus() || (a && a.matches('select, input, textarea'));
    $('type-here').hidden = !(away && running && !$('screen').hidden);
  }
  $('screen').addEventListener('pointerdown', () => setTimeout(() => $('screen').focus(), 0));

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
      e.preventDefault(); // the focus stays where it was
      b.setPointerCapture(e.pointerId);
      down = key(name, true);
      if (down) b.classList.add('down');
    });
    b.addEventListener('pointerup', up);
    b.addEventListener('pointercancel', up);
    b.addEventListener('lostpointercapture', up);
    b.addEventListener('click', (e) => {
      if (e.detail !== 0) return; // a pointer's click: done above
      if (key(name, true)) key(name, false);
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
  function fromHash() {
    const get = (k) => {
      const m = new RegExp('(?:^#|&)' + k + '=([^&]*)').exec(location.hash);
      try {
        return m ? decodeURIComponent(m[1]) : null;
      } catch (e) {
        return m[1];
      }
    };
    return { machine: get('machine'), page: get('page') };
  }
  function hashOf(name, page) {
    return '#machine=' + encodeURIComponent(name) + (page ? '&page=' + encodeURIComponent(page) : '');
  }
  function labelOf(what) {
    if (!what) return '';
    return what.file !== undefined ? what.file : what.name;
  }
  function setTitle(label) {
    document.title = label ? label + ' \u2013 System Korvane' : 'System Korvane';
  }
  // Starts the built-in machine name: from the picker (a new history
  // entry), the address (none), or refuses a name no machine has.
  function pick(name, how, page, focus) {
    if (!names.includes(name)) {
      const like = names.find((n) => n.toLowerCase() === String(name).toLowerCase());
      select.value = current && current.name ? current.name : '';
      return Promise.resolve(unknownMachine(name, like));
    }
    select.value = name;
    describe();
    setTitle(name);
    const hash = hashOf(name, page);
    if (how === 'picker') history.pushState(null, '', hash);
    else if (how === 'address' && location.hash !== hash) history.replaceState(null, '', hash);
    const r = start({ name }, focus);
    if (page) r.then((x) => x.ok && walkTo(page));
    return r;
  }
  function unknownMachine(name, like) {
    starting = false;
    chain = chain.then(stopRun);
    const text = 'There is no built-in machine named \u201c' + name + '\u201d.';
    const e = $('error');
    e.textContent = text + (like ? ' Did you mean ' : ' Pick one from the list of machines.');
    if (like) {
      const a = document.createElement('a');
      a.href = hashOf(like);
      a.textContent = like;
      e.append(a, '?');
    }
    e.hidden = false;
    $('screen').hidden = true;
    $('keys').hidden = true;
    $('ended').hidden = true;
    $('loading').hidden = true;
    let none = select.querySelector('option[value="-"]');
    if (!none) {
      none = document.createElement('option');
      none.value = '-';
      none.disabled = true;
      none.textContent = 'Pick a machine';
      select.prepend(none);
    }
    select.value = '-';
    describe();
    setTitle('');
    announce(text);
    return { ok: false, error: text };
  }
  // The description of the machine the picker shows, whole.
  function describe(own) {
    const m = machines.find((x) => x.name === select.value);
    const d = $('description');
    if (m) {
      d.textContent = (m.description || m.name) + (m.below386
        ? ' \u2014 below a 386: KORVANE.COM itself refuses to run there; the page shows what its pages read.'
        : '');
    } else {
      d.textContent = own ? 'Your own machine: ' + own : '';
    }
    select.title = d.textContent; // where the line is hidden (a phone on its side)
  }
  // Walks the running machine to the menu's page slug, as a visitor would:
  // past the warnings (C, I), Page Down where a page asks, else Down.
  async function walkTo(slug) {
    const target = pages.find((p) => p.slug === slug);
    if (!target) return;
    const run = running;
    for (let step = 0; step < 40 && running === run; ++step) {
      await idle();
      if (running !== run) return;
      const rows = M.UTF8ToString(api.text()).split('\n');
      const all = rows.join('\n');
      if (captionOf(rows) === target.name) return;
      const k = /Press <C>/.test(all) ? 'C' : /Press <I>/.test(all) ? 'I'
        : /Press <Page Down>/.test(all) ? 'PgDn' : /\(Y\/N\)|<Y>/.test(all) ? 'N' : 'Down';
      key(k, true);
      key(k, false);
      await new Promise((r) => setTimeout(r, 150));
    }
  }
  async function openFile(file) {
    if (!api) {
      // Kept until the program has loaded.
      pendingFile = file;
      $('loading').lastChild.textContent = ' Loading the simulated PC; ' + file.name + ' opens once it is ready\u2026';
      return { ok: false, pending: true };
    }
    if (file.size > maxFileBytes) {
      const text = file.name + ' is too large to be a profile (' + file.size.toLocaleString('en') +
        ' bytes; a profile is at most 1 MiB): it was not opened.';
      showError(text);
      announce(text);
      starting = false;
      return { ok: false, error: text };
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      const text = file.name + ' could not be read: ' + (e && e.message ? e.message : e);
      showError(text);
      starting = false;
      return { ok: false, error: text };
    }
    return startOwn(file.name, bytes);
  }
  // "Your own" machine in the picker, from a file's name and bytes.
  function startOwn(name, bytes) {
    let group = select.querySelector('optgroup[data-own]');
    if (!group) {
      group = document.createElement('optgroup');
      group.dataset.own = '1';
      group.label = 'Your own';
      group.appendChild(document.createElement('option'));
      select.appendChild(group);
    }
    const own = group.firstChild;
    own.value = '';
    own.textContent = name;
    select.value = '';
    if (location.hash) history.pushState(null, '', location.pathname + location.search);
    describe(name);
    setTitle(name);
    ownFile = { file: name, bytes };
    return start(ownFile, true);
  }
  // The picker, browsed with the keyboard, starts a machine on Enter or
  // when it loses the focus; picked with the pointer, at once.
  let keyed = false;
  let pendingPick = false;
  select.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      if (pendingPick || select.value !== labelOfSelected()) choose();
      else $('screen').focus();
      return;
    }
    if (e.key !== 'Tab' && !e.ctrlKey && !e.altKey && !e.metaKey) keyed = true;
  });
  select.addEventListener('pointerdown', () => (keyed = false));
  select.addEventListener('change', () => {
    if (keyed) {
      pendingPick = true;
      const m = machines.find((x) => x.name === select.value);
      describe(m ? '' : labelOf(current));
      return;
    }
    choose();
  });
  select.addEventListener('blur', () => {
    keyed = false;
    if (pendingPick) choose();
  });
  function labelOfSelected() {
    return current && current.name ? current.name : '';
  }
  function choose() {
    pendingPick = false;
    keyed = false;
    if (select.value === '' && ownFile) {
      if (location.hash) history.pushState(null, '', location.pathname + location.search);
      describe(ownFile.file);
      setTitle(ownFile.file);
      start(ownFile, true);
    } else if (select.value !== '') {
      pick(select.value, 'picker', null, true);
    }
  }
  let ownFile = null; // the last file that was opened
  window.addEventListener('hashchange', fromAddress);
  function fromAddress() {
    const h = fromHash();
    if (h.machine) {
      if (!current || current.name !== h.machine) pick(h.machine, 'history', h.page);
    } else if (ownFile && (!current || current.file === undefined)) {
      select.value = '';
      describe(ownFile.file);
      setTitle(ownFile.file);
      start(ownFile);
    }
  }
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
  document.addEventListener('dragleave', (e) => {
    if (!e.relatedTarget) document.body.classList.remove('dragging');
  });
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    const f = e.dataTransfer.files[0];
    if (f) openFile(f);
  });
  function again() {
    if (current) start(current, true);
  }
  $('again').addEventListener('click', again);
  $('restart').addEventListener('click', again);
  $('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else if ($('view').requestFullscreen) $('view').requestFullscreen().catch(() => {});
    $('screen').focus();
  });
  // A link to this machine and the page it shows.
  function linkHere() {
    if (!current || current.name === undefined) return null;
    const rows = running || current ? M.UTF8ToString(api.text()).split('\n') : [];
    const p = pages.find((x) => x.name === captionOf(rows));
    return location.origin + location.pathname + location.search + hashOf(current.name, p && p.slug);
  }
  $('link').addEventListener('click', async () => {
    const url = linkHere();
    if (!url) {
      announce('A machine of your own has no link: its file stays on your computer.');
      return;
    }
    history.replaceState(null, '', url);
    let copied = false;
    try {
      await navigator.clipboard.writeText(url);
      copied = true;
    } catch (e) {
      // No clipboard (an insecure origin): the address bar holds it.
    }
    flash($('link'), copied ? 'Link copied' : 'Link in the address bar');
    $('screen').focus();
  });
  function flash(button, text) {
    const was = button.dataset.text || button.textContent;
    button.dataset.text = was;
    button.textContent = text;
    announce(text);
    setTimeout(() => (button.textContent = was), 1500);
  }

  // ------------------------------------------------------------ downloads
  // The report is made by korvane-sim's own code in a module of its own
  // (the walk runs the program, whose state is the running session's).
  let reportModule = null;
  function fileStem(what) {
    const label = labelOf(what);
    if (what.file === undefined) return label;
    const dot = label.lastIndexOf('.');
    return dot > 0 ? label.slice(0, dot) : label;
  }
  function save(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  const reportTypes = {
    text: ['txt', 'text/plain'], md: ['md', 'text/markdown'], html: ['html', 'text/html'],
    bbcode: ['bbcode.txt', 'text/plain'],
  };
  async function downloadReport(format, button) {
    if (!current) return;
    const what = current;
    button.disabled = true;
    flash(button, 'Making the report\u2026');
    try {
      if (!reportModule)
        reportModule = KorvaneModule({
          korvaneSleep: () => {}, korvaneDrawn: () => {}, korvaneIdle: () => {},
          print: () => {}, printErr: (t) => console.warn(t),
        });
      const R = await reportModule;
      await new Promise((r) => setTimeout(r, 0)); // the button's text shows
      const file = what.file !== undefined;
      const nameOf = (s) => {
        const n = R.lengthBytesUTF8(s) + 1;
        const p = R._malloc(n);
        if (p) R.stringToUTF8(s, p, n);
        return p;
      };
      const name = nameOf(labelOf(what));
      const fmt = nameOf(format);
      const text = file ? R._malloc(what.bytes.length + 1) : 0;
      let n = -1;
      if (name && fmt && (!file || text)) {
        if (file) R.HEAPU8.set(what.bytes, text);
        n = R.ccall('web_report', 'number', ['number', 'number', 'number', 'number', 'number'],
          [file ? 0 : 1, name, text, file ? what.bytes.length : 0, fmt]);
      }
      R._free(name);
      R._free(fmt);
      R._free(text);
      const p = R.ccall('web_report_text', 'number', [], []);
      if (n < 0) throw new Error(R.UTF8ToString(p) || 'not enough memory');
      const [ext, type] = reportTypes[format];
      save(new Blob([R.HEAPU8.slice(p, p + n)], { type }), fileStem(what) + '-report.' + ext);
    } catch (e) {
      showError('The report could not be made: ' + (e && e.message ? e.message : e));
    } finally {
      button.disabled = false;
    }
  }
  document.querySelectorAll('[data-report]').forEach((b) =>
    b.addEventListener('click', () => downloadReport(b.dataset.report, b)));
  // The menu closes once used, or on a click elsewhere.
  document.addEventListener('click', (e) => {
    const d = $('downloads');
    if (d.open && (!d.contains(e.target) || e.target.closest('.menu button'))) d.open = false;
  });
  // The screen as korvane-sim --format png writes it: the very pixels of
  // frontend::render, which the source canvas holds.
  $('png').addEventListener('click', () => {
    if (!current || !source.width) return;
    const rows = M.UTF8ToString(api.text()).split('\n');
    const p = pages.find((x) => x.name === captionOf(rows));
    const name = fileStem(current) + (p ? '-' + p.slug : '') + '.png';
    source.toBlob((blob) => blob && save(blob, name), 'image/png');
  });

  // The picker: the built-in machines under their groups' titles, before
  // "Your own" when there is one. Once.
  function listMachines() {
    if (machines.length) return;
    machines = JSON.parse(M.UTF8ToString(api.machines()));
    const loading = $('loading-machines');
    if (loading) loading.remove();
    const own = select.querySelector('optgroup[data-own]');
    const groups = new Map();
    for (const m of machines) {
      if (!groups.has(m.group)) {
        const g = document.createElement('optgroup');
        g.label = m.group;
        groups.set(m.group, g);
        select.insertBefore(g, own);
      }
      const o = document.createElement('option');
      o.value = m.name;
      o.textContent = m.name + (m.below386 ? ' (below a 386)' : '');
      o.title = m.description;
      groups.get(m.group).appendChild(o);
    }
    select.disabled = false;
    if (current) select.value = current.file === undefined ? current.name : '';
    else if (select.querySelector('option[value="-"]')) select.value = '-';
    describe(current && current.file);
  }

  // ------------------------------------------------------------ start-up
  if (location.protocol === 'file:') {
    $('loading').hidden = true;
    showError('This page needs a web server: opened as a file, the browser does not let it load the program. ' +
      'Serve the site with  python3 -m http.server -b 127.0.0.1 -d build-web/site  and open http://127.0.0.1:8000/');
    return;
  }
  // Links to what lies beside the site when it is there (the gallery
  // korvane-sim --gallery build-web/gallery makes), asked once the first
  // screen is up.
  function linkGallery() {
    fetch('../gallery/index.html', { method: 'HEAD' }).then((r) => {
      if (!r.ok) return;
      const a = document.createElement('a');
      a.href = '../gallery/index.html';
      a.textContent = 'The gallery of every page on every machine.';
      $('more-links').append(a);
    }).catch(() => {});
  }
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
      names: M.cwrap('web_machine_names', 'number', []),
      pages: M.cwrap('web_pages', 'number', []),
      maxBytes: M.cwrap('web_max_profile_bytes', 'number', []),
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
    names = JSON.parse(M.UTF8ToString(api.names()));
    pages = JSON.parse(M.UTF8ToString(api.pages()));
    maxFileBytes = api.maxBytes();
    window.korvaneTest = {
      machines: () => listMachines() || machines.map((m) => ({
        name: m.name, description: m.description, group: m.group, below386: m.below386,
      })),
      virtualTime: (on) => {
        virtualTime = !!on;
      },
      start: (name) => {
        if (!names.includes(name))
          return start({ name }); // the loader's own error
        select.value = name;
        describe();
        setTitle(name);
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
      // The first screen of what the page started by itself (the address,
      // a file opened while it loaded).
      started: () => firstStart,
    };
    const h = fromHash();
    let firstStart;
    if (pendingFile) {
      const f = pendingFile;
      pendingFile = null;
      firstStart = openFile(f);
    } else {
      firstStart = pick(h.machine || 'default', 'address', h.page);
    }
    // The picker's whole list reads every profile: once the first screen
    // is up.
    firstStart.then(() => setTimeout(listMachines, 0));
    firstStart.then(() => setTimeout(linkGallery, 1000));
  }).catch((e) => {
    $('loading').hidden = true;
    showError('The simulated PC could not be loaded: ' + (e && e.message ? e.message : e));
  });
})();
