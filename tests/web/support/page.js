'use strict';
// Opens the page on one engine (QIV_ENGINE: chromium, the default, or webkit) with a fixed clock,
// a chosen time zone and chosen storage, and watches it for page errors, console errors and alerts
// that a test did not expect.
//
//   const { useQiv } = require('./support/page');
//   const qiv = useQiv();                       // one server and one browser for the test file
//                                               // (useQiv({ screenshots: true }) where it takes any)
//   test('...', async (t) => {
//     const app = await qiv.open(t, { now: '2025-01-08T10:00', timeZone: 'Europe/Berlin' });
//     await app.addTask('Read');
//     assert.deepEqual(await app.rowTexts(), ['Read']);
//   });                                         // fails on unexpected errors/alerts
//
// Benchmarks open pages without node:test through openBrowser() (see its comment).

const assert = require('node:assert/strict');
const { startServer } = require('./server');
const { engineName, sessionPool } = require('./engines');
const { Page, Report } = require('./browser');

const STORE_KEY = 'qiv-store';
const THEME_KEY = 'qiv-theme';
const CORRUPTED_KEY = 'qiv-corrupted-backup';
const DEFAULT_NOW = '2025-01-08T10:00';
const DEFAULT_VIEWPORT = { width: 1000, height: 800 };

function timeZoneOffsetMs(instantMs, timeZone) {
  const parts = new Intl.DateTimeFormat('en-US', {
    timeZone,
    hourCycle: 'h23',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
  }).formatToParts(new Date(instantMs));
  const field = (type) => Number(parts.find((p) => p.type === type).value);
  const wall = Date.UTC(field('year'), field('month') - 1, field('day'), field('hour'), field('minute'), field('second'));
  return wall - Math.floor(instantMs / 1000) * 1000;
}

// The instant at which the wall clock in `timeZone` reads `local` ("YYYY-MM-DDTHH:MM[:SS]").
function zonedTime(local, timeZone) {
  const [datePart, timePart = '00:00'] = local.split('T');
  const [year, month, day] = datePart.split('-').map(Number);
  const [hour, minute, second = 0] = timePart.split(':').map(Number);
  const wall = Date.UTC(year, month - 1, day, hour, minute, second);
  let instant = wall;
  for (let i = 0; i < 3; i += 1) instant = wall - timeZoneOffsetMs(instant, timeZone);
  return new Date(instant);
}

function storageEntries(storage) {
  return Object.entries(storage).map(([k, v]) => [k, v === null || typeof v === 'string' ? v : JSON.stringify(v)]);
}

// Runs in the page: puts each [key, value] into localStorage, a null value removing the key.
function writeStorage(entries) {
  for (const [key, value] of entries) {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  }
}

// Runs in the page before a pointer action on `element`. The date line takes its new text 300 ms
// after a step, and its new width moves the buttons beside it: a press then could land on the
// button and its release beside it. A paused clock fires no timer until the driver runs it, so
// nothing moves there.
function dateLineHold(element) {
  if (element.closest('.date-nav') && document.querySelector('#current-date-text.fading') && !window.__qivClock) {
    return 'the date line is about to take its new text, which moves the buttons beside it';
  }
  return null;
}

class QivPage {
  constructor(page, server, timeZone) {
    page.pointerHold = dateLineHold;
    this.page = page;
    this.report = page.report;
    this.server = server;
    this.timeZone = timeZone;
    this.windows = [];
  }

  // Expected alerts and console errors are taken by the test (after settle() where they come from
  // a save); what is left fails it at the end.
  takeAlerts() {
    return this.report.alerts.splice(0);
  }

  takeConsoleErrors() {
    return this.report.consoleErrors.splice(0);
  }

  assertNothingUnexpected() {
    for (const app of [this, ...this.windows]) {
      assert.deepEqual(app.report.pageErrors, [], 'page errors');
      assert.deepEqual(app.report.consoleErrors, [], 'console errors');
      assert.deepEqual(app.report.alerts, [], 'alerts');
    }
  }

  async reload() {
    await this.page.reload();
    await this.page.waitForSelector('#task-list > li');
  }

  // Starts the page again in the same window: storage keeps what it holds but for the keys given
  // (a null value removes a key), and the clock is set to `now`, wall time in the page's zone.
  async restart({ now, storage } = {}) {
    await this.settle();
    if (storage) {
      await this.page.evaluate(writeStorage, storageEntries(storage));
    }
    const { front } = this.page.session;
    if (now) front.setPageSettings({ ...front.pageSettings(), now: zonedTime(now, this.timeZone).getTime() });
    await this.reload();
  }

  // A second window on the same page and storage, started and watched like the first.
  async openWindow() {
    const { session } = this.page;
    await this.page.focusWindow();
    const { handle } = await session.post('/window/new', { type: 'window' });
    const other = new QivPage(new Page(session, handle, new Report()), this.server, this.timeZone);
    this.windows.push(other);
    await other.page.goto(`${this.server.origin}/`);
    await other.page.waitForSelector('#task-list > li');
    return other;
  }

  // Writes a store change that is still waiting for its frame, so that storage, the streak line
  // and any save alert show every change made so far.
  async settle() {
    await this.page.evaluate(() => { if (typeof flushStore === 'function') flushStore(); });
  }

  // Runs a function inside the page, where the script's page-wide state is in scope.
  evaluate(fn, arg) {
    return this.page.evaluate(fn, arg);
  }

  // The count of clicks (event.detail) of each press that `act` gave the page.
  async pressesDuring(act) {
    const before = await this.evaluate(() => window.__qivInput.presses.length);
    await act();
    return this.evaluate((n) => window.__qivInput.presses.slice(n), before);
  }

  async storageText(key) {
    await this.settle();
    return this.page.evaluate((k) => localStorage.getItem(k), key);
  }

  async readStore() {
    const text = await this.storageText(STORE_KEY);
    return text === null ? null : JSON.parse(text);
  }

  // Starts recording every localStorage write as [key, value]; read them with storageWrites().
  async recordStorageWrites() {
    await this.settle();
    return this.page.evaluate(() => {
      window.__qivWrites = [];
      const realSetItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function setItem(key, value) {
        window.__qivWrites.push([String(key), String(value)]);
        return realSetItem.call(this, key, value);
      };
    });
  }

  async storageWrites() {
    await this.settle();
    return this.page.evaluate(() => window.__qivWrites.splice(0));
  }

  // Makes every later localStorage write throw, as a full storage does; `false` lifts it.
  failStorageWrites(fail = true) {
    return this.page.evaluate((on) => {
      if (!window.__qivRealSetItem) window.__qivRealSetItem = Storage.prototype.setItem;
      Storage.prototype.setItem = on
        ? function setItem() { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); }
        : window.__qivRealSetItem;
    }, fail);
  }

  async addTask(text, recurrence = 'none') {
    if (recurrence !== 'none') await this.page.selectOption('#recurrence-select', recurrence);
    await this.page.fill('#new-task-input', text);
    await this.page.press('#new-task-input', 'Enter');
  }

  row(text) {
    return this.page.locator('#task-list > li[data-task-id]', { hasText: text });
  }

  // The day list as plain data: one entry per task row, in display order.
  rows() {
    return this.page.$$eval('#task-list > li[data-task-id]', (items) => items.map((li) => ({
      id: Number(li.dataset.taskId),
      text: li.querySelector('label').textContent,
      completed: li.querySelector('input[type="checkbox"]').checked,
      badge: li.querySelector('.recurring-badge') ? li.querySelector('.recurring-badge').textContent : null,
    })));
  }

  async rowTexts() {
    return (await this.rows()).map((r) => r.text);
  }

  dateLine() {
    return this.page.$eval('#current-date-text', (el) => ({ text: el.textContent, datetime: el.getAttribute('datetime') }));
  }

  async streak() {
    await this.settle();
    return this.page.textContent('#streak-display');
  }

  async viewedDateKey() {
    return this.page.evaluate(() => currentDateKey);
  }
}

// Leaves a session as a fresh one: one window, on a blank page of the origin, storage empty.
async function resetSession(session, server) {
  if (!session.mainHandle) {
    session.mainHandle = await session.get('/window');
    session.currentHandle = session.mainHandle;
  }
  const handles = await session.get('/window/handles');
  if (handles.length > 1 || session.currentHandle !== session.mainHandle) {
    for (const handle of handles) {
      if (handle === session.mainHandle) continue;
      await session.post('/window', { handle });
      await session.command('DELETE', '/window');
    }
    await session.post('/window', { handle: session.mainHandle });
    session.currentHandle = session.mainHandle;
  }
  await session.command('DELETE', '/actions');
  await session.post('/url', { url: server.seedUrl });
  await session.execute('localStorage.clear(); sessionStorage.clear();');
}

// The page on one engine without node:test, for benchmarks and tools:
//   const browser = await openBrowser({ engine: 'webkit' });
//   const app = await browser.open({ now, storage });   // as qiv.open below, without `t`
//   ...; app.assertNothingUnexpected(); app.close(); await browser.close();
async function openBrowser({ engine = engineName(), screenshots = true } = {}) {
  let pool = null;
  // A host that ends takes the file down with it; its browsers are closed first.
  const server = await startServer({ onHostEnd: () => pool && pool.close() });
  pool = sessionPool(engine, server, { screenshots });

  // options:
  //   now       wall-clock time in `timeZone` at page load (default '2025-01-08T10:00', a Wednesday)
  //   timeZone  IANA zone (default 'UTC')
  //   storage   { key: value } put into localStorage before the page loads; non-text values are
  //             stored as their JSON text
  //   clock     'fixed' (Date never moves, timers run in real time; the default) or 'paused'
  //             (Date, timers and frames move only through app.page.clock.runFor)
  //   viewport  { width, height }
  //   failStorageWrites  every localStorage write throws from the first line of the page on
  //   waitFor   selector that marks the page as started (default: the day list's first item)
  //   initScript  a function run in the page before any of its own script (benchmarks' probes)
  async function open(options = {}) {
    const timeZone = options.timeZone || 'UTC';
    const now = zonedTime(options.now || DEFAULT_NOW, timeZone);
    const session = await pool.take(timeZone);
    await resetSession(session, server);
    const page = new Page(session, session.mainHandle, new Report());
    if (options.storage) await session.execute(`(${writeStorage})(arguments[0]);`, [storageEntries(options.storage)]);
    await page.setViewportSize(options.viewport || DEFAULT_VIEWPORT);
    await page.mouse.move(0, 0);
    session.front.setPageSettings({
      now: now.getTime(),
      clock: options.clock || 'fixed',
      failStorageWrites: !!options.failStorageWrites,
      initScript: options.initScript ? options.initScript.toString() : undefined,
    });
    const app = new QivPage(page, server, timeZone);
    app.close = () => pool.give(session);
    await page.goto(`${server.origin}/`);
    await page.waitForSelector(options.waitFor || '#task-list > li');
    return app;
  }

  return {
    engine,
    origin: server.origin,
    open,
    close: async () => {
      await pool.close();
      await server.close();
    },
  };
}

// One server and one browser per test file; every open() gets a fresh window and storage. Only a
// file that takes screenshots says so: its WebKitGTK sessions cost more (see engines.js).
function useQiv({ screenshots = false } = {}) {
  const { after, before } = require('node:test');
  let browser;
  before(async () => {
    browser = await openBrowser({ screenshots });
  });
  after(async () => {
    if (browser) await browser.close();
  });

  async function open(t, options = {}) {
    const app = await browser.open(options);
    t.after(async () => {
      await app.settle().catch(() => {});
      for (const window of app.windows) await window.settle().catch(() => {});
      app.close();
      app.assertNothingUnexpected();
    });
    return app;
  }

  return { open, get engine() { return browser.engine; } };
}

module.exports = { useQiv, openBrowser, zonedTime, STORE_KEY, THEME_KEY, CORRUPTED_KEY };
