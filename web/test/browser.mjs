// What the browser tests share: Debian's Chromium started headless through
// playwright-core (no browser of Playwright's own), with an empty profile
// and nothing that reaches the network, and the page served on loopback.
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, delimiter } from 'node:path';
import { serve } from '../serve.mjs';

export const ROOT = new URL('../../', import.meta.url).pathname;
export const SITE = process.env.TQ_WEB_SITE || join(ROOT, 'build-web/site');

// chromium from the setting TQ_CHROMIUM, else the first on PATH
export function chromiumPath() {
  if (process.env.TQ_CHROMIUM) return process.env.TQ_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = join(dir, name);
      if (existsSync(p)) return p;
    }
  }
  throw new Error('chromium not found on PATH (or set TQ_CHROMIUM)');
}

export async function launch({ headless = true } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'tq-chromium-'));
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required',
  ];
  if (headless) args.unshift('--headless');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless, args, viewport: { width: 1024, height: 900 },
    // the browser's own autoplay rule, as a player's browser has it
    ignoreDefaultArgs: ['--autoplay-policy=no-user-gesture-required'],
  });
  const close = async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { context, close, profile };
}

// The site on the first free port of 8740 to 8749.
export async function serveSite() {
  for (let port = 8740; port <= 8749; port++) {
    try {
      const server = await serve(SITE, port);
      return { server, url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) };
    } catch (e) {
      if (e.code !== 'EADDRINUSE') throw e;
    }
  }
  throw new Error('no free port in 8740-8749');
}
