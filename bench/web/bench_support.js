'use strict';
// What the page benchmarks share: the large store, Chromium with the test host's name rules, a
// page of the host's origin with a store put into its storage, and the median.

const { chromium } = require('playwright-core');

const YEARS = 10;

const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

function dateKey(date) {
  return date.toISOString().slice(0, 10);
}

// Ten years of days up to today (UTC, the zone the pages run in), five tasks a day, three of them
// occurrences of three daily rules, every day done, so each save's streak walk goes all the way back.
function largeStore() {
  const today = new Date();
  const first = new Date(Date.UTC(today.getUTCFullYear() - YEARS, today.getUTCMonth(), today.getUTCDate()));
  const rules = ['Water the plants', 'Stretch', 'Read 20 pages'].map((text, i) => ({
    id: `r_${1600000000000 + i}`, text, type: 'daily', created: dateKey(first),
  }));
  const store = {};
  let id = 0;
  let days = 0;
  for (const day = new Date(first); day <= today; day.setUTCDate(day.getUTCDate() + 1)) {
    const tasks = [
      { id: ++id, text: `Plan the day ${days}`, completed: true },
      { id: ++id, text: 'Walk 5 km', completed: true },
      ...rules.map((rule) => ({ id: ++id, text: rule.text, completed: true, recurringId: rule.id })),
    ];
    store[dateKey(day)] = { tasks };
    if (days === 0) store.recurring = rules;
    days += 1;
  }
  return { text: JSON.stringify(store), days, tasks: id };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function launchChromium(server) {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [...CHROMIUM_ARGS, `--host-resolver-rules=${server.hostResolverRules}`],
  });
}

// A fresh context whose storage holds `storeText` (none when null), on a blank page of the origin;
// the caller goes to the page itself. Font requests get an empty answer, alerts are accepted.
async function seededPage(browser, server, storeText, options = {}) {
  const context = await browser.newContext({ timezoneId: 'UTC', locale: 'en-US', ...options });
  await context.route(/^https:\/\/fonts\.(googleapis|gstatic)\.com\//, (route) => route.fulfill({ status: 200, contentType: 'text/css', body: '' }));
  const page = await context.newPage();
  page.on('dialog', (dialog) => dialog.accept());
  if (storeText) {
    const seed = `${server.origin}/__seed__`;
    await context.route(seed, (route) => route.fulfill({ status: 200, contentType: 'text/html', body: '<!DOCTYPE html>' }));
    await page.goto(seed);
    await page.evaluate((text) => localStorage.setItem('qiv-store', text), storeText);
  }
  return { context, page };
}

module.exports = { largeStore, median, launchChromium, seededPage, YEARS };
