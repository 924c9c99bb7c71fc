'use strict';
// The day-wide toolbar commands "Clear done" and "Mark all", the confirmation dialog keeping the
// page behind it out of reach, and an unreadable store met with a full storage.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY, CORRUPTED_KEY } = require('./support/page');
const { storedToday } = require('./support/fixtures');

const qiv = useQiv();

// Done and open tasks, each kind once plain and once an occurrence.
const mixedDay = () => storedToday([
  { id: 1, text: 'Done', completed: true },
  { id: 2, text: 'Open', completed: false },
  { id: 3, text: 'Done water', completed: true, recurringId: 'r_1' },
  { id: 4, text: 'Open read', completed: false, recurringId: 'r_2' },
], [
  { id: 'r_1', text: 'Done water', type: 'daily', created: '2025-01-01' },
  { id: 'r_2', text: 'Open read', type: 'daily', created: '2025-01-01' },
]);

const dayOf = (...tasks) => storedToday(tasks.map(([text, completed], i) => ({ id: i + 1, text, completed })));

const steps = (app) => app.evaluate(() => undoStack.length);
const dialogMessage = (app) => app.page.$eval('#confirm-overlay', (o) => (o.hidden ? null : o.querySelector('#confirm-message').textContent));
const markRows = (app) => app.evaluate(() => { for (const li of document.querySelectorAll('#task-list > li')) li.dataset.kept = 'yes'; });
const keptRows = (app) => app.page.$$eval('#task-list > li[data-kept]', (lis) => lis.length);
const delays = (app) => app.page.$$eval('#task-list > li', (lis) => lis.map((li) => li.style.animationDelay));

test('"Clear done" asks first and takes the done tasks off the day as one step; a done occurrence stays away', async (t) => {
  const app = await qiv.open(t, mixedDay());
  await app.page.click('#clear-completed-btn');
  assert.equal(await dialogMessage(app), 'Clear all completed tasks for this day?');
  await app.page.click('#confirm-cancel');
  assert.deepEqual(await app.rowTexts(), ['Done', 'Open', 'Done water', 'Open read']);
  assert.equal(await steps(app), 0);

  await markRows(app);
  await app.page.click('#clear-completed-btn');
  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.rowTexts(), ['Open', 'Open read']);
  assert.equal(await keptRows(app), 0, 'the list is drawn anew');
  assert.deepEqual(await delays(app), ['0ms', '50ms']);
  assert.equal(await steps(app), 1);
  // Written on the page's own time.
  await app.page.waitForFunction(() => JSON.parse(localStorage.getItem('qiv-store'))['2025-01-08'].tasks.length === 2);
  assert.deepEqual((await app.readStore())['2025-01-08'], {
    tasks: [{ id: 2, text: 'Open', completed: false }, { id: 4, text: 'Open read', completed: false, recurringId: 'r_2' }],
    suppressed: { r_1: true },
  });
  await app.page.click('#nextDay');
  await app.page.click('#prevDay');
  assert.deepEqual(await app.rowTexts(), ['Open', 'Open read']);

  await app.page.click('#undo-btn');
  assert.deepEqual(await app.rowTexts(), ['Done', 'Open', 'Done water', 'Open read']);
  assert.equal((await app.readStore())['2025-01-08'].suppressed, undefined);
});

test('"Clear done" of a day that is all done leaves the placeholder', async (t) => {
  const app = await qiv.open(t, dayOf(['A', true], ['B', true]));
  await app.page.click('#clear-completed-btn');
  await app.page.click('#confirm-delete');
  assert.equal(await app.page.textContent('#task-list'), 'No tasks for this day.');
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks, []);
});

test('"Mark all" marks every task of the day done at once, as one step, and the streak follows the save', async (t) => {
  const app = await qiv.open(t, mixedDay());
  assert.equal(await app.streak(), '');
  await markRows(app);
  await app.page.click('#mark-all-btn');
  assert.equal(await dialogMessage(app), null);
  assert.deepEqual((await app.rows()).map((r) => r.completed), [true, true, true, true]);
  assert.equal(await app.page.$$eval('#task-list > li.completed', (lis) => lis.length), 4);
  assert.equal(await keptRows(app), 0, 'the list is drawn anew');
  assert.equal(await steps(app), 1);
  await app.page.waitForFunction(() => document.getElementById('streak-display').textContent === '🔥 1 day'
    && JSON.parse(localStorage.getItem('qiv-store'))['2025-01-08'].tasks.every((task) => task.completed === true));

  await app.page.click('#undo-btn');
  assert.deepEqual((await app.rows()).map((r) => r.completed), [true, false, true, false]);
  assert.equal(await app.streak(), '');
});

test('"Clear done" and "Mark all" do nothing outside the day view or with nothing to do', async (t) => {
  const cases = [
    // name, stored day, view, button
    ['Clear done with nothing done', dayOf(['A', false]), 'day', '#clear-completed-btn'],
    ['Clear done on an empty day', dayOf(), 'day', '#clear-completed-btn'],
    ['Clear done in the week view', dayOf(['A', true]), 'week', '#clear-completed-btn'],
    ['Mark all with everything done', dayOf(['A', true], ['B', true]), 'day', '#mark-all-btn'],
    ['Mark all on an empty day', dayOf(), 'day', '#mark-all-btn'],
    ['Mark all in the month view', dayOf(['A', false]), 'month', '#mark-all-btn'],
    ['Mark all in the year view', dayOf(['A', false]), 'year', '#mark-all-btn'],
  ];
  const app = await qiv.open(t);
  for (const [name, fixture, view, button] of cases) {
    await app.restart(fixture);
    if (view !== 'day') await app.page.click(`.view-tab[data-view="${view}"]`);
    await app.recordStorageWrites();
    await app.page.click(button);
    assert.equal(await dialogMessage(app), null, name);
    assert.equal(await steps(app), 0, name);
    assert.deepEqual(await app.storageWrites(), [], name);
  }
});

test('while the dialog is open, neither focus nor keys reach the page behind it; Tab cycles its two buttons', async (t) => {
  const app = await qiv.open(t, dayOf(['A', false], ['B', false]));
  const focusBehind = () => app.evaluate(() => document.querySelector('.container').contains(document.activeElement));
  const focused = () => app.evaluate(() => document.activeElement.id);

  await app.row('A').locator('.task-delete').click();
  assert.equal(await focused(), 'confirm-cancel');
  for (const [key, expected] of [['Tab', 'confirm-delete'], ['Tab', 'confirm-cancel'], ['Shift+Tab', 'confirm-delete'], ['Shift+Tab', 'confirm-cancel']]) {
    await app.page.keyboard.press(key);
    assert.equal(await focused(), expected, key);
  }

  // A click on the box's text takes the focus off the buttons; the keys still find nothing behind.
  await app.page.click('#confirm-message');
  for (const key of ['Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Tab', 'Tab', 'Tab', 'Tab']) {
    await app.page.keyboard.press(key);
    assert.equal(await focusBehind(), false, key);
  }
  await app.page.click('#confirm-message');
  await app.page.keyboard.press('Shift+Tab');
  // No space: it would press whichever dialog button has the focus.
  await app.page.keyboard.type('typedbehind');
  assert.equal(await app.page.inputValue('#new-task-input'), '');
  assert.equal(await app.evaluate(() => isConfirmOpen), true);

  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.rowTexts(), ['B']);
  assert.equal(await steps(app), 1);
  await app.page.fill('#new-task-input', 'After');
  await app.page.press('#new-task-input', 'Enter');
  assert.deepEqual(await app.rowTexts(), ['B', 'After']);
});

// Fills storage with one filler value until no more than `slack` characters would still fit;
// one probe a call, so that no call runs long.
async function fillStorage(app, slack) {
  const fits = (length) => app.evaluate((n) => {
    try {
      localStorage.setItem('filler', 'f'.repeat(n));
      return true;
    } catch {
      return false;
    }
  }, length);
  await app.evaluate(() => localStorage.removeItem('filler'));
  let low = 0;
  let high = 1 << 20;
  while (await fits(high)) { low = high; high *= 2; }
  while (high - low > 1) {
    const mid = Math.floor((low + high) / 2);
    if (await fits(mid)) low = mid; else high = mid;
  }
  assert.ok(await fits(Math.max(0, low - slack)));
}

test('unreadable stored text is kept under "qiv-corrupted-backup" in a full storage, and the alert says whether it was', async (t) => {
  const corrupt = `{"2025-01-07":${'x'.repeat(200000)}`;
  const cases = [
    // room left beside the filler, the alert, whether the text is kept under the backup key
    [100, 'Stored data was corrupted and has been reset. Use Import to restore from "qiv-corrupted-backup" in localStorage if needed.', true],
    [0, 'Stored data was corrupted and has been reset. Storage is full, so the unreadable data could not be kept under "qiv-corrupted-backup".', false],
  ];
  const app = await qiv.open(t);
  for (const [slack, alertText, kept] of cases) {
    await app.evaluate(([key, text]) => {
      localStorage.removeItem(key);
      localStorage.removeItem('filler');
      localStorage.setItem('qiv-store', text);
    }, [CORRUPTED_KEY, corrupt]);
    await fillStorage(app, slack);
    await app.reload();
    assert.deepEqual(app.takeAlerts(), [alertText], `room for ${slack}`);
    assert.equal(await app.storageText(CORRUPTED_KEY) === corrupt, kept, `room for ${slack}`);
    assert.equal(await app.storageText(STORE_KEY), '{"2025-01-08":{"tasks":[]}}', `room for ${slack}`);
    // Later saves leave a kept copy alone.
    await app.evaluate(() => localStorage.removeItem('filler'));
    await app.addTask(`After ${slack}`);
    assert.equal(await app.storageText(CORRUPTED_KEY) === corrupt, kept, `room for ${slack}`);
    assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((task) => task.text), [`After ${slack}`]);
  }
});
