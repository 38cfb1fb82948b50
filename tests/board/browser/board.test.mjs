// Opens the board's pages in Debian's Chromium while the board's server runs
// (tests/board/board_driver), stores a result through the driver and waits for
// the open page to move on by itself. Usage: node board.test.mjs DRIVER
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const chromiumPath = '/usr/bin/chromium';
// Pages poll every 2.5 s: a change must show within a few periods, on a busy machine too.
const refreshWaitMs = 15_000;
const hostile = '<script>alert(1)</script>';

function fail(message) {
  console.error('error: ' + message);
  process.exit(1);
}

const driverPath = process.argv[2];
if (!driverPath || !existsSync(driverPath)) fail('the board driver was not given or does not exist: ' + driverPath);
if (!existsSync(chromiumPath)) fail(chromiumPath + ' is missing: install the Debian package chromium (./test.sh does)');
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  fail('playwright-core is missing: run "npm ci" in tests/board/browser (./test.sh does)');
}

// The driver: its first line names the port; each command is answered by a line.
const driver = spawn(driverPath, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const lines = readline.createInterface({ input: driver.stdout });
const waiting = [];
// A line may come before anybody waits for it (the port, while the profile
// folder is made): it is kept for the next nextLine().
const early = [];
lines.on('line', (line) => {
  const waiter = waiting.shift();
  if (waiter) waiter(line);
  else early.push(line);
});
let ended = false;
lines.on('close', () => {
  ended = true;
  while (waiting.length) waiting.shift()('(the driver ended)');
});
const nextLine = () => {
  if (early.length) return Promise.resolve(early.shift());
  if (ended) return Promise.resolve('(the driver ended)');
  return new Promise((resolve) => waiting.push(resolve));
};

async function command(text) {
  const answer = nextLine();
  driver.stdin.write(text + '\n');
  const line = await answer;
  if (line !== 'ok') throw new Error(text + ': ' + line);
}

let failures = 0;
let passes = 0;
async function check(name, body) {
  try {
    await body();
    passes++;
    console.log('ok - ' + name);
  } catch (e) {
    failures++;
    console.log('not ok - ' + name + ': ' + (e && e.message ? e.message : e));
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

const profile = await mkdtemp(path.join(tmpdir(), 'tarvelon-board-chromium-'));
const shots = await mkdtemp(path.join(tmpdir(), 'tarvelon-board-shots-'));
let context;
try {
  const portLine = await nextLine();
  const port = Number((/^port (\d+)$/.exec(portLine) || [])[1]);
  if (!port) throw new Error('the driver said "' + portLine + '" instead of its port');
  const base = `http://127.0.0.1:${port}`;

  context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: { width: 1280, height: 720 },
  });
  const page = context.pages()[0] || await context.newPage();
  const dialogs = [];
  const scriptErrors = [];
  page.on('dialog', (dialog) => { dialogs.push(dialog.message()); dialog.dismiss().catch(() => {}); });
  page.on('pageerror', (error) => scriptErrors.push(String(error)));
  page.on('console', (message) => { if (message.type() === 'error') scriptErrors.push(message.text()); });
  const textOf = (selector) => page.locator(selector).first().textContent();
  const rowsOf = (selector) => page.locator(selector).evaluateAll(
    (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent).join('|')));

  await check('now and next show heat 1 with its drivers, the script-like name as text', async () => {
    await page.goto(base + '/');
    await page.waitForSelector('section.now h2', { timeout: refreshWaitMs });
    expect((await textOf('section.now h2')) === 'Сейчас едут: заезд 1', 'heading: ' + await textOf('section.now h2'));
    const names = await page.locator('section.now .name').allTextContents();
    expect(JSON.stringify(names) === JSON.stringify([hostile, 'Глеб', 'Жанна', 'Катя']), 'names: ' + names);
    expect((await textOf('section.next h2')) === 'Готовятся: заезды 2 и 3', 'next: ' + await textOf('section.next h2'));
    expect(await page.locator('main script').count() === 0, 'a name became a script element');
    expect((await textOf('main')).includes('Результатов пока нет.'), 'no "no results yet" line');
    expect((await textOf('#title')) === 'Кубок клуба', 'title');
    // On a 720p TV the heats getting ready stand beside the heat racing now, above the fold.
    const now = await page.locator('section.now').boundingBox();
    const next = await page.locator('section.next').boundingBox();
    expect(now && next && next.y < now.y + now.height, 'now and next one above the other: ' +
      JSON.stringify({ now, next }));
    const drivers = await page.locator('section.now li').evaluateAll((lis) => lis.map((li) => li.getBoundingClientRect().bottom));
    const nextHeading = await page.locator('section.next h2').boundingBox();
    expect(Math.max(...drivers) <= 720 && nextHeading.y + nextHeading.height <= 720,
      'below the fold at 1280×720: ' + JSON.stringify({ drivers, nextHeading }));
  });

  await check('a stored result moves the open page on to heat 2 and shows the result', async () => {
    await command('result 1 3 1 4 2');
    await page.waitForFunction(() => document.querySelector('section.now h2')?.textContent === 'Сейчас едут: заезд 2',
      null, { timeout: refreshWaitMs });
    await page.waitForSelector('section.last', { timeout: refreshWaitMs });
    expect((await textOf('section.last h2')) === 'Результат заезда 1', 'result heading');
    const rows = await rowsOf('section.last tbody tr');
    // Car 3 (Жанна, 7) first with 4 points, car 1 (the script-like name) second with 3.
    expect(rows[0] === '1|3|7 Жанна|4', 'first row: ' + rows[0]);
    expect(rows[1] === `2|1|1 ${hostile}|3`, 'second row: ' + rows[1]);
    expect(rows.length === 4, 'rows: ' + rows.length);
    expect((await textOf('section.next h2')) === 'Готовятся: заезды 3 и 4', 'next: ' + await textOf('section.next h2'));
  });

  await check('a participant page tells the next drive and the results so far', async () => {
    await page.goto(base + '/participants');
    await page.locator('ul.people a', { hasText: 'Глеб' }).click();
    await page.waitForURL(base + '/participant/4');
    await page.waitForSelector('.next-drive', { timeout: refreshWaitMs });
    // Глеб drove heat 1 in car 2 (fourth, 1 point) and drives heat 4 next; now is heat 2.
    const next = await textOf('.next-drive');
    expect(next === 'ваш следующий заезд — через 2 заезда', 'next drive: ' + next);
    const rows = await rowsOf('table tbody tr');
    expect(rows[0] === '1|2|4|1', 'heat 1 row: ' + rows[0]);
    expect(rows[1] === '4|1|—|', 'heat 4 row: ' + rows[1]);
    expect(rows.length === 4, 'rows: ' + rows.length);
  });

  await check('the standings list everyone, the script-like name as text', async () => {
    await page.goto(base + '/standings');
    await page.waitForSelector('section.standings tbody tr', { timeout: refreshWaitMs });
    const rows = await rowsOf('section.standings tbody tr');
    // One heat raced: those four are ranked by their points, the eight still
    // to drive follow without a place or points.
    expect(rows[0].startsWith('1|7|Жанна|4|'), 'first: ' + rows[0]);
    expect(rows.slice(4).every((row) => row.startsWith('—|') && row.endsWith('|—|—')), 'unranked: ' + rows.slice(4));
    expect(rows.some((row) => row.includes(hostile)), 'the script-like name is missing');
    expect(rows.length === 12, 'rows: ' + rows.length);
  });

  // Every element with text of its own, where the screen shows it.
  const textBoxes = () => page.evaluate(() => [...document.querySelectorAll('body *')]
    .filter((e) => [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== ''))
    .filter((e) => e.checkVisibility())
    .map((e) => ({ text: e.textContent, box: e.getBoundingClientRect().toJSON() })));
  const outside = (boxes, width, height) => boxes.filter(({ box }) =>
    box.left < 0 || box.top < 0 || box.right > width || box.bottom > height);
  const tvSizes = [{ width: 1920, height: 1080 }, { width: 1280, height: 720 }];

  await check('the TV page keeps every text inside 1080p and 720p screens; screenshots taken', async () => {
    const target = process.env.TARVELON_SCREENSHOT_DIR || shots;
    await mkdir(target, { recursive: true });
    for (const size of tvSizes) {
      await page.setViewportSize(size);
      await page.goto(base + '/tv');
      await page.waitForSelector('.standings .rows', { timeout: refreshWaitMs });
      expect((await textOf('section.now h2')) === 'Сейчас едут: заезд 2', 'now: ' + await textOf('section.now h2'));
      expect((await textOf('section.next h2')) === 'Готовятся: заезды 3 и 4', 'next: ' + await textOf('section.next h2'));
      expect((await textOf('#heat-of')) === 'Заезд 2 из 12', 'heat of: ' + await textOf('#heat-of'));
      const boxes = await textBoxes();
      expect(boxes.some(({ text }) => text === '1 ' + hostile), 'the script-like name is missing');
      expect(boxes.some(({ text }) => text.startsWith('Положение')), 'no standings heading');
      const out = outside(boxes, size.width, size.height);
      expect(out.length === 0, `outside ${size.width}×${size.height}: ` + JSON.stringify(out.slice(0, 3)));
      await page.screenshot({ path: path.join(target, `board-tv-${size.width}.png`) });
    }
  });

  await check('a result stored while the TV page is open takes the top, the heat racing now below it', async () => {
    await command('result 2 1 2 3 4');
    await page.waitForFunction(() => document.querySelector('section.last h2')?.textContent === 'Результат заезда 2'
      && document.querySelector('section.next h2')?.textContent === 'Сейчас едут: заезд 3', null, { timeout: refreshWaitMs });
    const places = await page.locator('section.last li').count();
    expect(places === 4, 'places: ' + places);
    const out = outside(await textBoxes(), 1280, 720);
    expect(out.length === 0, 'outside 1280×720: ' + JSON.stringify(out.slice(0, 3)));
  });

  await check('a corrected result takes the top again and says it was corrected', async () => {
    await command('result 2 2 1 3 4');
    await page.waitForFunction(
      () => document.querySelector('section.last h2')?.textContent === 'Результат заезда 2 — исправлено',
      null, { timeout: refreshWaitMs });
  });

  // A screen far shorter than a TV's, so that twelve rows need two pages.
  await check('on a short screen the TV page turns the standings\' pages, and the result gives way to now', async () => {
    const size = { width: 1280, height: 200 };
    await page.setViewportSize(size);
    const pageTurn = { timeout: 2 * refreshWaitMs };
    await page.waitForFunction(() => document.querySelector('section.now h2')?.textContent === 'Сейчас едут: заезд 3',
      null, pageTurn);
    const first = await page.waitForFunction(
      () => /^Положение \(1 из [2-9]\)$/.exec(document.querySelector('.standings h2')?.textContent || '')?.[0],
      null, pageTurn);
    const pages = (await first.jsonValue()).match(/из (\d)/)[1];
    const namesShown = () => page.locator('.standings .rows .name:not(.head)').allTextContents();
    const firstPage = await namesShown();
    await page.waitForFunction((heading) => document.querySelector('.standings h2')?.textContent === heading,
      `Положение (2 из ${pages})`, pageTurn);
    const secondPage = await namesShown();
    expect(secondPage.length > 0 && !secondPage.some((name) => firstPage.includes(name)),
      'the pages overlap: ' + firstPage + ' / ' + secondPage);
  });

  await check('phone-sized pages fit their width; screenshot taken', async () => {
    await page.setViewportSize({ width: 360, height: 740 });
    for (const address of ['/standings', '/participant/1', '/']) {
      await page.goto(base + address);
      await page.waitForSelector('main section', { timeout: refreshWaitMs });
      const width = await page.evaluate(() => document.documentElement.scrollWidth);
      expect(width <= 360, address + ' is ' + width + ' px wide');
    }
    await page.waitForSelector('section.now h2', { timeout: refreshWaitMs });
    const target = process.env.TARVELON_SCREENSHOT_DIR || shots;
    await mkdir(target, { recursive: true });
    await page.screenshot({ path: path.join(target, 'board-phone.png') });
  });

  await check('no dialog opened and no script or resource failed', async () => {
    expect(dialogs.length === 0, 'dialogs: ' + dialogs.join(', '));
    expect(scriptErrors.length === 0, 'errors: ' + scriptErrors.join(' / '));
  });

  await check('an unknown address answers a Russian page', async () => {
    const answer = await page.goto(base + '/nothing-here');
    expect(answer.status() === 404, 'status ' + answer.status());
    expect((await textOf('main')).includes('Такой страницы на табло нет.'), 'text');
  });
} catch (e) {
  failures++;
  console.log('not ok - ' + (e && e.message ? e.message : e));
} finally {
  await context?.close().catch(() => {});
  driver.stdin.end();
  await rm(profile, { recursive: true, force: true });
  if (!process.env.TARVELON_SCREENSHOT_DIR) await rm(shots, { recursive: true, force: true });
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
