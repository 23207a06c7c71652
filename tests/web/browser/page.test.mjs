// The page in headless Chromium: the road a learner takes through it, the
// canvas's pixels against the cells and the font, the session ending with
// the tab, and a second tab as a session of its own.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServer, startBrowser, childrenOf, waitFor, waitText, findText, screenText, typeRussian,
} from './harness.mjs';

const TITLE = 'Нажмите пробел или Enter';
const LAUNCHER_MENU = 'НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ';
const ALPHABETS = 'Латинcкий шpифт';
const UD6_MENU = 'девять упpажнений';
const PRESS_SPACE = 'НАЖМИТЕ ПРОБЕЛ';
const FRAME = 'ЧИСЛО КАДРОВ ДО КОНЦА';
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
afterEach(async () => {
  for (const page of openPages.splice(0)) {
    if (!page.isClosed()) await page.close();
  }
});

async function openPage() {
  const page = await browser.browser.newPage();
  openPages.push(page);
  await page.setViewport({ width: 1300, height: 880 });
  await page.goto(server.url);
  return page;
}

const liveLaunchers = () => childrenOf(server.pid).filter((child) => child.state !== 'Z');

test('a learner walks from the title through the initial course and out', async () => {
  const page = await openPage();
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
  const cursorAtLine = () => page.evaluate(() => window.tutorPage.cursor());
  await waitFor(async () => (await cursorAtLine()).row === 13, 15000, 'the cursor on the typing line');
  const { column } = await cursorAtLine();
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

test('the canvas shows the glyphs and colours of the cells it holds', async () => {
  const page = await openPage();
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
  assert.ok(scale >= 2, 'the screen is scaled to the window by a whole factor');
  for (const index of chosen) {
    const row = Math.floor(index / 80), column = index % 80;
    const pixels = await page.evaluate((x, y, w, h) => Array.from(
      document.getElementById('screen').getContext('2d').getImageData(x, y, w, h).data), column * 8 * scale, row * 16 * scale, 8 * scale, 16 * scale);
    const foreground = PALETTE[attributes[index] & 15], background = PALETTE[(attributes[index] >> 4) & 7];
    for (let y = 0; y < 16 * scale; y++) {
      for (let x = 0; x < 8 * scale; x++) {
        const on = font[glyphs[index] * 16 + Math.floor(y / scale)] & (0x80 >> Math.floor(x / scale));
        const at = (y * 8 * scale + x) * 4;
        const shown = (pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2];
        assert.equal(shown, on ? foreground : background, `cell (${row}, ${column}) pixel (${x}, ${y})`);
      }
    }
  }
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
