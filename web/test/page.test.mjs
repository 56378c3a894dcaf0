// The page in a real browser (Debian's Chromium, headless): it loads and
// plays the demo; scripted runs on the virtual clock give the very frames
// and data segment of the desktop build for the same script, seed and
// folder; a key and a click on the canvas reach the game; a saved game
// survives a reload, and goes out and back in as a download; a folder
// without LIB1 is told so, and a damaged LIB1 ends with the game's message.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, serveSite, ROOT, SITE } from './browser.mjs';

const TQPORT = process.env.TQ_NATIVE_TQPORT || join(ROOT, 'build/tqport');
const DEMO = join(SITE, 'demo');
const RUN_MS = 180000;  // a scripted run's limit in the browser: minutes of play take seconds

let site;
before(async () => { site = await serveSite(); });
after(async () => { await site.close(); });

const temps = [];
after(() => { for (const t of temps) rmSync(t, { recursive: true, force: true }); });
function tempDir() {
  const d = mkdtempSync(join(tmpdir(), 'tq-web-test-'));
  temps.push(d);
  return d;
}
// a copy of the demo folder, less the files named
function demoCopy(without = []) {
  const d = tempDir();
  for (const name of readdirSync(DEMO)) {
    if (name !== 'files.json' && !without.includes(name)) cpSync(join(DEMO, name), join(d, name));
  }
  return d;
}

// One browser (an empty profile) for the test's whole life.
async function withBrowser(fn) {
  const b = await launch();
  try {
    return await fn(b.context);
  } finally {
    await b.close();
  }
}

async function open(context, query = '') {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(site.url + query);
  return page;
}
const query = (env, args = []) =>
  '?' + new URLSearchParams([...Object.entries(env), ...args.map((a) => ['arg', a])]).toString();

async function untilExit(page, timeout = RUN_MS) {
  await page.waitForFunction(() => window.tarmaq.state === 'exited', null, { timeout, polling: 100 });
  return page.evaluate(() => window.tarmaq.exited);
}
async function readFiles(page, dir) {
  const files = await page.evaluate((d) => {
    const out = {};
    for (const n of window.tarmaq.listDir(d)) out[n] = window.tarmaq.readFile(d + '/' + n);
    return out;
  }, dir);
  return Object.fromEntries(Object.entries(files).map(([n, b64]) => [n, Buffer.from(b64, 'base64')]));
}

// The desktop build on a folder with the same environment: its status, its
// standard error and the files its snapshot folder holds.
function runNative(env, args, folder) {
  const snaps = env.TQ_SNAPSHOT_DIR ? tempDir() : null;
  const r = spawnSync(TQPORT, ['--game-dir', folder, ...args], {
    env: { ...process.env, ...env, ...(snaps ? { TQ_SNAPSHOT_DIR: snaps } : {}),
      SDL_VIDEO_DRIVER: 'dummy', SDL_AUDIO_DRIVER: 'dummy' },
    encoding: 'utf8', timeout: RUN_MS,
  });
  const files = {};
  if (snaps) for (const n of readdirSync(snaps)) files[n] = readFileSync(join(snaps, n));
  return { status: r.status, stderr: r.stderr, files };
}

function assertSameFiles(web, native, what) {
  assert.deepEqual(Object.keys(web).sort(), Object.keys(native).sort(), `${what}: the same files`);
  for (const n of Object.keys(native)) assert.ok(web[n].equals(native[n]), `${what}: ${n} differs from the desktop's`);
}

test('the page loads and offers the demo and the player\'s own copy', () => withBrowser(async (context) => {
  const page = await open(context);
  assert.equal(await page.title(), 'Tarmaq');
  for (const text of ['Play the demo', 'Play my own copy', 'Full screen', 'Download saves', 'Upload saves']) {
    assert.ok(await page.getByText(text, { exact: true }).isVisible(), text);
  }
  assert.equal(await page.evaluate(() => window.tarmaq.state), 'idle');
  // the canvas is 4:3 with sharp pixels
  const box = await page.locator('#canvas').boundingBox();
  assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `canvas ${box.width}x${box.height}`);
  assert.equal(await page.locator('#canvas').evaluate((c) => getComputedStyle(c).imageRendering), 'pixelated');
  // Full screen puts the game alone on the screen, still 4:3, and gives it the keys
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
  assert.equal(await page.evaluate(() => document.fullscreenElement.id), 'stage');
  const full = await page.locator('#canvas').boundingBox();
  assert.ok(Math.abs(full.width / full.height - 4 / 3) < 0.01, `full screen canvas ${full.width}x${full.height}`);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
  assert.deepEqual(page.errors, []);
}));

test('the demo button plays the demo to its first screen, the desktop\'s first frame', () => withBrowser(async (context) => {
  const page = await open(context, query({ TQ_SNAPSHOT_DIR: '/snap', TQ_SNAPSHOT_MS: '100000' }));
  await page.click('#play-demo');
  await page.waitForFunction(() => window.tarmaq.firstFrameMs !== null, null, { timeout: 30000 });
  const web = await readFiles(page, '/snap');
  const native = runNative({ TQ_VIRTUAL_CLOCK: '0.5', TQ_SNAPSHOT_DIR: 'x', TQ_SNAPSHOT_MS: '100000' }, [], demoCopy());
  assert.equal(native.status, 0, native.stderr);
  assert.ok(web['snap0000.bmp'], 'a first snapshot');
  assert.ok(web['snap0000.bmp'].equals(native.files['snap0000.bmp']), 'the first frame is the desktop\'s');
  assert.equal(await page.evaluate(() => window.tarmaq.state), 'running');
  assert.deepEqual(page.errors, []);
}));

// Scripted runs on the virtual clock: every snapshot and the data segment
// the run leaves, byte for byte as the desktop build's.
const SCRIPTED = [
  { what: 'the title, the entry form and a click on it',
    env: { TQ_VIRTUAL_CLOCK: '30', TQ_SEED: '1', TQ_SNAPSHOT_MS: '500', TQ_KEYS: '1:1c,2.5:c120.80,4:39' }, args: [] },
  { what: 'a road race with the program driving',
    env: { TQ_VIRTUAL_CLOCK: '40', TQ_SEED: '7', TQ_SNAPSHOT_MS: '1000', TQ_DEBUG_RACE: 'road' }, args: ['auto'] },
  { what: 'the demonstration playing by itself',
    env: { TQ_VIRTUAL_CLOCK: '90', TQ_SEED: '5', TQ_SNAPSHOT_MS: '3000' }, args: ['demo'] },
];
for (const run of SCRIPTED) {
  test(`a scripted run gives the desktop's frames: ${run.what}`, () => withBrowser(async (context) => {
    const env = { ...run.env, TQ_SNAPSHOT_DIR: '/snap' };
    const page = await open(context, query({ play: 'demo', ...env }, run.args));
    const status = await untilExit(page);
    const native = runNative(env, run.args, demoCopy());
    assert.equal(native.status, 0, native.stderr);
    assert.equal(status, native.status);
    const web = await readFiles(page, '/snap');
    assert.ok(Object.keys(native.files).length >= 5, 'several snapshots');
    assert.ok(web['dgroup.bin'], 'the data segment');
    assertSameFiles(web, native.files, run.what);
    assert.deepEqual(page.errors, []);
  }));
}

async function untilRecorded(recorded, pattern, act, tries = 20) {
  for (let i = 0; i < tries; i++) {
    await act();
    for (let j = 0; j < 10; j++) {
      if (await recorded(pattern)) return;
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  assert.fail(`never recorded: ${pattern}`);
}

test('a key and a click on the canvas reach the game', () => withBrowser(async (context) => {
  // the real clock: the page's own input, recorded as the game takes it
  const page = await open(context, query({ play: 'demo', TQ_RECORD: '/rec.txt', TQ_SEED: '1' }));
  await page.waitForFunction(() => window.tarmaq.frames() > 0, null, { timeout: 30000 });
  const frames = await page.evaluate(() => window.tarmaq.frames());
  const recorded = (pattern) => page.evaluate((p) => new RegExp(p).test(atob(window.tarmaq.readFile('/rec.txt'))), pattern);
  // a key reaches the game once its keyboard handler is in place: pressed
  // again until the recording has it, as a player would
  await untilRecorded(recorded, '1cr', () => page.locator('#canvas').press('Enter'));
  const box = await page.locator('#canvas').boundingBox();
  await untilRecorded(recorded, ':lr', () => page.mouse.click(box.x + 200, box.y + 150));
  const rec = Buffer.from(await page.evaluate(() => window.tarmaq.readFile('/rec.txt')), 'base64').toString();
  assert.match(rec, /:1cp,.*:1cr/, 'Enter pressed and released');
  // a recording writes the pointer's way as its mickeys (M items) and a
  // press as itself, where the pointer then is
  assert.match(rec, /[\d.]+:lp,(?:[\d.]+:M-?\d+\.-?\d+,)*[\d.]+:lr/, 'the left button pressed and released');
  assert.ok(await page.evaluate((n) => window.tarmaq.frames() > n, frames), 'the game drew on');
  // the keys went to the game's canvas, which kept the focus; the click handed it the pointer
  assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
  assert.equal(await page.evaluate(() => document.pointerLockElement && document.pointerLockElement.id), 'canvas');
  assert.deepEqual(page.errors, []);
}));

test('race keys set on the page are kept and handed to the game as --keys', () => withBrowser(async (context) => {
  const page = await open(context);
  await page.click('#settings-toggle');
  await page.click('#bindings button[data-action="gear_up"]');
  await page.keyboard.press('KeyQ');
  await page.click('#bindings button[data-action="sound"]');
  await page.keyboard.press('ControlRight');
  assert.equal(await page.locator('#bindings button[data-action="gear_up"]').textContent(), 'Q');
  assert.equal(await page.locator('#key-table').textContent().then((t) => t.includes('Q')), true);
  // kept: a new page starts the game with them, and the game takes them
  const again = await open(context, query({ play: 'demo' }));
  await again.waitForFunction(() => window.tarmaq.frames() > 0, null, { timeout: 30000 });
  assert.deepEqual(await again.evaluate(() => window.tarmaq.args),
    ['--game-dir', '/game', '--keys', 'gear_up=0x10,sound=0x11D']);
  assert.equal(await again.evaluate(() => window.tarmaq.state), 'running', 'the list was accepted');
  assert.equal(await again.locator('#bindings button[data-action="sound"]').textContent(), 'Right Ctrl');
  // a damaged setting gives the defaults: no --keys at all
  await again.evaluate(() => localStorage.setItem('tarmaq.keys', '{"gas": 99999, "brake": "x"'));
  const third = await open(context, query({ play: 'demo' }));
  await third.waitForFunction(() => window.tarmaq.state === 'running', null, { timeout: 30000 });
  assert.deepEqual(await third.evaluate(() => window.tarmaq.args), ['--game-dir', '/game']);
}));

// The save screen of the demo: slot 3, "ACE", then Quit (as the desktop's save test).
const SAVE_IN_3 = '3:1c,6:1c,9:1c,13:1e,13.5:31,14:31,16:1c,20:1c,24:01' +
  ',26:1f,28:c100.65,30:c110.178,30.4:0e,30.6:0e,30.8:0e,31:1e,31.3:2e,31.6:12,32:1c,34:1c,38:01,40:10';

test('a saved game survives a reload, and goes out and back in as a download', () => withBrowser(async (context) => {
  const env = { TQ_VIRTUAL_CLOCK: '600', TQ_SEED: '1989', TQ_KEYS: SAVE_IN_3 };
  const page = await open(context, query({ play: 'demo', ...env }));
  assert.equal(await untilExit(page), 0);
  await page.evaluate(() => window.tarmaq.synced());
  const folder = demoCopy();
  const native = runNative(env, [], folder);
  assert.equal(native.status, 0, native.stderr);
  const saved = readFileSync(join(folder, 'DURIRO3.SAV'));

  // a new page: the store gives the save back into the game folder
  const again = await open(context, query({ play: 'demo', TQ_VIRTUAL_CLOCK: '1' }));
  await again.waitForFunction(() => window.tarmaq.state !== 'idle' && window.tarmaq.state !== 'loading', null, { timeout: 30000 });
  const game = await readFiles(again, '/game');
  assert.ok(game['DURIRO3.SAV'], 'the save is back after the reload');
  assert.ok(game['DURIRO3.SAV'].equals(saved), 'byte for byte the desktop\'s save');
  assert.ok(!game['DURIRO3.SAV.new'], 'no temporary file kept');
  assert.equal(await again.locator('#saves-download').isEnabled(), true);

  const [download] = await Promise.all([again.waitForEvent('download'), again.click('#saves-download')]);
  const zip = join(tempDir(), download.suggestedFilename());
  await download.saveAs(zip);
  assert.equal(download.suggestedFilename(), 'tarmaq-saves-demo.zip');
  assert.ok(readFileSync(zip).includes(saved), 'the zip holds the save as it is');
  await untilExit(again);

  // another browser, with nothing stored: the zip uploaded puts the save in
  await withBrowser(async (other) => {
    const fresh = await open(other, query({ play: 'demo', TQ_VIRTUAL_CLOCK: '20' }));
    await fresh.waitForFunction(() => window.tarmaq.state === 'running', null, { timeout: 30000 });
    assert.ok(!(await readFiles(fresh, '/game'))['DURIRO3.SAV'], 'a fresh profile has no save');
    await fresh.setInputFiles('#saves-upload', zip);
    await fresh.waitForFunction(() => window.tarmaq.message.startsWith('Saves put in'), null, { timeout: 10000 });
    assert.equal(await fresh.evaluate(() => window.tarmaq.message), 'Saves put in: DURIRO3.SAV.');
    assert.ok((await readFiles(fresh, '/game'))['DURIRO3.SAV'].equals(saved));
    await fresh.evaluate(() => window.tarmaq.synced());
    const later = await open(other, query({ play: 'demo', TQ_VIRTUAL_CLOCK: '1' }));
    await later.waitForFunction(() => window.tarmaq.state === 'running' || window.tarmaq.state === 'exited', null, { timeout: 30000 });
    assert.ok((await readFiles(later, '/game'))['DURIRO3.SAV'].equals(saved), 'the upload was kept');
  });
}));

test('the player\'s own folder is checked as the launcher checks it', () => withBrowser(async (context) => {
  const cases = [
    { without: ['LIB1'], says: 'This folder needs the game\'s files: LIB1 is missing.' },
    { without: ['TQ.EXE'], says: 'This folder needs the game\'s files: TQ.EXE is missing.' },
    { without: ['HOT_DATA'], says: 'This folder needs the game\'s files: HOT_DATA is missing.' },
  ];
  for (const c of cases) {
    const page = await open(context);
    await page.setInputFiles('#folder-input', demoCopy(c.without));
    await page.waitForFunction(() => window.tarmaq.message.includes('missing'), null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.tarmaq.message), c.says);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.tarmaq.state), 'idle', 'the game is not started');
    await page.close();
  }
  // the game's files dropped on the page are checked the same way
  const drop = await open(context);
  await drop.evaluate(async (names) => {
    const t = new DataTransfer();
    for (const n of names) t.items.add(new File([new Uint8Array(8)], n));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: t, bubbles: true, cancelable: true }));
  }, ['TQ.EXE', 'LIB1', 'HOT_DATA']);
  await drop.waitForFunction(() => window.tarmaq.message.includes('missing'), null, { timeout: 10000 });
  assert.equal(await drop.evaluate(() => window.tarmaq.message), 'This folder needs the game\'s files: LIB2 is missing.');
  await drop.close();
  // a whole folder with two saves (lower-case names count) plays
  const folder = demoCopy();
  writeFileSync(join(folder, 'DURIRO1.SAV'), Buffer.alloc(16));
  writeFileSync(join(folder, 'duriro2.sav'), Buffer.alloc(16));
  const page = await open(context);
  await page.setInputFiles('#folder-input', folder);
  await page.waitForFunction(() => window.tarmaq.state === 'running', null, { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.tarmaq.message.startsWith('Playing')), true);
  assert.ok((await page.evaluate(() => window.tarmaq.said)).includes('Found Tarmaq, 2 saved games.'));
  const game = await readFiles(page, '/game');
  assert.ok(game['LIB2'].equals(readFileSync(join(DEMO, 'LIB2'))), 'the files as they are');
  assert.deepEqual(page.errors, []);
}));

test('a damaged LIB1 shows the game\'s own message, as on the desktop, and Enter ends the game', () => withBrowser(async (context) => {
  const folder = demoCopy();
  writeFileSync(join(folder, 'LIB1'), Buffer.from('not a picture archive'));
  // on the virtual clock: the very frames of the desktop, the message among them
  const env = { TQ_VIRTUAL_CLOCK: '30', TQ_SEED: '1', TQ_KEYS: '3:1c', TQ_SNAPSHOT_MS: '1' };
  const page = await open(context, query({ ...env, TQ_SNAPSHOT_DIR: '/snap' }));
  await page.setInputFiles('#folder-input', folder);
  const status = await untilExit(page, 60000);
  const native = runNative({ ...env, TQ_SNAPSHOT_DIR: 'x' }, [], folder);
  assert.equal(native.status, 0, native.stderr);
  assert.equal(status, native.status);
  const web = await readFiles(page, '/snap');
  assertSameFiles(web, native.files, 'the damaged archive');
  const frames = Object.keys(web).filter((n) => n.endsWith('.bmp'));
  assert.ok(frames.length >= 2 && !web[frames[0]].equals(web[frames[1]]), 'the message is drawn');
  await page.close();

  // on the real clock, a player's Enter on the canvas answers it and the page says the game ended
  const real = await open(context);
  await real.setInputFiles('#folder-input', folder);
  await real.waitForFunction(() => window.tarmaq.frames() > 1, null, { timeout: 30000 });
  for (let i = 0; i < 30 && (await real.evaluate(() => window.tarmaq.state)) === 'running'; i++) {
    await real.locator('#canvas').press('Enter');  // again, should the message not be waiting yet
    await real.waitForTimeout(300);
  }
  assert.equal(await untilExit(real, 30000), 0);
  assert.match(await real.evaluate(() => window.tarmaq.message), /^The game has ended\./);
  assert.deepEqual(real.errors, []);
}));
