// The classroom in headless Chromium: learners sign in and type with their
// own journals, see their own progress and nobody else's; the teacher logs in
// and finds them in the table and the reports; a wrong code is refused and
// the fifth holds the name; forms from another site are refused.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  SERVER, TITLE, LAUNCHER_MENU, UD6_MENU, startServer, startBrowser, startBehindNginx, findNginx, enterFirstFrame, waitFor, waitText,
  screenText, typeRussian,
} from './harness.mjs';

const PASSWORD = 'учитель-2026';

let classDir;
let server;
let otherSite;  // a second server: a page of another origin
let browser;
const codes = {};

function classCommand(args, input) {
  const done = spawnSync(SERVER, ['--class', classDir, ...args], { input, encoding: 'utf8' });
  assert.equal(done.status, 0, done.stderr);
  return done.stdout;
}

before(async () => {
  classDir = mkdtempSync(path.join(tmpdir(), 'tutor-class-'));
  for (const [name, group] of [['Аня', '5А'], ['Боря', '5Б'], ['Вика', '5А']]) {
    codes[name] = classCommand(['add', name, group]).trim().split(': ')[1];
  }
  classCommand(['set-password'], `${PASSWORD}\n${PASSWORD}\n`);
  server = await startServer(['--class', classDir]);
  otherSite = await startServer();
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await otherSite?.stop();
  if (classDir) rmSync(classDir, { recursive: true, force: true });
});

// A browser profile of its own: a pupil at another computer.
async function pupil() {
  const context = await browser.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1300, height: 900 });
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.goto(server.url);
  return { context, page, requests };
}

async function signIn(page, name, code) {
  await page.select('#name', name);
  await page.type('#code', code);
  await Promise.all([page.waitForNavigation(), page.click('#sign-in')]);
}

// Into the first frame of exercise 2, five keys of it typed, and out with ESC:
// a record in the journal.
async function typeAFrame(page) {
  const column = await enterFirstFrame(page);
  const model = (await screenText(page))[12].slice(column, column + 5);
  await typeRussian(page, model.replaceAll('p', 'р'));
  await waitFor(async () => (await screenText(page))[13].slice(column, column + 5) === model, 15000, 'the keys shown');
  await page.keyboard.press('Escape');
  await waitText(page, UD6_MENU);
}

// From the initial course's menu out to the launcher, into the technique
// course's first exercise and out of it with ESC: its record written.
async function leaveATechniqueExercise(page) {
  for (let i = 0; i < 8; i++) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await waitText(page, LAUNCHER_MENU);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await waitText(page, 'Выполнение упpажнений');
  await page.keyboard.press('Enter');
  await waitText(page, 'Отpаботка кpиптогpамм гласных букв');
  await page.keyboard.press('Enter');
  await waitText(page, 'ТАВ - следующий кадp');
  await typeRussian(page, 'ао');
  await page.keyboard.press('Escape');
  await waitText(page, 'Отpаботка кpиптогpамм гласных букв');
}

async function teacher() {
  const context = await browser.browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(new URL('/teacher', server.url).href);
  await page.type('#password', PASSWORD);
  await Promise.all([page.waitForNavigation(), page.click('#login')]);
  return { context, page };
}

const fetchText = (page, url) => page.evaluate(async (u) => {
  const answer = await fetch(u);
  return { status: answer.status, url: answer.url, text: await answer.text() };
}, url);

test('two learners type at once, each sees their own progress, the teacher sees both', async () => {
  const anna = await pupil();
  const borya = await pupil();
  await signIn(anna.page, 'Аня', codes['Аня']);
  await signIn(borya.page, 'Боря', codes['Боря']);
  assert.match(await anna.page.$eval('#learner', (e) => e.textContent), /Аня/);
  assert.match(await borya.page.$eval('#learner', (e) => e.textContent), /Боря/);
  await typeAFrame(anna.page);
  await leaveATechniqueExercise(anna.page);

  const annaProgress = await fetchText(anna.page, '/class/progress');
  assert.match(annaProgress.text, /Успехи: Аня/);
  assert.match(annaProgress.text, /<svg id="keyboard"/);
  const boryaProgress = await fetchText(borya.page, '/class/progress');
  assert.match(boryaProgress.text, /Записей пока нет/);
  assert.doesNotMatch(boryaProgress.text, /Аня/);

  // Nothing of the teacher's, and nobody else's page, from a learner's tab.
  for (const target of ['/teacher/records.csv', '/teacher/class.csv', '/teacher']) {
    const answer = await fetchText(borya.page, target);
    assert.doesNotMatch(answer.text, /Аня/, target);
    assert.match(answer.text, /id="password"/, `${target} leads only to the login`);
  }

  const { context, page } = await teacher();
  const table = await page.$eval('body', (e) => e.innerText);
  assert.match(table, /Аня/);
  assert.match(table, /Боря/);
  assert.match(table, /печатает/, 'who is typing now');
  const records = await fetchText(page, '/teacher/records.csv');
  assert.equal(records.status, 200);
  assert.match(records.text, /^\uFEFF?name,group,date,/);
  assert.match(records.text, /\r\nАня,5А,[^\r]*,left,initial,/);
  assert.match(records.text, /\r\nАня,5А,[^\r]*,left,technique,/);
  assert.doesNotMatch(records.text, /Боря/);
  // The learner's page as the learner sees it.
  await Promise.all([page.waitForNavigation(), page.click('a[href^="teacher/learner"]')]);
  assert.match(await page.$eval('h1', (e) => e.textContent), /Успехи: (Аня|Боря|Вика)/);

  for (const { requests } of [anna, borya]) {
    const origin = new URL(server.url).origin;
    assert.deepEqual(requests.filter((url) => !url.startsWith(origin) && !url.startsWith('data:')), [],
      'no request leaves the server');
  }
  await Promise.all([anna.context.close(), borya.context.close(), context.close()]);
});

test('a wrong code is refused and the fifth in a row holds the name', async () => {
  const { context, page } = await pupil();
  const wrong = codes['Вика'] === '0000' ? '1111' : '0000';
  for (let i = 0; i < 5; i++) {
    await signIn(page, 'Вика', wrong);
    assert.match(await page.$eval('#message', (e) => e.textContent), /Неверный код/);
  }
  await signIn(page, 'Вика', codes['Вика']);
  assert.match(await page.$eval('#message', (e) => e.textContent), /подождите \d+ с/);
  assert.equal(await page.$('#learner'), null, 'not signed in while held');
  await context.close();
});

test('forms posted from another site are refused', async () => {
  const context = await browser.browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(otherSite.url);
  const post = async (action, fields) => {
    await page.evaluate((url, values) => {
      const form = document.createElement('form');
      form.method = 'post';
      form.action = url;
      for (const [name, value] of Object.entries(values)) {
        const input = document.createElement('input');
        input.name = name;
        input.value = value;
        form.append(input);
      }
      document.body.append(form);
      form.submit();
    }, new URL(action, server.url).href, fields);
    await page.waitForNavigation();
    return page.$eval('body', (e) => e.innerText);
  };
  assert.match(await post('/class/sign-in', { name: 'Боря', code: codes['Боря'] }), /only from this server's own pages/);
  await page.goto(otherSite.url);
  assert.match(await post('/teacher/login', { password: PASSWORD }), /only from this server's own pages/);
  await context.close();
});

test('behind nginx under a path of its site, a learner signs in to a session and out, and the teacher walks the table', async (t) => {
  const nginx = findNginx();
  if (!nginx) {
    t.skip('nginx is not installed (apt-get install nginx-light)');
    return;
  }
  const proxied = await startBehindNginx(nginx, ['--class', classDir]);
  const secure = await startBrowser(['--ignore-certificate-errors']);
  try {
    const context = await secure.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1300, height: 900 });
    await page.goto(proxied.url);
    await signIn(page, 'Вика', codes['Вика']);
    assert.equal(page.url(), proxied.url);
    assert.match(await page.$eval('#learner', (e) => e.textContent), /Вика/);
    const [learnerCookie] = await page.cookies();
    assert.equal(learnerCookie.path, '/typing/');
    assert.equal(learnerCookie.secure, true);
    await waitText(page, TITLE);
    assert.equal(await page.$eval('#progress', (e) => e.href), `${proxied.url}class/progress`);
    const progress = await fetchText(page, 'class/progress');
    assert.equal(progress.status, 200);
    assert.match(progress.text, /Успехи: Вика/);
    await Promise.all([page.waitForNavigation(), page.click('#sign-out')]);
    assert.equal(page.url(), proxied.url);
    assert.ok(await page.$('#sign-in'), 'the sign-in page again');

    await page.goto(`${proxied.url}teacher`);
    await page.type('#password', PASSWORD);
    await Promise.all([page.waitForNavigation(), page.click('#login')]);
    assert.equal(page.url(), `${proxied.url}teacher`);
    await Promise.all([page.waitForNavigation(), page.click('a[href^="teacher/learner"]')]);
    assert.match(page.url(), new RegExp(`^${proxied.url}teacher/learner\\?id=`));
    assert.equal(await page.$eval('link[rel=stylesheet]', (e) => e.href), `${proxied.url}class/class.css`);
    await Promise.all([page.waitForNavigation(), page.click('a[href="teacher"]')]);
    assert.equal(page.url(), `${proxied.url}teacher`);
    await context.close();
  } finally {
    await secure.close();
    await proxied.stop();
  }
});
