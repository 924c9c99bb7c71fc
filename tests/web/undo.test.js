'use strict';
// Undo and redo: the two lists and their bound, what a step brings back (the store exactly, the
// viewed day, the active view), task ids after an undo, empty lists, failed writes and odd stored data.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY } = require('./support/page');
const { hookBackupFiles, importBackup } = require('./support/backup_files');

const qiv = useQiv();

const SAVE_ALERT = 'Failed to save data. Your storage may be full.';

function day(...texts) {
  return { tasks: texts.map((text, i) => ({ id: i + 1, text, completed: false })) };
}

const undo = (app) => app.page.click('#undo-btn');
const redo = (app) => app.page.click('#redo-btn');
const lists = (app) => app.evaluate(() => [undoStack.length, redoStack.length]);
// The store in memory as the stored form would write it.
const liveText = (app) => app.evaluate(() => JSON.stringify(store));

test('fifty steps are kept: fifty undos go back to the first change, a fifty-first does nothing, redo goes forward again', async (t) => {
  const app = await qiv.open(t);
  const texts = Array.from({ length: 51 }, (_, i) => `T${i + 1}`);
  for (const text of texts) await app.addTask(text);
  assert.deepEqual(await lists(app), [50, 0]);

  for (let i = 0; i < 50; i += 1) await undo(app);
  assert.deepEqual(await app.rowTexts(), ['T1']);
  assert.deepEqual(await lists(app), [0, 50]);
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((task) => task.text), ['T1']);

  await undo(app);
  assert.deepEqual(await app.rowTexts(), ['T1']);
  assert.deepEqual(await lists(app), [0, 50]);

  for (let i = 0; i < 50; i += 1) await redo(app);
  assert.deepEqual(await app.rowTexts(), texts);
  assert.deepEqual(await lists(app), [50, 0]);
});

test('a new change empties the redo list; undo then takes back the new change, then the first', async (t) => {
  const app = await qiv.open(t);
  for (const text of ['A', 'B', 'C']) await app.addTask(text);
  await undo(app);
  await undo(app);
  assert.deepEqual(await app.rowTexts(), ['A']);
  await app.addTask('D');
  assert.deepEqual(await lists(app), [2, 0]);
  await redo(app);
  assert.deepEqual(await app.rowTexts(), ['A', 'D']);
  await undo(app);
  assert.deepEqual(await app.rowTexts(), ['A']);
  await undo(app);
  assert.equal(await app.page.textContent('#task-list'), 'No tasks for this day.');
  await undo(app);
  assert.deepEqual(await lists(app), [0, 2]);
});

test('each undo and redo gives back the store exactly as it was, day entries not yet written included', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        '2025-01-07': { note: 'kept', tasks: [{ id: 3, text: 'Café ☕ "5 km"', completed: true }] },
        '2025-01-08': day('Read', 'Walk'),
      },
    },
  });
  // The store just before each change, then after the last.
  const states = [];
  const record = async () => states.push(await liveText(app));

  await record();
  await app.row('Read').locator('input').check();
  await record();
  await app.addTask('Swim', 'weekly');
  await app.page.click('#nextDay');
  await record();
  await app.addTask('Plan');
  // Two changes in one frame, the second after a day that a view prepared without writing it.
  states.push(...await app.evaluate(() => {
    const beforeTick = JSON.stringify(store);
    document.querySelector('#task-list input').click();
    ensureDateWithRecurring('2025-01-15');
    const beforeAdd = JSON.stringify(store);
    newTaskInput.value = 'Late';
    addTask();
    return [beforeTick, beforeAdd];
  }));
  await record();
  await app.row('Late').locator('.task-delete').click();
  await app.page.click('#confirm-delete');
  await record();

  for (let i = states.length - 2; i >= 0; i -= 1) {
    await undo(app);
    assert.equal(await liveText(app), states[i], `undo to state ${i}`);
  }
  assert.equal(await app.storageText(STORE_KEY), states[0]);
  for (let i = 1; i < states.length; i += 1) {
    await redo(app);
    assert.equal(await liveText(app), states[i], `redo to state ${i}`);
  }
  assert.equal(await app.storageText(STORE_KEY), states.at(-1));
});

test('undo returns to the day viewed when the change was made, redo to the day of the undo; selection is dropped', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: { '2025-01-08': day('A'), '2025-01-10': day('Tenth') } } });
  await app.row('A').locator('input').check();
  await app.page.click('#nextDay');
  await app.page.click('#nextDay');
  await app.row('Tenth').click({ button: 'right' });
  await app.page.click('h1');
  // Stored with the id of A, Tenth gets one of its own at start-up.
  assert.equal(await app.evaluate(() => selectedTaskId), 2);
  // The fade of a step must not rewrite the date line after undo has written it.
  await app.page.waitForFunction(() => !document.querySelector('#current-date-text.fading'));

  await undo(app);
  assert.deepEqual(await app.dateLine(), { text: 'Wednesday, January 8, 2025', datetime: '2025-01-08' });
  assert.deepEqual(await app.rows(), [{ id: 1, text: 'A', completed: false, badge: null }]);
  assert.equal(await app.evaluate(() => selectedTaskId), null);
  await app.page.click('#nextDay');
  await app.page.waitForFunction(() => !document.querySelector('#current-date-text.fading'));

  await redo(app);
  assert.deepEqual(await app.dateLine(), { text: 'Friday, January 10, 2025', datetime: '2025-01-10' });
  assert.deepEqual(await app.rowTexts(), ['Tenth']);
  assert.equal(await app.page.$$eval('#task-list > .selected', (rows) => rows.length), 0);
  assert.equal((await app.readStore())['2025-01-08'].tasks[0].completed, true);
});

test('undo and redo keep the active view and write its date line at once, for the restored day', async (t) => {
  const cases = [
    ['year', '2024'],
    ['month', 'March 2024'],
    ['week', 'Week of Mar 4'],
  ];
  const app = await qiv.open(t, { storage: { [STORE_KEY]: { '2024-03-06': day('Old') } } });
  for (const [view, line] of cases) {
    await app.evaluate(() => navigateToDay('2024-03-06'));
    await app.row('Old').locator('input').click();
    await app.evaluate(() => navigateToDay('2025-01-08'));
    await app.page.click(`.view-tab[data-view="${view}"]`);
    await undo(app);
    assert.deepEqual(
      await app.evaluate(() => [currentView, currentDateKey, document.querySelector('.view-tab.active').dataset.view, document.getElementById('view-day').hidden]),
      [view, '2024-03-06', view, true],
      view,
    );
    assert.deepEqual(await app.dateLine(), { text: line, datetime: '2024-03-06' }, view);
    assert.equal(await app.page.$$eval('#current-date-text.fading', (els) => els.length), 0, view);
  }
});

test('undo of a recurring add takes the rule and the occurrences seeded since; a redo brings the add back', async (t) => {
  const app = await qiv.open(t);
  await app.addTask('Water', 'daily');
  await app.page.click('#nextDay');
  assert.deepEqual((await app.rows()).map((r) => [r.text, r.badge]), [['Water', 'DAILY']]);
  await app.page.click('#prevDay');

  await undo(app);
  assert.equal(await app.page.textContent('#task-list'), 'No tasks for this day.');
  assert.deepEqual(await app.readStore(), { '2025-01-08': { tasks: [] } });
  await app.page.click('#nextDay');
  assert.equal(await app.page.textContent('#task-list'), 'No tasks for this day.');

  await redo(app);
  assert.equal(await app.viewedDateKey(), '2025-01-08');
  const store = await app.readStore();
  assert.equal(store.recurring.length, 1);
  assert.deepEqual(store['2025-01-08'].tasks.map((task) => task.text), ['Water']);
});

test('task ids are never handed out again after an undo', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: { '2025-01-08': day('A', 'B') } } });
  await app.addTask('C');
  await app.addTask('D');
  await undo(app);
  await undo(app);
  await app.addTask('E');
  assert.deepEqual((await app.rows()).map((r) => [r.id, r.text]), [[1, 'A'], [2, 'B'], [5, 'E']]);
});

test('with an empty list, undo and redo write nothing and draw nothing', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: { '2025-01-08': day('A') } } });
  const mark = (value) => app.evaluate((v) => { document.querySelector('#task-list > li').dataset.kept = v; }, value);
  const unchanged = async (value) => {
    assert.deepEqual(await app.storageWrites(), []);
    assert.equal(await app.page.getAttribute('#task-list > li:first-child', 'data-kept'), value);
  };
  await mark('start');
  await app.recordStorageWrites();
  await undo(app);
  await redo(app);
  await unchanged('start');

  await app.addTask('B');
  await undo(app);
  await mark('undone');
  await app.storageWrites();
  await undo(app);
  await unchanged('undone');
  await redo(app);
  await mark('redone');
  await app.storageWrites();
  await redo(app);
  await unchanged('redone');
  assert.deepEqual(await lists(app), [1, 0]);
});

test('an undo writes the restored store and its streak on its own, after its frame', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: { '2025-01-08': day('A') } } });
  await app.row('A').locator('input').check();
  await app.page.waitForFunction(() => document.getElementById('streak-display').textContent === '🔥 1 day');
  await app.page.click('#undo-btn');
  await app.page.waitForFunction(() => {
    const stored = JSON.parse(localStorage.getItem('qiv-store'));
    return stored['2025-01-08'].tasks[0].completed === false
      && document.getElementById('streak-display').textContent === '';
  });
  await app.page.click('#redo-btn');
  await app.page.waitForFunction(() => JSON.parse(localStorage.getItem('qiv-store'))['2025-01-08'].tasks[0].completed === true
    && document.getElementById('streak-display').textContent === '🔥 1 day');
});

test('a failed write during undo alerts, and the restore stands in memory until a save works', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: { '2025-01-08': day('A', 'B') } } });
  await app.row('A').locator('input').check();
  await app.row('B').locator('input').check();
  assert.equal(await app.streak(), '🔥 1 day');
  await app.failStorageWrites();
  await undo(app);
  await app.settle();
  assert.deepEqual(app.takeAlerts(), [SAVE_ALERT]);
  assert.match(app.takeConsoleErrors().join('\n'), /^Failed to save to localStorage/);
  assert.deepEqual((await app.rows()).map((r) => r.completed), [true, false]);
  assert.deepEqual(await lists(app), [1, 1]);
  // The streak only follows a write that worked.
  assert.equal(await app.streak(), '🔥 1 day');
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((task) => task.completed), [true, true]);

  await app.failStorageWrites(false);
  await app.addTask('C');
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((task) => [task.text, task.completed]),
    [['A', true], ['B', false], ['C', false]]);
  assert.equal(await app.streak(), '');
});

test('odd stored ids, types and member names survive a change and its undo, with no error', async (t) => {
  const odd = '{"__proto__":{"tasks":[]},"12":{"tasks":[{"id":"x","text":5}]},'
    + '"2025-01-08":{"tasks":[{"id":"seven","text":"String id","completed":"yes"},'
    + '{"id":2.5,"text":"Fraction","completed":false,"recurringId":"r_gone"},'
    + '{"id":9,"text":"Odd rule","completed":false,"recurringId":"r_odd"}],"suppressed":{"__proto__":true}},'
    + '"recurring":[{"id":"r_odd","text":"Odd rule","type":"toString","created":"2025-01-01"},{"text":"No id","type":"daily","created":"2025-01-01"}]}';
  const app = await qiv.open(t, { storage: { [STORE_KEY]: odd } });
  const before = await liveText(app);
  assert.match(before, /^\{"12":.*,"__proto__":\{"tasks":\[\]\},.*"suppressed":\{"__proto__":true\}/);
  await app.row('Odd rule').locator('input').check();
  await app.addTask('New');
  await undo(app);
  await undo(app);
  assert.equal(await app.storageText(STORE_KEY), before);
  await redo(app);
  assert.deepEqual((await app.rows()).map((r) => [r.text, r.completed]),
    [['String id', false], ['Fraction', false], ['Odd rule', true]]);
});

test('an undone import brings each day back under its own key, and new tasks still get ids no task holds', async (t) => {
  const open = (id, text) => ({ id, text, completed: false });
  const cases = [
    {
      name: 'the file holds the same days in the other order, each with the other one\'s tasks',
      before: { '2025-01-07': { tasks: [open(1, 'Tue')] }, '2025-01-08': { tasks: [open(2, 'Wed')] } },
      file: { '2025-01-08': { tasks: [open(1, 'Tue')] }, '2025-01-07': { tasks: [open(2, 'Wed')] } },
    },
    {
      name: 'the file\'s counter lies below the ids that the undo brings back',
      before: { '2025-01-08': { tasks: [open(1, 'A'), open(2, 'B'), open(3, 'C'), open(4, 'D')] } },
      file: { version: 2, globalTaskIdCounter: 1, store: { '2025-01-08': { tasks: [open(1, 'Only')] } } },
    },
  ];
  for (const { name, before, file } of cases) {
    await t.test(name, async (st) => {
      const app = await qiv.open(st, { storage: { [STORE_KEY]: before } });
      await hookBackupFiles(app);
      await importBackup(app, JSON.stringify(file));
      await app.page.click('#confirm-delete');
      await undo(app);
      assert.deepEqual(await app.readStore(), before, name);
      assert.deepEqual(await app.rowTexts(), before['2025-01-08'].tasks.map((x) => x.text), name);

      await app.addTask('New');
      const ids = Object.values(await app.readStore()).flatMap((entry) => entry.tasks.map((x) => x.id));
      const largest = Math.max(...Object.values(before).flatMap((entry) => entry.tasks.map((x) => x.id)));
      assert.equal(ids.at(-1), largest + 1, name);
      assert.equal(new Set(ids).size, ids.length, `${name}: every id once`);
    });
  }
});

// Each row of the day list: its text, whether it is an element new since the last call (so that its
// animations start), the animation its row runs with its delay, and the one its tick runs.
const rowMotion = (app) => app.evaluate(() => [...document.querySelectorAll('#task-list > li[data-task-id]')].map((li) => {
  const fresh = li.dataset.seen === undefined;
  li.dataset.seen = '';
  return [
    li.querySelector('label').textContent,
    fresh,
    `${getComputedStyle(li).animationName} ${getComputedStyle(li).animationDelay}`,
    getComputedStyle(li.querySelector('input'), '::after').animationName,
  ];
}));

test('undo, redo and "Mark all" draw the whole list again, every row with its staggered entrance and every tick drawn', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: { '2025-01-08': { tasks: [{ id: 1, text: 'A', completed: true }, { id: 2, text: 'B', completed: false }, { id: 3, text: 'C', completed: false }] } },
    },
  });
  const entering = (...rows) => rows.map(([text, tick], i) => [text, true, `taskFadeIn ${i * 0.05}s`, tick ? 'checkDraw' : 'none']);
  // [step, rows after it: text, ticked]
  const cases = [
    ['start-up', null, entering(['A', true], ['B', false], ['C', false])],
    ['"Mark all"', () => app.page.click('#mark-all-btn'), entering(['A', true], ['B', true], ['C', true])],
    ['undo', () => undo(app), entering(['A', true], ['B', false], ['C', false])],
    ['redo', () => redo(app), entering(['A', true], ['B', true], ['C', true])],
    ['undo of a deletion', async () => {
      await app.row('C').locator('.task-delete').click();
      await app.page.click('#confirm-delete');
      await undo(app);
    }, entering(['A', true], ['B', true], ['C', true])],
    ['undo onto another day', async () => {
      await app.page.click('#nextDay');
      await app.addTask('D');
      await app.addTask('E');
      await app.page.click('#prevDay');
      await undo(app);
    }, entering(['D', false])],
  ];
  for (const [step, act, rows] of cases) {
    if (act) await act();
    assert.deepEqual(await rowMotion(app), rows, step);
  }
});
