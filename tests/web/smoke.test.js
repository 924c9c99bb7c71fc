'use strict';
const assert = require('node:assert/strict');
const { test } = require('node:test');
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
