// The page that plays tqport in the browser: it picks the game folder (the
// bundled demo, or the player's own copy, checked as the launcher checks
// it), lays it into the program's file system, keeps the saved games and
// the hall of fame in the browser's storage (one store per game folder),
// starts the game with the player's race keys, and gives tests and
// debugging the same aids as the desktop: query parameters TQ_* become
// environment variables, and window.tarmaq reads the program's files and
// tells how the run ended.
'use strict';

(() => {
  const GAME_DIR = '/game';
  const STORE_ROOT = '/store';
  const MAX_FILE_BYTES = 64 << 20;  // no file of the game comes near this
  const MAX_FOLDER_BYTES = 256 << 20;  // what is read of a folder at most
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');

  // --- the race keys: actions, defaults and names, as the launcher's ---------
  const ACTIONS = [
    ['gas', 'Gas', 0x148], ['brake', 'Brake', 0x150],
    ['steer_left', 'Steer left', 0x14B], ['steer_right', 'Steer right', 0x14D],
    ['shift', 'Shift (up, or down when braking)', 0x39],
    ['gear_up', 'Gear up', 0x1E], ['gear_down', 'Gear down', 0x2C],
    ['sound', 'Sound on / off', 0x1D],
  ];
  // KeyboardEvent.code to the key's set-1 make code (0x100: the 0xE0 prefix)
  const SCAN = {
    Escape: 0x01, Minus: 0x0C, Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F,
    BracketLeft: 0x1A, BracketRight: 0x1B, Enter: 0x1C, ControlLeft: 0x1D,
    Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2A, Backslash: 0x2B,
    Comma: 0x33, Period: 0x34, Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37,
    AltLeft: 0x38, Space: 0x39, CapsLock: 0x3A, NumLock: 0x45, ScrollLock: 0x46,
    Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49, NumpadSubtract: 0x4A, Numpad4: 0x4B,
    Numpad5: 0x4C, Numpad6: 0x4D, NumpadAdd: 0x4E, Numpad1: 0x4F, Numpad2: 0x50,
    Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53, F11: 0x57, F12: 0x58,
    NumpadEnter: 0x11C, ControlRight: 0x11D, NumpadDivide: 0x135, AltRight: 0x138,
    Home: 0x147, ArrowUp: 0x148, PageUp: 0x149, ArrowLeft: 0x14B, ArrowRight: 0x14D,
    End: 0x14F, ArrowDown: 0x150, PageDown: 0x151, Insert: 0x152, Delete: 0x153,
  };
  'QWERTYUIOP'.split('').forEach((c, i) => { SCAN['Key' + c] = 0x10 + i; });
  'ASDFGHJKL'.split('').forEach((c, i) => { SCAN['Key' + c] = 0x1E + i; });
  'ZXCVBNM'.split('').forEach((c, i) => { SCAN['Key' + c] = 0x2C + i; });
  for (let i = 1; i <= 9; i++) SCAN['Digit' + i] = 0x01 + i;
  SCAN.Digit0 = 0x0B;
  for (let i = 1; i <= 10; i++) SCAN['F' + i] = 0x3A + i;
  const NAME_OF = {};
  for (const [code, scan] of Object.entries(SCAN)) {
    NAME_OF[scan] = code.replace(/^Key|^Digit/, '').replace(/^Arrow/, '')
      .replace(/(Left|Right)$/, ' $1').replace(/^Numpad/, 'Keypad ');
  }
  Object.assign(NAME_OF, {
    0x1D: 'Left Ctrl', 0x11D: 'Right Ctrl', 0x2A: 'Left Shift', 0x36: 'Right Shift',
    0x38: 'Left Alt', 0x138: 'Right Alt', 0x11C: 'Keypad Enter', 0x1C: 'Enter', 0x01: 'Esc',
  });
  const keyName = (scan) => NAME_OF[scan] || (scan ? '0x' + scan.toString(16) : '(none)');

  const KEYS_STORAGE = 'tarmaq.keys';
  function loadBindings() {
    const b = {};
    for (const [name, , def] of ACTIONS) b[name] = def;
    try {
      const saved = JSON.parse(localStorage.getItem(KEYS_STORAGE) || '{}');
      for (const [name] of ACTIONS) {
        const v = saved[name];
        if (Number.isInteger(v) && v >= 0 && v <= 0x1FF) b[name] = v;
      }
    } catch (e) { /* a damaged setting gives the defaults */ }
    return b;
  }
  let bindings = loadBindings();
  // the --keys list: every action whose key differs from its default
  function keysList(b) {
    return ACTIONS.filter(([name, , def]) => b[name] !== def)
      .map(([name]) => `${name}=0x${b[name].toString(16).toUpperCase()}`).join(',');
  }

  // --- the folder check, as the launcher's --------------------------------------
  // DIFFERS: a name counts in any case, not only as written, in capitals or
  // in small letters: the game finds its files whatever their case, so a
  // folder the game plays is never turned away.
  // DIFFERS: no data disk game is looked for: the page has no cars choice,
  // and plays the folder given.
  function inspect(names) {
    const upper = new Set(names.map((n) => n.toUpperCase()));
    const has = (n) => upper.has(n);
    let missing = '';
    let special = false;
    if (!has('TQ.EXE')) {
      if (has('DODE.EXE')) special = true;
      else missing = 'TQ.EXE';
    }
    if (!missing) missing = ['LIB1', 'LIB2', 'HOT_DATA'].find((n) => !has(n)) || '';
    let saves = 0;
    for (let i = 1; i <= 15; i++) if (has(`DURIRO${i}.SAV`)) saves++;
    return { missing, special, saves };
  }
  const savesText = (n) => n === 0 ? 'no saved games' : n === 1 ? '1 saved game' : `${n} saved games`;
  function statusText(s) {
    if (s.missing) return `This folder needs the game's files: ${s.missing} is missing.`;
    return `Found ${s.special ? 'Tarmaq SE' : 'Tarmaq'}, ${savesText(s.saves)}.`;
  }

  // --- the page's state and what tests read -----------------------------------------
  let mod = null;        // the running program
  let storeDir = null;   // its folder in the browser's storage
  let exitResolve;
  const api = {
    state: 'idle',       // idle, loading, running, exited
    status: null,        // the exit status (a number), or 'abort'
    message: '',         // the status line's text
    said: [],            // every text it has shown, in order
    stdout: [], stderr: [],
    firstFrameMs: null,  // ms from opening the page to the first picture
    args: null,          // the command line the game was started with
    exited: new Promise((r) => { exitResolve = r; }),
    frames: () => (mod && api.state === 'running' ? mod._tq_web_frames() : 0),
    listDir: (path) => mod.FS.readdir(path).filter((n) => n !== '.' && n !== '..'),
    readFile: (path) => bytesToBase64(mod.FS.readFile(path)),
    // saved in the browser's storage and written back to it
    synced: () => syncQueue,
    // the sound's state: suspended until the first key or click, then running
    audioState: () => (mod && mod.SDL3 && mod.SDL3.audioContext ? mod.SDL3.audioContext.state : 'none'),
    playDemo: () => playDemo(),
  };
  window.tarmaq = api;

  function say(text, warn = false) {
    api.message = text;
    api.said.push(text);
    $('status').textContent = text;
    $('status').classList.toggle('warn', warn);
  }

  function bytesToBase64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }

  // --- storage: one IDBFS store per game folder -----------------------------------
  let syncQueue = Promise.resolve();
  // One sync at a time: IDBFS does not take two at once.
  function sync(populate) {
    syncQueue = syncQueue.then(() => new Promise((resolve) => {
      mod.FS.syncfs(populate, (err) => {
        if (err) console.warn('storage:', err);
        resolve();
      });
    }));
    return syncQueue;
  }
  const storeName = (folder) => STORE_ROOT + '/' + (folder.replace(/[^A-Za-z0-9._-]/g, '_') || 'game');
  const isFile = (FS, path) => { try { return FS.isFile(FS.stat(path).mode); } catch (e) { return false; } };
  const filesIn = (FS, dir) => FS.readdir(dir).filter((n) => isFile(FS, dir + '/' + n));

  function copyFile(from, to) { mod.FS.writeFile(to, mod.FS.readFile(from)); }

  // The game committed a file (a saved game, the hall of fame) by rename.
  function committed(path) {
    if (!storeDir || !path.startsWith(GAME_DIR + '/')) return;
    const name = path.slice(GAME_DIR.length + 1);
    if (name.includes('/')) return;
    copyFile(path, storeDir + '/' + name);
    sync(false);
    $('saves-download').disabled = false;
  }

  // --- starting the program -----------------------------------------------------------
  async function start(files, folder) {
    if (api.state !== 'idle') return;
    api.state = 'loading';
    $('choose').hidden = true;  // one game a page: the program runs once
    say('Loading…');
    const print = (line) => { api.stdout.push(line); console.log(line); };
    const printErr = (line) => { api.stderr.push(line); console.warn(line); };
    mod = await createTqport({
      canvas, print, printErr,
      // TQ_* parameters are the program's environment, as SDL_* are SDL's;
      // the C library takes its copy before main, at start-up
      preRun: [(m) => {
        for (const [k, v] of params) if (k.startsWith('TQ_') || k.startsWith('SDL_')) m.ENV[k] = v;
        m.ENV.SDL_EMSCRIPTEN_KEYBOARD_ELEMENT = '#canvas';  // keys typed elsewhere stay there
      }],
      onExit: (status) => finished(status),
      onAbort: () => finished('abort'),
    });
    mod.tarmaqCommitted = committed;
    const FS = mod.FS;
    FS.mkdir(GAME_DIR);
    for (const f of files) FS.writeFile(GAME_DIR + '/' + f.name, f.data);
    FS.mkdir(STORE_ROOT);
    storeDir = storeName(folder);
    FS.mkdir(storeDir);
    FS.mount(mod.IDBFS, {}, storeDir);
    await sync(true);
    // what the game saved here before is newer than the folder's copy
    const kept = filesIn(FS, storeDir);
    for (const name of kept) copyFile(storeDir + '/' + name, GAME_DIR + '/' + name);
    $('saves-download').disabled = kept.length === 0;

    if (params.get('TQ_SNAPSHOT_DIR')) FS.mkdirTree(params.get('TQ_SNAPSHOT_DIR'));
    const args = ['--game-dir', GAME_DIR];
    const keys = keysList(bindings);
    if (keys) args.push('--keys', keys);
    for (const a of params.getAll('arg')) args.push(a);  // the DOS switches: demo, auto, nomouse
    api.args = args;
    api.state = 'running';
    say(`Playing ${folder === 'demo' ? 'the demo' : folder}. Click the game to hand it the mouse.`);
    watchFirstFrame();
    canvas.focus();
    mod.callMain(args);
  }

  function watchFirstFrame() {
    const look = () => {
      if (api.state !== 'running') return;
      if (api.frames() > 0) {
        api.firstFrameMs = performance.now();
        return;
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }

  function finished(status) {
    if (api.state === 'exited') return;
    api.state = 'exited';
    api.status = status;
    if (document.pointerLockElement) document.exitPointerLock();
    const why = status === 0 ? 'The game has ended.' :
      status === 'abort' ? 'The game stopped on an error.' : `The game ended with status ${status}.`;
    const err = api.stderr.filter((l) => l.trim()).slice(-3).join(' ');
    say(`${why}${err && status !== 0 ? ' ' + err : ''} Reload the page to play again.`);
    sync(false).then(() => exitResolve(status));
  }

  async function playDemo() {
    say('Loading the demo…');
    const names = await (await fetch('demo/files.json')).json();
    const files = await Promise.all(names.map(async (name) => ({
      name, data: new Uint8Array(await (await fetch('demo/' + encodeURIComponent(name))).arrayBuffer()),
    })));
    await start(files, 'demo');
  }

  // The player's folder: its top-level files, as File objects with names.
  async function playOwn(folder, fileList) {
    if (api.state !== 'idle') return;
    const s = inspect(fileList.map((f) => f.name));
    if (s.missing) {
      say(statusText(s), true);
      return;
    }
    say(statusText(s));
    const files = [];
    let total = 0;
    for (const f of fileList) {
      // no file of the game is this big; other files of the folder are read
      // only while they fit
      if (f.size > MAX_FILE_BYTES || total + f.size > MAX_FOLDER_BYTES) continue;
      total += f.size;
      files.push({ name: f.name, data: new Uint8Array(await f.arrayBuffer()) });
    }
    await start(files, folder);
  }

  function fromPicker(list) {
    const top = [];
    let folder = '';
    for (const f of list) {
      const parts = (f.webkitRelativePath || f.name).split('/');
      if (parts.length > 2) continue;  // subfolders are not the game's
      if (parts.length === 2) folder = parts[0];
      top.push(f);
    }
    return { folder: folder || 'game', files: top };
  }

  function readEntries(reader) {
    return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
  }
  const entryFile = (entry) => new Promise((resolve, reject) => entry.file(resolve, reject));

  async function fromDrop(transfer) {
    const entries = [...transfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
    if (!entries.length) return { folder: 'game', files: [...transfer.files] };  // files without entries
    const dir = entries.length === 1 && entries[0].isDirectory ? entries[0] : null;
    if (!dir) {
      const files = await Promise.all(entries.filter((e) => e.isFile).map(entryFile));
      return { folder: 'game', files };
    }
    const reader = dir.createReader();
    const files = [];
    for (;;) {  // a reader gives its entries in batches
      const batch = await readEntries(reader);
      if (!batch.length) break;
      for (const e of batch) if (e.isFile) files.push(await entryFile(e));
    }
    return { folder: dir.name, files };
  }

  // --- saved games out of and into the browser's storage ---------------------------
  function downloadSaves() {
    if (!storeDir) return;
    const FS = mod.FS;
    const files = filesIn(FS, storeDir).map((name) => ({ name, data: FS.readFile(storeDir + '/' + name) }));
    const blob = new Blob([Zip.write(files)], { type: 'application/zip' });
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = `tarmaq-saves-${storeDir.slice(STORE_ROOT.length + 1)}.zip`;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  async function uploadSaves(list) {
    if (!storeDir || api.state !== 'running') {
      say('Start the game first: the saves go into the store of the folder being played.');
      return;
    }
    const files = [];
    for (const f of list) {
      if (f.size > MAX_FILE_BYTES) continue;
      const data = new Uint8Array(await f.arrayBuffer());
      if (/\.zip$/i.test(f.name)) files.push(...await Zip.read(data));
      else files.push({ name: f.name, data });
    }
    const kept = [];
    for (const f of files) {
      const name = f.name.split('/').pop();
      if (!name || name === '.' || name === '..') continue;
      mod.FS.writeFile(storeDir + '/' + name, f.data);
      mod.FS.writeFile(GAME_DIR + '/' + name, f.data);
      kept.push(name);
    }
    await sync(false);
    $('saves-download').disabled = false;
    say(kept.length ? `Saves put in: ${kept.join(', ')}.` : 'No saves in those files.');
  }

  // --- the key settings ---------------------------------------------------------
  function showBindings() {
    const table = $('bindings');
    table.textContent = '';
    for (const [name, label] of ACTIONS) {
      const row = table.insertRow();
      row.insertCell().textContent = label;
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.action = name;
      button.textContent = keyName(bindings[name]);
      button.addEventListener('click', () => askKey(button, name));
      row.insertCell().appendChild(button);
    }
    const list = keysList(bindings);
    $('keys-list').textContent = list ? '--keys ' + list : '';
    showKeyTable();
  }
  // the short table under the game: the race keys as they are bound now
  function showKeyTable() {
    const k = (name) => keyName(bindings[name]);
    const rows = [
      ['Gas, brake', `${k('gas')}, ${k('brake')}`, 'Steer', `${k('steer_left')}, ${k('steer_right')}`],
      ['Shift', k('shift'), 'Gear up, down', `${k('gear_up')}, ${k('gear_down')}`],
      ['Sound on / off', k('sound'), 'Music on / off', 'M'],
      ['Menus', 'mouse, arrows, Space, Enter', 'Skip the drive, end the demo', 'Esc'],
    ];
    const table = $('key-table');
    table.textContent = '';
    for (const r of rows) {
      const tr = table.insertRow();
      r.forEach((text, i) => {
        const cell = document.createElement(i % 2 ? 'td' : 'th');
        cell.textContent = text;
        tr.appendChild(cell);
      });
    }
  }
  function askKey(button, name) {
    button.textContent = 'press a key…';
    const take = (e) => {
      e.preventDefault();
      e.stopPropagation();
      window.removeEventListener('keydown', take, true);
      if (e.code !== 'Escape' && SCAN[e.code] !== undefined) {
        bindings[name] = SCAN[e.code];
        localStorage.setItem(KEYS_STORAGE, JSON.stringify(bindings));
      }
      showBindings();
      if (api.state === 'running') say('The new keys count from the next game (reload the page).');
    };
    window.addEventListener('keydown', take, true);
  }

  // --- wiring -------------------------------------------------------------------
  $('play-demo').addEventListener('click', () => playDemo());
  $('folder-input').addEventListener('change', (e) => {
    const { folder, files } = fromPicker(e.target.files);
    playOwn(folder, files);
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', async (e) => {
    e.preventDefault();
    if (api.state !== 'idle') return;
    const { folder, files } = await fromDrop(e.dataTransfer);
    playOwn(folder, files);
  });
  $('fullscreen').addEventListener('click', () => {
    $('stage').requestFullscreen().then(() => canvas.focus()).catch(() => {});
  });
  $('saves-download').addEventListener('click', downloadSaves);
  $('saves-upload').addEventListener('change', (e) => uploadSaves([...e.target.files]));
  $('settings-toggle').addEventListener('click', () => { $('settings').hidden = !$('settings').hidden; });
  $('keys-reset').addEventListener('click', () => {
    localStorage.removeItem(KEYS_STORAGE);
    bindings = loadBindings();
    showBindings();
  });
  // the pointer goes to the game, as the desktop window captures it
  canvas.addEventListener('mousedown', () => {
    canvas.focus();
    if (api.state === 'running' && document.pointerLockElement !== canvas && canvas.requestPointerLock) {
      const p = canvas.requestPointerLock();
      if (p && p.catch) p.catch(() => {});
    }
  });
  showBindings();
  if (params.get('play') === 'demo') playDemo();
})();

// A small ZIP archive writer and reader for the saved games: files stored
// as they are; a read also takes deflated members (the browser inflates).
const Zip = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  const crc32 = (data) => {
    let c = 0xFFFFFFFF;
    for (let i = 0; i < data.length; i++) c = table[(c ^ data[i]) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };

  function write(files) {
    const enc = new TextEncoder();
    const parts = [];
    const central = [];
    let offset = 0;
    for (const f of files) {
      const name = enc.encode(f.name);
      const crc = crc32(f.data);
      const local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034B50, true);
      local.setUint16(4, 20, true);
      local.setUint32(14, crc, true);
      local.setUint32(18, f.data.length, true);
      local.setUint32(22, f.data.length, true);
      local.setUint16(26, name.length, true);
      const dir = new DataView(new ArrayBuffer(46));
      dir.setUint32(0, 0x02014B50, true);
      dir.setUint16(4, 20, true);
      dir.setUint16(6, 20, true);
      dir.setUint32(16, crc, true);
      dir.setUint32(20, f.data.length, true);
      dir.setUint32(24, f.data.length, true);
      dir.setUint16(28, name.length, true);
      dir.setUint32(42, offset, true);
      parts.push(new Uint8Array(local.buffer), name, f.data);
      central.push(new Uint8Array(dir.buffer), name);
      offset += 30 + name.length + f.data.length;
    }
    const size = central.reduce((n, p) => n + p.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054B50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, size, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, new Uint8Array(end.buffer)]);
  }

  const MAX_MEMBER = 64 << 20;  // far above any saved game: a member larger is refused
  async function inflate(data) {
    const reader = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > MAX_MEMBER) {
        reader.cancel();
        throw new Error('member too large');
      }
      chunks.push(value);
    }
    const out = new Uint8Array(size);
    let at = 0;
    for (const c of chunks) { out.set(c, at); at += c.length; }
    return out;
  }

  // Members from the central directory; anything that does not add up is left out.
  async function read(bytes) {
    const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const dec = new TextDecoder();
    let end = -1;
    for (let i = bytes.length - 22; i >= 0 && i >= bytes.length - 22 - 0xFFFF; i--) {
      if (v.getUint32(i, true) === 0x06054B50) { end = i; break; }
    }
    if (end < 0) return [];
    const count = v.getUint16(end + 10, true);
    let p = v.getUint32(end + 16, true);
    const out = [];
    for (let n = 0; n < count && p + 46 <= end; n++) {
      if (v.getUint32(p, true) !== 0x02014B50) break;
      const method = v.getUint16(p + 10, true);
      const csize = v.getUint32(p + 20, true);
      const nlen = v.getUint16(p + 28, true), xlen = v.getUint16(p + 30, true), clen = v.getUint16(p + 32, true);
      const at = v.getUint32(p + 42, true);
      const name = dec.decode(bytes.subarray(p + 46, p + 46 + nlen));
      p += 46 + nlen + xlen + clen;
      if (at + 30 > bytes.length || v.getUint32(at, true) !== 0x04034B50) continue;
      const start = at + 30 + v.getUint16(at + 26, true) + v.getUint16(at + 28, true);
      if (start + csize > bytes.length || name.endsWith('/')) continue;
      const data = bytes.slice(start, start + csize);
      try {
        if (method === 0) out.push({ name, data });
        else if (method === 8) out.push({ name, data: await inflate(data) });
      } catch (e) { /* a damaged member is left out */ }
    }
    return out;
  }
  return { write, read };
})();
