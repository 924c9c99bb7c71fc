'use strict';
// Recurring rules: on which days each type falls, how occurrences are seeded into a day,
// and how a deleted occurrence stays deleted on its day.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY } = require('./support/page');

const qiv = useQiv();

const ZONES = ['UTC', 'America/New_York', 'Europe/Berlin'];

function rule(id, type, created, text = id) {
  return { id, text, type, created };
}

// [rule, day, falls on it]
const FALLS_ON = [
  [rule('d', 'daily', '2025-01-08'), '2025-01-08', true],
  [rule('d', 'daily', '2025-01-08'), '2025-03-09', true],
  [rule('d', 'daily', '2025-01-08'), '2025-01-07', false],
  [rule('w', 'weekly', '2025-01-08'), '2025-01-08', true],
  [rule('w', 'weekly', '2025-01-08'), '2025-01-15', true],
  [rule('w', 'weekly', '2025-01-08'), '2025-04-02', true],
  [rule('w', 'weekly', '2025-01-08'), '2025-11-05', true],
  [rule('w', 'weekly', '2025-01-08'), '2025-01-09', false],
  [rule('w', 'weekly', '2025-01-08'), '2025-01-01', false],
  [rule('m', 'monthly', '2024-01-31'), '2024-01-31', true],
  [rule('m', 'monthly', '2024-01-31'), '2024-02-29', true],
  [rule('m', 'monthly', '2024-01-31'), '2024-03-31', true],
  [rule('m', 'monthly', '2024-01-31'), '2024-04-30', true],
  [rule('m', 'monthly', '2024-01-31'), '2025-02-28', true],
  [rule('m', 'monthly', '2024-01-31'), '2024-01-30', false],
  [rule('m', 'monthly', '2024-01-31'), '2024-02-28', false],
  [rule('m', 'monthly', '2024-01-31'), '2024-03-30', false],
  [rule('m', 'monthly', '2024-01-31'), '2024-04-29', false],
  [rule('m', 'monthly', '2024-01-30'), '2024-02-29', true],
  [rule('m', 'monthly', '2024-01-30'), '2025-02-28', true],
  [rule('m', 'monthly', '2024-01-29'), '2024-02-29', true],
  [rule('m', 'monthly', '2024-01-29'), '2025-02-28', true],
  [rule('m', 'monthly', '2024-01-29'), '2025-03-29', true],
  [rule('m', 'monthly', '2024-01-15'), '2024-03-15', true],
  [rule('m', 'monthly', '2024-01-15'), '2024-03-16', false],
  [rule('y', 'yearly', '2024-02-29'), '2024-02-29', true],
  [rule('y', 'yearly', '2024-02-29'), '2028-02-29', true],
  [rule('y', 'yearly', '2024-02-29'), '2025-02-28', false],
  [rule('y', 'yearly', '2024-02-29'), '2025-03-01', false],
  [rule('y', 'yearly', '2024-02-29'), '2027-02-28', false],
  [rule('y', 'yearly', '2024-03-10'), '2025-03-10', true],
  [rule('y', 'yearly', '2024-03-10'), '2025-03-11', false],
  [rule('y', 'yearly', '2025-03-10'), '2024-03-10', false],
  [rule('x', 'hourly', '2025-01-08'), '2025-01-08', false],
  [rule('x', 'daily', undefined), '2025-01-08', false],
  [rule('x', 'daily', 'soon'), '2025-01-08', false],
  [{ text: 'no id', type: 'daily', created: '2025-01-01' }, '2025-01-08', false],
];

test('each rule type falls on the right days, month ends and leap days included, in every zone', async (t) => {
  for (const timeZone of ZONES) {
    const app = await qiv.open(t, { timeZone });
    const results = await app.evaluate((cases) => cases.map(([rec, day]) => isRecurringApplicable(rec, day)), FALLS_ON);
    FALLS_ON.forEach(([rec, day, expected], i) => {
      assert.equal(results[i], expected, `${timeZone}: ${rec.type} from ${rec.created} on ${day}`);
    });
  }
});

test('opening a day seeds its due rules in rule order after its own tasks, once, with badges', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        '2025-01-08': { tasks: [{ id: 9, text: 'Own', completed: false }] },
        recurring: [
          rule('r_1', 'daily', '2025-01-01', 'Water'),
          rule('r_2', 'weekly', '2025-01-01', 'Gym'),
          rule('r_3', 'monthly', '2025-01-09', 'Rent'),
          rule('r_4', 'yearly', '2024-01-08', 'Birthday'),
        ],
      },
    },
  });
  assert.deepEqual(await app.rows(), [
    { id: 9, text: 'Own', completed: false, badge: null },
    { id: 10, text: 'Water', completed: false, badge: 'DAILY' },
    { id: 11, text: 'Gym', completed: false, badge: 'WEEKLY' },
    { id: 12, text: 'Birthday', completed: false, badge: 'YEARLY' },
  ]);
  assert.deepEqual(await app.page.$$eval('.recurring-badge', (els) => els.map((el) => el.title)), ['Daily', 'Weekly', 'Yearly']);
  const seeded = (await app.readStore())['2025-01-08'];
  assert.deepEqual(seeded, {
    tasks: [
      { id: 9, text: 'Own', completed: false },
      { id: 10, text: 'Water', completed: false, recurringId: 'r_1' },
      { id: 11, text: 'Gym', completed: false, recurringId: 'r_2' },
      { id: 12, text: 'Birthday', completed: false, recurringId: 'r_4' },
    ],
  });

  // Away and back: nothing is added twice. The next day gets the daily and the monthly rule.
  await app.page.click('#nextDay');
  assert.deepEqual(await app.rowTexts(), ['Water', 'Rent']);
  await app.page.click('#prevDay');
  assert.deepEqual(await app.rowTexts(), ['Own', 'Water', 'Gym', 'Birthday']);
  // A day before a rule's first day gets nothing from it; an unopened day has no entry.
  await app.page.click('#prevDay');
  await app.page.click('#prevDay');
  await app.page.click('#prevDay');
  await app.page.click('#prevDay');
  await app.page.click('#prevDay');
  await app.page.click('#prevDay');
  await app.page.click('#prevDay');
  assert.equal(await app.viewedDateKey(), '2025-01-01');
  assert.deepEqual(await app.rowTexts(), ['Water', 'Gym']);
  await app.page.click('#prevDay');
  assert.equal(await app.page.textContent('#task-list'), 'No tasks for this day.');
  assert.equal((await app.readStore())['2025-01-15'], undefined);
});

test('a rule made today reaches later days, not earlier ones, and brings its badge along', async (t) => {
  for (const timeZone of ZONES) {
    const app = await qiv.open(t, { timeZone, now: '2025-03-05T00:30' });
    await app.addTask('Swim', 'weekly');
    await app.page.click('#prevDay');
    assert.deepEqual(await app.rowTexts(), [], timeZone);
    // Eight day steps forward crosses the New York daylight-saving change.
    for (let i = 0; i < 8; i += 1) await app.page.click('#nextDay');
    assert.equal(await app.viewedDateKey(), '2025-03-12', timeZone);
    assert.deepEqual((await app.rows()).map((r) => [r.text, r.badge]), [['Swim', 'WEEKLY']], timeZone);
  }
});

test('a monthly rule from the 31st shows on the last day of February when the day is opened', async (t) => {
  const app = await qiv.open(t, {
    now: '2024-01-31T09:00',
    timeZone: 'Europe/Berlin',
    storage: { [STORE_KEY]: { recurring: [rule('r_1', 'monthly', '2024-01-31', 'Invoice')] } },
  });
  assert.deepEqual(await app.rowTexts(), ['Invoice']);
  await app.page.click('.view-tab[data-view="month"]');
  await app.page.click('#nextDay');
  await app.page.click('.view-tab[data-view="day"]');
  assert.equal(await app.viewedDateKey(), '2024-02-29');
  assert.deepEqual(await app.rowTexts(), ['Invoice']);
});

test('a deleted occurrence stays deleted on its day only; deleting a plain task marks nothing', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        '2025-01-08': { tasks: [{ id: 1, text: 'Plain', completed: false }] },
        recurring: [rule('r_1', 'daily', '2025-01-01', 'Water')],
      },
    },
  });
  await app.row('Plain').locator('.task-delete').click();
  await app.page.click('#confirm-delete');
  assert.deepEqual((await app.readStore())['2025-01-08'], { tasks: [{ id: 2, text: 'Water', completed: false, recurringId: 'r_1' }] });

  await app.row('Water').locator('.task-delete').click();
  await app.page.click('#confirm-delete');
  assert.deepEqual((await app.readStore())['2025-01-08'], { tasks: [], suppressed: { r_1: true } });
  assert.equal(await app.page.textContent('#task-list'), 'No tasks for this day.');

  await app.page.click('#nextDay');
  assert.deepEqual(await app.rowTexts(), ['Water']);
  await app.page.click('#prevDay');
  assert.deepEqual(await app.rowTexts(), []);
  await app.reload();
  assert.deepEqual(await app.rowTexts(), []);
});

test('a deleted occurrence stays deleted also when its rule id is a name that every object inherits', async (t) => {
  const app = await qiv.open(t, {
    storage: { [STORE_KEY]: { '2025-01-08': { tasks: [] }, recurring: [rule('__proto__', 'daily', '2025-01-01', 'Water')] } },
  });
  assert.deepEqual(await app.rowTexts(), ['Water']);
  await app.row('Water').locator('.task-delete').click();
  await app.page.click('#confirm-delete');
  assert.match(await app.storageText(STORE_KEY), /"2025-01-08":\{"tasks":\[\],"suppressed":\{"__proto__":true\}\}/);
  await app.page.click('#nextDay');
  await app.page.click('#prevDay');
  assert.deepEqual(await app.rowTexts(), []);
  await app.reload();
  assert.deepEqual(await app.rowTexts(), []);
});

test('badges only for occurrences of rules still stored; odd rule types get an empty badge and fall on no day', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        '2025-01-08': {
          tasks: [
            { id: 1, text: 'Orphan', completed: false, recurringId: 'r_gone' },
            { id: 2, text: 'Odd', completed: false, recurringId: 'r_odd' },
            { id: 3, text: 'Plain', completed: false },
            // Names that every object inherits are no rule types either.
            { id: 4, text: 'Inherited', completed: false, recurringId: 'r_tostring' },
            { id: 5, text: 'Prototype', completed: false, recurringId: 'r_proto' },
          ],
        },
        recurring: [
          rule('r_odd', 'hourly', '2025-01-01', 'Odd'),
          rule('r_tostring', 'toString', '2025-01-01', 'Inherited'),
          rule('r_proto', '__proto__', '2025-01-01', 'Prototype'),
        ],
      },
    },
  });
  assert.deepEqual(await app.page.$$eval('#task-list > li', (items) => items.map((li) => {
    const badge = li.querySelector('.recurring-badge');
    return badge ? [badge.textContent, badge.title] : null;
  })), [null, ['', 'Hourly'], null, ['', 'ToString'], ['', '__proto__']]);
  await app.page.click('#nextDay');
  assert.deepEqual(await app.rowTexts(), []);
});

test('preparing a day for a view gives it an empty suppressed map and saves only when seeding added', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        '2025-01-02': { tasks: [{ id: 5, text: 'Old', completed: true }] },
        recurring: [rule('r_1', 'weekly', '2025-01-08', 'Gym')],
      },
    },
  });
  await app.recordStorageWrites();
  const result = await app.evaluate(() => {
    ensureDateWithRecurring('2025-01-02');
    ensureDateWithRecurring('2025-01-09');
    const quiet = JSON.parse(JSON.stringify(store));
    ensureDateWithRecurring('2025-01-15');
    return { quiet, after: store };
  });
  assert.deepEqual(result.quiet['2025-01-02'], { tasks: [{ id: 5, text: 'Old', completed: true }], suppressed: {} });
  assert.deepEqual(result.quiet['2025-01-09'], { tasks: [], suppressed: {} });
  assert.deepEqual(result.after['2025-01-15'], { tasks: [{ id: 7, text: 'Gym', completed: false, recurringId: 'r_1' }], suppressed: {} });
  const writes = await app.storageWrites();
  assert.equal(writes.length, 1);
  assert.deepEqual(Object.keys(JSON.parse(writes[0][1])), ['2025-01-02', 'recurring', '2025-01-08', '2025-01-09', '2025-01-15']);
});

test('a day\'s completion share is null without tasks, else the done fraction', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        '2025-01-01': { tasks: [] },
        '2025-01-02': { tasks: [{ id: 1, text: 'a', completed: true }, { id: 2, text: 'b', completed: false }, { id: 3, text: 'c', completed: false }] },
        '2025-01-03': { tasks: [{ id: 4, text: 'a', completed: true }, { id: 5, text: 'b', completed: true }] },
        '2025-01-04': { note: 'no list' },
      },
    },
  });
  const shares = await app.evaluate(() => ['2025-01-01', '2025-01-02', '2025-01-03', '2025-01-04', '2025-01-05']
    .map((key) => getDayCompletion(key)));
  assert.deepEqual(shares, [null, 1 / 3, 1, null, null]);
  assert.equal((await app.readStore())['2025-01-05'], undefined);
});
