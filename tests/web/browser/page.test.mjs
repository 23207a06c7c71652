// The page in headless Chromium: the road a learner takes through it, the
// canvas's pixels against the cells and the font at the size the window
// gives it, the line under the screen at narrow widths, the switch that types
// the keys by their places as the Russian layout has them, the session ending
// with the tab, and a second tab as a session of its own.
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import {
  startServer, startBrowser, startBehindNginx, findNginx, childrenOf, enterFirstFrame, waitFor, waitText, findText, screenText,
  typeRussian, typeLatinKeys, RUSSIAN_KEYS, TITLE, LAUNCHER_MENU, ALPHABETS, UD6_MENU,
} from './harness.mjs';

const PALETTE = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const openPages = [];
let logMark = 0;
beforeEach(() => { logMark = server.logMark(); });
afterEach(async (t) => {
  // Where the runner cannot tell (t.passed unknown), the log is shown too.
  if (t.passed !== true) process.stderr.write(`The server's log during "${t.name}":\n${server.logSince(logMark)}\n`);
  for (const page of openPages.splice(0)) {
    if (!page.isClosed()) await page.close();
  }
});

async function openPage(viewport = { width: 1300, height: 880 }, url = server.url) {
  const page = await browser.browser.newPage();
  openPages.push(page);
  await page.setViewport(viewport);
  // What the page sends, for the tests of the keys.
  await page.evaluateOnNewDocument(() => {
    const send = WebSocket.prototype.send;
    window.sentTexts = [];
    WebSocket.prototype.send = function record(data) {
      window.sentTexts.push(data);
      return send.call(this, data);
    };
  });
  await page.goto(url);
  return page;
}

// Where the canvas and the line under it lie, and the window's size.
const layout = (page) => page.evaluate(() => {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  return {
    window: { width: document.documentElement.clientWidth, height: window.innerHeight },
    canvas: { ...box(canvas), pixels: canvas.width, rows: canvas.height },
    bar: box(document.getElementById('bar')),
    status: { ...box(status), scrollWidth: status.scrollWidth, clientWidth: status.clientWidth },
    switch: box(document.getElementById('switch')),
    scale: window.tutorPage.scale(),
  };
});

const liveLaunchers = () => childrenOf(server.pid).filter((child) => child.state !== 'Z');

test('a learner walks from the title through the initial course and out', async () => {
  const page = await openPage();
  const column = await enterFirstFrame(page);
  const model = (await screenText(page))[12][column];
  // The Latin p of the texts stands for the Russian er.
  await typeRussian(page, model === 'p' ? 'р' : model);
  await waitFor(async () => (await screenText(page))[13][column] === model, 15000, 'the right key shown');
  const { attributes } = await page.evaluate(() => window.tutorPage.cells());
  assert.equal(attributes[13 * 80 + column] & 15, 11, 'a right key shows light cyan');
  await typeRussian(page, 'ж');
  await waitFor(() => page.evaluate(() => window.tutorPage.bells() === 1), 15000, 'the bell of a wrong key');
  await page.keyboard.press('Escape');
  await waitText(page, UD6_MENU);
  for (let i = 0; i < 8; i++) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await waitText(page, LAUNCHER_MENU);
  const exit = await findText(page, 'ВЫХОД');
  const exitAttribute = async () => (await page.evaluate(() => window.tutorPage.cells())).attributes[exit.row * 80 + exit.column];
  const plainExit = await exitAttribute();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await waitFor(async () => (await exitAttribute()) !== plainExit, 15000, 'the exit item highlighted');
  await page.keyboard.press('Enter');
  await waitFor(() => page.evaluate(() => window.tutorPage.ended()), 15000, 'the session to end');
  assert.match(await page.evaluate(() => window.tutorPage.status()), /завершён/);
  // On request, a new session.
  await page.keyboard.press('Enter');
  await waitText(page, TITLE);
  assert.match(await page.evaluate(() => window.tutorPage.status()), /Соединено/);
  await page.close();
});

// The canvas pixel (x, y) shows the PC's pixel under its centre; a centre
// too close to the edge of a PC pixel is left out, as either neighbour may win.
function pcPixel(x, scale) {
  const at = (x + 0.5) / scale;
  const fraction = at - Math.floor(at);
  return fraction < 0.02 || fraction > 0.98 ? null : Math.floor(at);
}

for (const viewport of [{ width: 1300, height: 880 }, { width: 1366, height: 657 }]) {
  test(`the canvas shows the glyphs and colours of the cells it holds, sharp, at ${viewport.width}x${viewport.height}`, async () => {
    const page = await openPage(viewport);
    await waitText(page, TITLE);
    await waitFor(() => page.evaluate(() => window.tutorPage.fontLoaded()), 15000, 'the font');
    const font = new Uint8Array(await (await fetch(new URL('/font.bin', server.url))).arrayBuffer());
    const where = await findText(page, TITLE);
    // The title's line holds the text as the launcher draws it, glyph by glyph.
    const { glyphs, attributes } = await page.evaluate(() => window.tutorPage.cells());
    const rows = await screenText(page);
    assert.equal(rows[where.row].slice(where.column, where.column + TITLE.length), TITLE);
    // Cells that do not blink, so that the blink phase does not matter.
    const chosen = [0, 1, 8, 13].map((i) => where.row * 80 + where.column + i).filter((i) => !(attributes[i] & 0x80));
    assert.ok(chosen.length >= 3, 'cells of the title that do not blink');
    // And a cell of another colour: the first non-blank cell of another attribute.
    const other = glyphs.findIndex((g, i) => g !== 32 && (attributes[i] & 0x7f) !== (attributes[chosen[0]] & 0x7f) && !(attributes[i] & 0x80));
    assert.ok(other >= 0, 'a second colour on the title');
    chosen.push(other);
    const scale = await page.evaluate(() => window.tutorPage.scale());
    assert.ok(scale >= 1.5, `the screen is scaled to the window (${scale})`);
    const { all, width, height } = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const { width, height } = canvas;
      return { all: Array.from(canvas.getContext('2d').getImageData(0, 0, width, height).data), width, height };
    });
    const scaleY = height / 400;
    const colours = new Set(PALETTE);
    for (let at = 0; at < all.length; at += 4) {
      const shown = (all[at] << 16) | (all[at + 1] << 8) | all[at + 2];
      if (!colours.has(shown)) assert.fail(`pixel (${(at / 4) % width}, ${Math.floor(at / 4 / width)}) has the blended colour ${shown.toString(16)}`);
    }
    for (const index of chosen) {
      const row = Math.floor(index / 80), column = index % 80;
      const foreground = PALETTE[attributes[index] & 15], background = PALETTE[(attributes[index] >> 4) & 7];
      let checked = 0;
      for (let y = Math.floor(row * 16 * scaleY); y < Math.ceil((row + 1) * 16 * scaleY); y++) {
        const pcY = pcPixel(y, scaleY);
        if (pcY === null || Math.floor(pcY / 16) !== row) continue;
        for (let x = Math.floor(column * 8 * scale); x < Math.ceil((column + 1) * 8 * scale); x++) {
          const pcX = pcPixel(x, scale);
          if (pcX === null || Math.floor(pcX / 8) !== column) continue;
          const on = font[glyphs[index] * 16 + (pcY % 16)] & (0x80 >> (pcX % 8));
          const at = (y * width + x) * 4;
          const shown = (all[at] << 16) | (all[at + 1] << 8) | all[at + 2];
          assert.equal(shown, on ? foreground : background, `cell (${row}, ${column}) pixel (${x}, ${y})`);
          checked++;
        }
      }
      assert.ok(checked >= 128 * scale * scaleY * 0.8, `most pixels of cell (${row}, ${column}) checked (${checked})`);
    }
    await page.close();
  });
}

test('the screen takes the largest size the window holds, the line under it whole', async () => {
  // Windows of a laptop's 1366x768 screen (the whole of it, and what a browser
  // leaves of it), a large monitor, and narrow ones where the line wraps.
  const cases = [
    { width: 1366, height: 768, least: 1.5 },
    { width: 1366, height: 657, least: 1.5 },
    { width: 1920, height: 1080, least: 2.5 },
    { width: 700, height: 520, least: 1.05 },
    { width: 700, height: 900, least: 1.05 },
    { width: 900, height: 480, least: 1.05 },
  ];
  const page = await openPage();
  await waitText(page, TITLE);
  for (const { width, height, least } of cases) {
    await page.setViewport({ width, height });
    // The page lays itself out on the resize event, before the next frames.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const shown = await layout(page);
    const what = `${width}x${height}: ${JSON.stringify(shown)}`;
    const { canvas, bar, status } = shown;
    assert.ok(shown.scale >= least, `at least ${least} times: ${what}`);
    assert.ok(Math.abs(canvas.rows / 400 - canvas.pixels / 640) < 1 / 400, `the screen keeps its shape: ${what}`);
    assert.equal(canvas.width, canvas.pixels, `a canvas pixel for each pixel of the display: ${what}`);
    assert.ok(canvas.left >= 0 && canvas.right <= width && canvas.top >= 0, `the screen within the window: ${what}`);
    assert.ok(bar.top >= canvas.bottom - 0.5 && bar.bottom <= height, `the line under the screen, within the window: ${what}`);
    assert.ok(status.right <= width && status.scrollWidth <= status.clientWidth, `the line whole: ${what}`);
    assert.ok(shown.switch.right <= width && shown.switch.bottom <= height, `the switch within the window: ${what}`);
    // Largest: the screen or the screen with its line meets an edge of the window.
    const tight = Math.max(canvas.width / width, (canvas.height + bar.height) / (height - 2));
    assert.ok(tight > 0.995, `no room left unused: ${what}`);
  }
  await page.close();
});

test('at 700 px wide the line of an ended session wraps and stays whole', async () => {
  const quick = await startServer(['--idle-timeout', '1s']);
  try {
    const page = await openPage({ width: 700, height: 560 }, quick.url);
    await waitFor(() => page.evaluate(() => window.tutorPage.ended()), 15000, 'the idle session to end');
    const shown = await layout(page);
    const what = JSON.stringify(shown);
    const text = await page.evaluate(() => document.getElementById('status').textContent);
    assert.match(text, /Нажмите Enter/);
    assert.ok(shown.status.height >= 2 * 18, `the line wraps: ${what}`);
    assert.ok(shown.status.left >= 0 && shown.status.right <= 700 && shown.status.bottom <= 560, `the line within the window: ${what}`);
    assert.ok(shown.status.scrollWidth <= shown.status.clientWidth, `nothing of the line cut off: ${what}`);
    assert.ok(shown.bar.top >= shown.canvas.bottom - 0.5, `the line under the screen: ${what}`);
    assert.ok(shown.scale > 1, `the screen still as large as it fits: ${what}`);
    await page.close();
  } finally {
    await quick.stop();
  }
});

test('the switch types the keys of a Latin layout by their places as the Russian layout, and is kept', async () => {
  const page = await openPage();
  await waitText(page, TITLE);
  const state = () => page.evaluate(() => ({
    on: window.tutorPage.russianKeys(), status: window.tutorPage.status(),
    checked: document.getElementById('russian-keys').checked,
  }));
  assert.deepEqual(await state(), { on: false, checked: false, status: (await state()).status });
  assert.match((await state()).status, /по раскладке системы/);
  await page.click('#switch');
  assert.deepEqual({ ...(await state()), status: undefined }, { on: true, checked: true, status: undefined });
  assert.match((await state()).status, /по местам русской раскладки/);
  // The keys still go to the session, not to the switch.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  // Kept in the browser: the page opened again has it on.
  await page.reload();
  await waitText(page, TITLE);
  assert.equal((await state()).on, true);
  assert.match((await state()).status, /по местам русской раскладки/);

  // Keys as a US layout sends them; what the page sends for each.
  const sent = async (keys) => {
    await page.evaluate(() => { window.sentTexts.length = 0; });
    await typeLatinKeys(page, keys);
    return page.evaluate(() => window.sentTexts.join(''));
  };
  const cases = [
    [[{ code: 'KeyF' }, { code: 'KeyJ' }, { code: 'Semicolon' }, { code: 'Quote' }, { code: 'Comma' }, { code: 'Period' }], 'аожэбю'],
    [[{ code: 'KeyQ', shift: true }, { code: 'BracketLeft', shift: true }, { code: 'Backquote' }, { code: 'Backquote', shift: true }], 'ЙХёЁ'],
    [[{ code: 'Slash' }, { code: 'Slash', shift: true }, { code: 'Digit4', shift: true }, { code: 'Digit6', shift: true },
      { code: 'Digit7', shift: true }, { code: 'Digit2', shift: true }, { code: 'Digit3', shift: true }, { code: 'Digit5' }], '.,;:?"№5'],
    [[{ code: 'Space' }, { code: 'Enter' }, { code: 'Tab' }], ' \r\t'],
  ];
  for (const [keys, expected] of cases) {
    assert.equal(await sent(keys), expected, JSON.stringify(keys));
  }
  // Caps Lock turns the letters and leaves the rest.
  const withCaps = await page.evaluate(() => {
    window.sentTexts.length = 0;
    for (const [code, key, shiftKey] of [['KeyF', 'F', false], ['KeyF', 'f', true], ['Slash', '/', false]]) {
      window.dispatchEvent(new KeyboardEvent('keydown', { code, key, shiftKey, modifierCapsLock: true, bubbles: true }));
    }
    return window.sentTexts.join('');
  });
  assert.equal(withCaps, 'Аа.');

  // Typed so, the initial course takes the Russian letters (in a new session:
  // the keys above went to this one).
  await page.reload();
  const column = await enterFirstFrame(page);
  const model = (await screenText(page))[12][column];
  const letter = model === 'p' ? 'р' : model;  // the Latin p of the texts stands for the Russian er
  assert.ok(RUSSIAN_KEYS[letter], `the line starts with a Russian letter, not ${model}`);
  await typeLatinKeys(page, [{ code: RUSSIAN_KEYS[letter] }]);
  await waitFor(async () => (await screenText(page))[13][column] === model, 15000, 'the right key shown');
  assert.equal(await page.evaluate(() => window.tutorPage.bells()), 0, 'no wrong key');

  // Off again: the Latin layout's own letters, and the browser keeps that
  // too; another tab of the page follows.
  const other = await openPage();
  await waitText(other, TITLE);
  assert.equal(await other.evaluate(() => window.tutorPage.russianKeys()), true);
  await page.bringToFront();
  await page.click('#switch');
  assert.equal(await sent([{ code: 'KeyF' }]), 'f');
  assert.match((await state()).status, /по раскладке системы/);
  assert.equal(await page.evaluate(() => localStorage.getItem('typing-tutor.russian-keys')), '0');
  await waitFor(() => other.evaluate(() => !window.tutorPage.russianKeys()), 5000, 'the other tab to follow');
  assert.match(await other.evaluate(() => window.tutorPage.status()), /по раскладке системы/);
  await other.close();
  await page.close();
});

test('closing the tab ends its session and leaves no process behind', async () => {
  await waitFor(() => liveLaunchers().length === 0, 5000, 'earlier sessions to end');
  const page = await openPage();
  await waitText(page, TITLE);
  await page.keyboard.press('Space');
  await waitText(page, LAUNCHER_MENU);
  await page.keyboard.press('Enter');  // the initial course runs under the launcher
  await waitText(page, ALPHABETS);
  assert.equal(liveLaunchers().length, 1);
  await page.close();
  const closed = Date.now();
  await waitFor(() => childrenOf(server.pid).length === 0, 2000, 'the session\'s processes to go (zombies too)');
  assert.ok(Date.now() - closed <= 2000);
});

test('a second tab is a session of its own', async () => {
  await waitFor(() => liveLaunchers().length === 0, 5000, 'earlier sessions to end');
  const first = await openPage();
  const second = await openPage();
  await waitText(first, TITLE);
  await waitText(second, TITLE);
  assert.equal(liveLaunchers().length, 2);
  await first.bringToFront();
  await first.keyboard.press('Space');
  await waitText(first, LAUNCHER_MENU);
  assert.ok((await screenText(second)).some((row) => row.includes(TITLE)), 'the second tab still shows its title');
  await second.bringToFront();
  await second.keyboard.press('Space');
  await waitText(second, LAUNCHER_MENU);
  await first.close();
  await second.close();
});

test('a page refused for its address, and a page whose server stops, say so under the screen', async () => {
  const limited = await startServer(['--max-sessions-per-address', '1']);
  try {
    const first = await openPage(undefined, limited.url);
    await waitText(first, TITLE);
    const second = await openPage(undefined, limited.url);
    await waitFor(async () => /Нет мест: с этого компьютера/.test(await second.evaluate(() => window.tutorPage.status())),
      15000, 'the refusal of the second page');
    assert.match(await second.evaluate(() => window.tutorPage.status()), /Нажмите Enter/);
    await limited.stop();
    await waitFor(async () => /Сервер тренажера остановлен/.test(await first.evaluate(() => window.tutorPage.status())),
      15000, 'the first page to learn that the server stopped');
  } finally {
    await limited.stop();
  }
});

// A WebSocket upgrade as a page sends it; the socket once the server took it.
function upgrade(url) {
  return new Promise((resolve, reject) => {
    const address = new URL('session', url);
    const request = http.request({
      host: address.hostname, port: address.port, path: address.pathname, headers: {
        Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==', Origin: `http://${address.host}`,
      },
    });
    request.on('upgrade', (response, socket) => resolve(socket));
    request.on('response', (response) => reject(new Error(`no upgrade: ${response.statusCode}`)));
    request.on('error', reject);
    request.end();
  });
}

test('a server that logs more than a pipe holds goes on serving', async () => {
  const logging = await startServer(['--max-sessions', '1']);
  try {
    const kept = await upgrade(logging.url);
    // Each refusal is a line of the log: far more than the 64 KiB of a pipe.
    const deadline = Date.now() + 60000;
    for (let i = 0; i < 1500 && Date.now() < deadline; i++) {
      const refused = await Promise.race([upgrade(logging.url),
        new Promise((resolve, reject) => setTimeout(() => reject(new Error(`no answer to page ${i}: the server is stuck`)), 5000))]);
      refused.destroy();
    }
    assert.ok(logging.logSince(0).length > 100000, 'the log is longer than a pipe holds');
    const page = await fetch(logging.url, { signal: AbortSignal.timeout(5000) });
    assert.equal(page.status, 200);
    kept.destroy();
  } finally {
    await logging.stop();
  }
});

test('behind nginx with HTTPS, under a path of its site, the page and its session work', async (t) => {
  const nginx = findNginx();
  if (!nginx) {
    t.skip('nginx is not installed (apt-get install nginx-light)');
    return;
  }
  const proxied = await startBehindNginx(nginx);
  // The test's certificate is its own: nothing vouches for it.
  const secure = await startBrowser(['--ignore-certificate-errors']);
  try {
    const page = await secure.browser.newPage();
    await page.setViewport({ width: 1300, height: 880 });
    // Without its last slash the address is sent on to the one with it.
    await page.goto(proxied.url.replace(/\/$/, ''));
    assert.equal(page.url(), proxied.url);
    await waitText(page, TITLE);
    await page.keyboard.press('Space');
    await waitText(page, LAUNCHER_MENU);
    assert.match(await page.evaluate(() => window.tutorPage.status()), /Соединено/);
    await page.close();
    await waitFor(() => /session 1 of 127.0.0.1 ended/.test(proxied.server.logSince(0)), 15000, 'the session to end');
  } finally {
    await secure.close();
    await proxied.stop();
  }
});
