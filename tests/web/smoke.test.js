'use strict';
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv } = require('./support/page');

const qiv = useQiv();

test('the page starts on today with an empty day list and no errors', async (t) => {
  const app = await qiv.open(t, { now: '2025-01-08T10:00', timeZone: 'Europe/Berlin' });
  assert.equal(await app.page.title(), 'QIV');
  assert.deepEqual(await app.dateLine(), { text: 'Wednesday, January 8, 2025', datetime: '2025-01-08' });
  assert.equal(await app.page.textContent('#task-list'), 'No tasks for this day.');
  await app.addTask('Read');
  assert.deepEqual(await app.rowTexts(), ['Read']);
});

test('a paused clock holds the page timers until the test moves it', async (t) => {
  const app = await qiv.open(t, { clock: 'paused', timeZone: 'America/New_York' });
  await app.page.click('#nextDay');
  assert.equal((await app.dateLine()).text, 'Wednesday, January 8, 2025');
  await app.page.clock.runFor(300);
  assert.equal((await app.dateLine()).text, 'Thursday, January 9, 2025');
});

test('the page reads the test\'s clock and zone, however it asks for the time', async (t) => {
  const app = await qiv.open(t, { now: '2025-03-30T01:59:30', timeZone: 'Europe/Berlin' });
  const seen = await app.evaluate(() => ({
    now: Date.now(),
    made: new Date().getTime(),
    text: Date(),
    formatted: new Intl.DateTimeFormat('en-US', { timeZone: 'UTC', hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(),
    parts: new Intl.DateTimeFormat('en-US', { timeZone: 'UTC', year: 'numeric' }).formatToParts()[0].value,
    zone: Intl.DateTimeFormat().resolvedOptions().timeZone,
    language: navigator.language,
  }));
  // 01:59:30 in Berlin, half a minute before the spring change, is 00:59:30 UTC.
  const instant = Date.UTC(2025, 2, 30, 0, 59, 30);
  assert.deepEqual(seen, {
    now: instant,
    made: instant,
    text: 'Sun Mar 30 2025 01:59:30 GMT+0100 (Central European Standard Time)',
    formatted: '00:59',
    parts: '2025',
    zone: 'Europe/Berlin',
    language: 'en-US',
  });
});

test('the font services and every other outside host are refused, the page\'s own files are served', async (t) => {
  const app = await qiv.open(t);
  // Each request is one the page's policy allows, so a refusal comes from the network.
  const answers = await app.evaluate(async () => {
    const sheet = (href) => new Promise((resolve) => {
      const link = Object.assign(document.createElement('link'), { rel: 'stylesheet', href });
      link.onload = () => resolve('loaded');
      link.onerror = () => resolve('refused');
      document.head.append(link);
    });
    const font = (url) => new FontFace('Probe', `url(${url})`).load().then(() => 'loaded', () => 'refused');
    const get = (url) => fetch(url).then((res) => res.status, () => 'refused');
    return {
      own: await get('/style.css'),
      fontSheet: await sheet('https://fonts.googleapis.com/css2?family=Inter'),
      fontFile: await font('https://fonts.gstatic.com/s/inter/v1/probe.woff2'),
      releases: await get('https://git.quillbarrow.com/'),
    };
  });
  assert.deepEqual(answers, { own: 200, fontSheet: 'refused', fontFile: 'refused', releases: 'refused' });
});
