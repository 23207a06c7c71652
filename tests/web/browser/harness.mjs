// What the browser tests share: the server started as a user starts it, and
// headless Chromium from the system (never a downloaded one) with a fresh
// profile, driven through the DevTools protocol by puppeteer-core.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, accessSync, constants } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const SERVER = process.env.TUTOR_WEB_SERVER;
export const RUN_DIR = process.env.TUTOR_RUN_DIR;

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try { accessSync(candidate, constants.X_OK); return candidate; } catch { /* next */ }
    }
  }
  return null;
}

export async function startServer(extra = []) {
  const args = ['--listen', '127.0.0.1:0', '--directory', RUN_DIR, ...extra];
  if (process.getuid() === 0) args.push('--allow-root');
  const child = spawn(SERVER, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const found = out.match(/http:\/\/[^\s]+\//);
      if (found) resolve(found[0]);
    });
    child.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
    setTimeout(() => reject(new Error('the server printed no URL')), 15000);
  });
  return {
    url,
    pid: child.pid,
    async stop() {
      if (child.exitCode !== null) return;
      const ended = new Promise((resolve) => child.on('exit', resolve));
      child.kill('SIGTERM');
      await ended;
    },
  };
}

export async function startBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'tutor-browser-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  // The sandbox needs an unprivileged user; CI runs as root.
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir: profile });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The processes whose parent is `pid` (zombies included).
export function childrenOf(pid) {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid) found.push({ pid: Number(name), state: fields[0] });
    } catch { /* it has ended meanwhile */ }
  }
  return found;
}

export async function waitFor(check, timeoutMs = 15000, what = 'a condition') {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Code page 866, for reading the page's glyph bytes as text.
const CP866_HIGH =
  'АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмноп░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀рстуфхцчшщъыьэюяЁёЄєЇїЎў°∙·√№¤■\u00a0';
export function glyphText(byte) {
  if (byte >= 32 && byte < 127) return String.fromCharCode(byte);
  if (byte >= 128) return CP866_HIGH[byte - 128];
  return byte === 0 ? ' ' : '\u0000';
}

export async function screenText(page) {
  const { glyphs } = await page.evaluate(() => window.tutorPage.cells());
  const rows = [];
  for (let row = 0; row < 25; row++) {
    rows.push(glyphs.slice(row * 80, row * 80 + 80).map(glyphText).join(''));
  }
  return rows;
}

export async function waitText(page, text, timeoutMs = 15000) {
  return waitFor(async () => (await screenText(page)).some((row) => row.includes(text)), timeoutMs, `"${text}" on the page\n`);
}

// Where the text is on the page's screen: 0-based row and column.
export async function findText(page, text) {
  const rows = await screenText(page);
  for (let row = 0; row < rows.length; row++) {
    const column = rows[row].indexOf(text);
    if (column >= 0) return { row, column };
  }
  return null;
}

// Keys of the Russian layout as the keyboard sends them: the character and
// the physical key it lies on.
export const RUSSIAN_KEYS = {
  й: 'KeyQ', ц: 'KeyW', у: 'KeyE', к: 'KeyR', е: 'KeyT', н: 'KeyY', г: 'KeyU', ш: 'KeyI', щ: 'KeyO',
  з: 'KeyP', х: 'BracketLeft', ъ: 'BracketRight', ф: 'KeyA', ы: 'KeyS', в: 'KeyD', а: 'KeyF',
  п: 'KeyG', р: 'KeyH', о: 'KeyJ', л: 'KeyK', д: 'KeyL', ж: 'Semicolon', э: 'Quote', я: 'KeyZ',
  ч: 'KeyX', с: 'KeyC', м: 'KeyV', и: 'KeyB', т: 'KeyN', ь: 'KeyM', б: 'Comma', ю: 'Period',
};

export async function typeRussian(page, text) {
  const session = await page.createCDPSession();
  for (const character of text) {
    const code = RUSSIAN_KEYS[character.toLowerCase()];
    const key = { key: character, code, text: character, unmodifiedText: character };
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: character, code });
  }
  await session.detach();
}

// Keys as a keyboard in the US layout sends them: { code, shift } each, the
// character the US layout makes of it.
const US_KEYS = {
  Backquote: '`~', Digit1: '1!', Digit2: '2@', Digit3: '3#', Digit4: '4$', Digit5: '5%', Digit6: '6^',
  Digit7: '7&', Digit8: '8*', Digit9: '9(', Digit0: '0)', Minus: '-_', Equal: '=+', BracketLeft: '[{',
  BracketRight: ']}', Backslash: '\\|', Semicolon: ';:', Quote: '\'"', Comma: ',<', Period: '.>', Slash: '/?',
  Space: '  ',
};
const US_NAMED = { Enter: ['Enter', '\r'], Tab: ['Tab', ''] };
export async function typeLatinKeys(page, keys) {
  const session = await page.createCDPSession();
  for (const { code, shift = false } of keys) {
    let key, text;
    if (US_NAMED[code]) {
      [key, text] = US_NAMED[code];
    } else if (/^Key[A-Z]$/.test(code)) {
      key = shift ? code.slice(3) : code.slice(3).toLowerCase();
      text = key;
    } else {
      key = US_KEYS[code][shift ? 1 : 0];
      text = key;
    }
    const modifiers = shift ? 8 : 0;
    const down = { type: text ? 'keyDown' : 'rawKeyDown', key, code, modifiers, text, unmodifiedText: text };
    await session.send('Input.dispatchKeyEvent', down);
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, modifiers });
  }
  await session.detach();
}
