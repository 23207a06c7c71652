// What the browser tests share: the server started as a user starts it, and
// headless Chromium from the system (never a downloaded one) with a fresh
// profile, driven through the DevTools protocol by puppeteer-core.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, accessSync, writeFileSync, constants } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const SERVER = process.env.TUTOR_WEB_SERVER;
export const RUN_DIR = process.env.TUTOR_RUN_DIR;

// What the screens on the road into the initial course show.
export const TITLE = 'Нажмите пробел или Enter';
export const LAUNCHER_MENU = 'НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ';
export const ALPHABETS = 'Латинcкий шpифт';
export const UD6_MENU = 'девять упpажнений';
export const PRESS_SPACE = 'НАЖМИТЕ ПРОБЕЛ';
export const FRAME = 'ЧИСЛО КАДРОВ ДО КОНЦА';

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

// The server's log (standard error, a line per session) is read as it comes,
// so that the pipe never fills and stops the server; the tests show it when
// they fail. The oldest lines go beyond LOG_LINES.
const LOG_LINES = 5000;

export async function startServer(extra = []) {
  const args = ['--listen', '127.0.0.1:0', '--directory', RUN_DIR, ...extra];
  if (process.getuid() === 0) args.push('--allow-root');
  const child = spawn(SERVER, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const log = [];
  let logged = 0;  // lines ever logged
  let partial = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => {
    const lines = (partial + chunk).split('\n');
    partial = lines.pop();
    log.push(...lines);
    logged += lines.length;
    if (log.length > LOG_LINES) log.splice(0, log.length - LOG_LINES);
  });
  const logSince = (mark) => log.slice(Math.max(0, log.length - (logged - mark))).concat(partial ? [partial] : []).join('\n');
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (!out.includes('\n')) return;
      // The first line's last URL: the server's own, after a public URL when it has one.
      const found = out.slice(0, out.indexOf('\n')).match(/https?:\/\/[^\s)]+\//g);
      if (found) resolve(found[found.length - 1]);
    });
    child.on('exit', (code) => reject(new Error(`the server ended (${code}): ${logSince(0)}`)));
    setTimeout(() => reject(new Error(`the server printed no URL: ${logSince(0)}`)), 15000);
  });
  return {
    url,
    pid: child.pid,
    // A mark in the log, and the lines since it.
    logMark: () => logged,
    logSince,
    async stop() {
      if (child.exitCode !== null) return;
      const ended = new Promise((resolve) => child.on('exit', resolve));
      child.kill('SIGTERM');
      await ended;
    },
  };
}

// nginx from the system (Debian puts it in /usr/sbin, off an ordinary user's PATH).
export function findNginx() {
  for (const dir of [...(process.env.PATH || '').split(':'), '/usr/sbin', '/sbin']) {
    const candidate = path.join(dir, 'nginx');
    try { accessSync(candidate, constants.X_OK); return candidate; } catch { /* next */ }
  }
  return null;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function accepts(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.on('connect', () => { socket.destroy(); resolve(true); });
    socket.on('error', () => resolve(false));
  });
}

// The server behind nginx as the manual page configures it (../nginx.conf.in):
// HTTPS on a loopback port with a certificate made here, the pages under
// /typing/; `extra`: more options of the server. nginx is an ordinary process of
// the test, its files in a scratch folder.
export async function startBehindNginx(nginx, extra = []) {
  const folder = mkdtempSync(path.join(tmpdir(), 'tutor-nginx-'));
  const made = spawnSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1',
    '-nodes', '-days', '2', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1',
    '-keyout', 'key.pem', '-out', 'cert.pem'], { cwd: folder, stdio: 'ignore' });
  if (made.status !== 0) throw new Error('openssl made no certificate');
  const port = await freePort();
  const url = `https://127.0.0.1:${port}/typing/`;
  const server = await startServer(['--public-url', url, ...extra]);
  const fields = {
    FOLDER: folder, PORT: port, TUTOR_PORT: new URL(server.url).port,
    CERTIFICATE: path.join(folder, 'cert.pem'), KEY: path.join(folder, 'key.pem'),
  };
  const template = readFileSync(new URL('../nginx.conf.in', import.meta.url), 'utf8');
  const configuration = path.join(folder, 'nginx.conf');
  writeFileSync(configuration, template.replace(/@([A-Z_]+)@/g, (all, name) => String(fields[name] ?? all)));
  const proxy = spawn(nginx, ['-e', path.join(folder, 'startup.log'), '-c', configuration], { stdio: 'ignore' });
  await waitFor(async () => proxy.exitCode !== null || await accepts(port), 15000, 'nginx to listen');
  if (proxy.exitCode !== null) {
    throw new Error(`nginx ended: ${readFileSync(path.join(folder, 'startup.log'), 'utf8')}`);
  }
  return {
    url,
    server,
    async stop() {
      if (proxy.exitCode === null) {
        const ended = new Promise((resolve) => proxy.on('exit', resolve));
        proxy.kill('SIGTERM');
        await ended;
      }
      await server.stop();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

export async function startBrowser(extraArgs = []) {
  const profile = mkdtempSync(path.join(tmpdir(), 'tutor-browser-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, ...extraArgs,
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

// From the title into the first frame of the initial course's exercise 2 in
// Russian letters, with the cursor on the typing line (row 13): its column.
export async function enterFirstFrame(page) {
  await waitText(page, TITLE);
  // No click on the page first: the keys go to it as it opens.
  await page.keyboard.press('Space');
  await waitText(page, LAUNCHER_MENU);
  await page.keyboard.press('Enter');
  await waitText(page, ALPHABETS);
  await page.keyboard.press('Enter');  // Russian letters
  await waitText(page, PRESS_SPACE);
  await page.keyboard.press('Space');
  await waitText(page, UD6_MENU);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await waitText(page, PRESS_SPACE);
  await page.keyboard.press('Space');
  await waitText(page, FRAME);
  const cursor = () => page.evaluate(() => window.tutorPage.cursor());
  await waitFor(async () => (await cursor()).row === 13, 15000, 'the cursor on the typing line');
  return (await cursor()).column;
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
