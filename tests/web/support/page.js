'use strict';
// Opens the page in headless Chromium with a fixed clock, a chosen time zone and chosen storage,
// and watches it for page errors, console errors and alerts that a test did not expect.
//
//   const { useQiv } = require('./support/page');
//   const qiv = useQiv();                       // one server and one browser for the test file
//   test('...', async (t) => {
//     const app = await qiv.open(t, { now: '2025-01-08T10:00', timeZone: 'Europe/Berlin' });
//     await app.addTask('Read');
//     assert.deepEqual(await app.rowTexts(), ['Read']);
//   });                                         // closes the page; fails on unexpected errors/alerts

const assert = require('node:assert/strict');
const { after, before } = require('node:test');
const { chromium } = require('playwright-core');
const { startServer } = require('./server');

const STORE_KEY = 'qiv-store';
const THEME_KEY = 'qiv-theme';
const CORRUPTED_KEY = 'qiv-corrupted-backup';

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// The web-font services are out of reach here; an empty answer keeps the page from waiting on them.
const FONT_SERVICES = /^https:\/\/fonts\.(googleapis|gstatic)\.com\//;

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

class QivPage {
  constructor(context, page, origin, timeZone) {
    this.context = context;
    this.page = page;
    this.origin = origin;
    this.timeZone = timeZone;
    this.pageErrors = [];
    this.consoleErrors = [];
    this.consoleMessages = [];
    this.alerts = [];
    page.on('pageerror', (err) => this.pageErrors.push(String(err && err.stack ? err.stack : err)));
    page.on('console', (msg) => {
      this.consoleMessages.push({ type: msg.type(), text: msg.text() });
      if (msg.type() === 'error') this.consoleErrors.push(msg.text());
    });
    page.on('dialog', (dialog) => {
      this.alerts.push({ type: dialog.type(), message: dialog.message() });
      dialog.accept().catch(() => {});
    });
  }

  // Expected alerts and console errors are taken by the test (after settle() where they come from
  // a save); what is left fails it at the end.
  takeAlerts() {
    return this.alerts.splice(0).map((a) => a.message);
  }

  takeConsoleErrors() {
    return this.consoleErrors.splice(0);
  }

  assertNothingUnexpected() {
    assert.deepEqual(this.pageErrors, [], 'page errors');
    assert.deepEqual(this.consoleErrors, [], 'console errors');
    assert.deepEqual(this.alerts, [], 'alerts');
  }

  async reload() {
    await this.page.reload();
    await this.page.waitForSelector('#task-list > li');
  }

  // Starts the page again in the same window: storage keeps what it holds but for the keys given
  // (a null value removes a key), and the clock is set to `now`, wall time in the page's zone.
  // Works with the default fixed clock.
  async restart({ now, storage } = {}) {
    await this.settle();
    if (storage) {
      await this.page.evaluate(writeStorage, storageEntries(storage));
    }
    if (now) await this.page.clock.setFixedTime(zonedTime(now, this.timeZone));
    await this.reload();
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

// One server and one browser per test file; every open() gets a fresh context (fresh storage).
function useQiv() {
  let server;
  let browser;
  before(async () => {
    server = await startServer();
    browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      args: [...CHROMIUM_ARGS, `--host-resolver-rules=${server.hostResolverRules}`],
    });
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) await server.close();
  });

  // options:
  //   now       wall-clock time in `timeZone` at page load (default '2025-01-08T10:00', a Wednesday)
  //   timeZone  IANA zone (default 'UTC')
  //   storage   { key: value } put into localStorage before the page loads; non-text values are
  //             stored as their JSON text
  //   clock     'fixed' (Date never moves, timers run in real time; the default) or 'paused'
  //             (Date and timers move only through app.page.clock.runFor / fastForward)
  //   viewport  { width, height }
  //   failStorageWrites  every localStorage write throws from the first line of the page on
  //   waitFor   selector that marks the page as started (default: the day list's first item)
  async function open(t, options = {}) {
    const timeZone = options.timeZone || 'UTC';
    const now = zonedTime(options.now || '2025-01-08T10:00', timeZone);
    const context = await browser.newContext({
      timezoneId: timeZone,
      locale: 'en-US',
      viewport: options.viewport || { width: 1000, height: 800 },
    });
    await context.route(FONT_SERVICES, (route) => route.fulfill({ status: 200, contentType: 'text/css', body: '' }));
    const page = await context.newPage();
    const app = new QivPage(context, page, server.origin, timeZone);
    t.after(async () => {
      await app.settle().catch(() => {});
      await context.close();
      app.assertNothingUnexpected();
    });

    if (options.storage) {
      // A blank page of the same origin, so storage is filled before the script first reads it.
      const seedUrl = `${server.origin}/__seed__`;
      await context.route(seedUrl, (route) => route.fulfill({ status: 200, contentType: 'text/html', body: '<!DOCTYPE html><title>seed</title>' }));
      await page.goto(seedUrl);
      await page.evaluate(writeStorage, storageEntries(options.storage));
      await context.unroute(seedUrl);
    }

    if (options.failStorageWrites) {
      await context.addInitScript(() => {
        Storage.prototype.setItem = function setItem() {
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        };
      });
    }

    if (options.clock === 'paused') {
      // The installed clock runs until paused; starting it early keeps the pause from lying behind it.
      await page.clock.install({ time: new Date(now.getTime() - 3600 * 1000) });
      await page.clock.pauseAt(now);
    } else {
      await page.clock.setFixedTime(now);
    }
    await page.goto(`${server.origin}/`);
    await page.waitForSelector(options.waitFor || '#task-list > li');
    return app;
  }

  return { open, get origin() { return server.origin; } };
}

module.exports = { useQiv, zonedTime, STORE_KEY, THEME_KEY, CORRUPTED_KEY };
