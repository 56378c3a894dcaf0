// The page's figures, measured (not a test):
//  1. the download: each file of the site raw and as a server sends it
//     (gzip -9, as web/serve.mjs does; brotli beside it);
//  2. the time from opening the page to the game's first picture on the
//     canvas, in headless Chromium with an empty profile, several times;
//  3. the processor share of a road race with the program driving
//     (TQ_DEBUG_RACE=road, the "auto" switch) on the real clock: every
//     process of the browser, from /proc, over SECONDS after a settling time.
//   node web/bench/figures.mjs [SECONDS]
import { chromium } from 'playwright-core';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync, brotliCompressSync, constants } from 'node:zlib';
import { chromiumPath, serveSite, SITE } from '../test/browser.mjs';

const SECONDS = Number(process.argv[2] || 10);
const SETTLE_MS = 4000;
const FIRST_FRAME_RUNS = 5;
const CLK_TCK = 100;  // the kernel's USER_HZ, in which /proc counts processor time

function sizes() {
  const rows = [];
  const walk = (dir, prefix) => {
    for (const name of readdirSync(dir).sort()) {
      const p = join(dir, name);
      if (statSync(p).isDirectory()) walk(p, prefix + name + '/');
      else {
        const raw = readFileSync(p);
        rows.push({ file: prefix + name, raw: raw.length, gzip: gzipSync(raw, { level: 9 }).length,
          brotli: brotliCompressSync(raw, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length });
      }
    }
  };
  walk(SITE, '');
  const total = rows.reduce((t, r) => ({ raw: t.raw + r.raw, gzip: t.gzip + r.gzip, brotli: t.brotli + r.brotli }),
    { raw: 0, gzip: 0, brotli: 0 });
  console.log('download (bytes): file, raw, gzip -9, brotli 11');
  for (const r of rows) console.log(`  ${r.file.padEnd(20)} ${String(r.raw).padStart(9)} ${String(r.gzip).padStart(9)} ${String(r.brotli).padStart(9)}`);
  console.log(`  ${'total'.padEnd(20)} ${String(total.raw).padStart(9)} ${String(total.gzip).padStart(9)} ${String(total.brotli).padStart(9)}`);
}

async function browser() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // launch() gives every run an empty profile of its own
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

async function firstFrames(url) {
  const times = [];
  for (let i = 0; i < FIRST_FRAME_RUNS; i++) {
    const b = await browser();
    const page = await b.newPage();
    await page.goto(url + '?play=demo');
    await page.waitForFunction(() => window.tarmaq.firstFrameMs !== null, null, { timeout: 60000 });
    times.push(await page.evaluate(() => window.tarmaq.firstFrameMs));
    await b.close();
  }
  times.sort((a, b) => a - b);
  console.log(`first frame after opening the page (ms, ${FIRST_FRAME_RUNS} runs, empty profile each): ` +
    `median ${times[times.length >> 1].toFixed(0)}, fastest ${times[0].toFixed(0)}, slowest ${times[times.length - 1].toFixed(0)}`);
}

// utime + stime of every process below this one but itself (the browser
// and its renderer, GPU and utility processes), in clock ticks
function treeTicks(root = process.pid) {
  const parent = new Map();
  const ticks = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(d), Number(f[1]));
      ticks.set(Number(d), Number(f[11]) + Number(f[12]));
    } catch (e) { /* gone meanwhile */ }
  }
  const byType = {};
  for (const [pid, t] of ticks) {
    if (pid === root) continue;
    for (let p = pid; p; p = parent.get(p)) {
      if (p !== root) continue;
      const type = processType(pid);
      byType[type] = (byType[type] || 0) + t;
      break;
    }
  }
  return byType;
}
// Chromium's kind of process: renderer, gpu-process, utility, zygote, or the browser
function processType(pid) {
  try {
    const m = readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/);
    return m ? m[1] : 'browser';
  } catch (e) { return 'gone'; }
}
const total = (byType) => Object.values(byType).reduce((a, b) => a + b, 0);

async function raceShare(url) {
  const b = await browser();
  const page = await b.newPage();
  await page.goto(url + '?play=demo&TQ_DEBUG_RACE=road&arg=auto' + (process.env.TQ_FIGURES_QUERY || ''));
  await page.waitForFunction(() => window.tarmaq.frames() > 0, null, { timeout: 60000 });
  await page.waitForTimeout(SETTLE_MS);
  const f0 = await page.evaluate(() => window.tarmaq.frames());
  const t0 = treeTicks();
  await page.waitForTimeout(SECONDS * 1000);
  const t1 = treeTicks();
  const f1 = await page.evaluate(() => window.tarmaq.frames());
  const state = await page.evaluate(() => window.tarmaq.state);
  await b.close();
  const pct = (ticks) => ((100 * ticks) / CLK_TCK / SECONDS).toFixed(1) + '%';
  const parts = Object.keys(t1).sort().map((k) => `${k} ${pct(t1[k] - (t0[k] || 0))}`).join(', ');
  console.log(`road race in headless Chromium: ${pct(total(t1) - total(t0))} of one core over ${SECONDS} s ` +
    `(${parts}), ${((f1 - f0) / SECONDS).toFixed(1)} new frames a second, game ${state}`);
}

sizes();
const site = await serveSite();
try {
  await firstFrames(site.url);
  await raceShare(site.url);
} finally {
  await site.close();
}
