'use strict';
// The week board: its columns, headers, cards and add boxes for the viewed day's week, what drawing
// stores, ticking, deleting, adding, opening a day, and the look at narrow widths.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY } = require('./support/page');
const { task, openView, TODAY } = require('./support/fixtures');

const qiv = useQiv();

// Today is Wednesday 8 January 2025 (the harness's default clock).
const openWeek = (t, options) => openView(qiv, t, 'week', options);

// The board as plain data: one entry per column.
function board(app) {
  return app.page.$$eval('#week-content .kanban-col', (cols) => cols.map((col) => ({
    key: col.dataset.dateKey,
    today: col.classList.contains('today'),
    head: `${col.querySelector('.kanban-day').textContent} ${col.querySelector('.kanban-date').textContent}`,
    cards: [...col.querySelectorAll('.kanban-task')].map((c) => (c.classList.contains('completed') ? `[x] ` : '') + c.querySelector('label').textContent),
    empty: col.querySelector('.kanban-empty') ? col.querySelector('.kanban-empty').textContent : null,
  })));
}

function card(app, text) {
  return app.page.locator('#week-content .kanban-task', { hasText: text });
}

function undoCount(app) {
  return app.evaluate(() => undoStack.length);
}

test('the board shows the viewed day\'s week, Monday first, with headers, cards, "No tasks" and add boxes', async (t) => {
  const app = await openWeek(t, {
    viewed: '2024-01-31',
    store: {
      '2024-01-29': { tasks: [task(1, 'Run', true), task(2, 'Read')] },
      '2024-02-01': { tasks: [task(3, 'Call mum')] },
      [TODAY]: { tasks: [task(4, 'Today\'s task')] },
    },
  });
  assert.deepEqual(await board(app), [
    { key: '2024-01-29', today: false, head: 'Mon Jan 29', cards: ['[x] Run', 'Read'], empty: null },
    { key: '2024-01-30', today: false, head: 'Tue 30', cards: [], empty: 'No tasks' },
    { key: '2024-01-31', today: false, head: 'Wed 31', cards: [], empty: 'No tasks' },
    { key: '2024-02-01', today: false, head: 'Thu Feb 1', cards: ['Call mum'], empty: null },
    { key: '2024-02-02', today: false, head: 'Fri 2', cards: [], empty: 'No tasks' },
    { key: '2024-02-03', today: false, head: 'Sat 3', cards: [], empty: 'No tasks' },
    { key: '2024-02-04', today: false, head: 'Sun 4', cards: [], empty: 'No tasks' },
  ]);
  const parts = await app.page.$eval('#week-content', (content) => {
    const col = content.querySelector('.kanban-col');
    const first = col.querySelector('.kanban-task');
    return {
      top: [...content.children].map((el) => el.className),
      column: [...col.children].map((el) => el.className),
      header: col.querySelector('.kanban-header').dataset.dateKey,
      card: [first.dataset.taskId, first.dataset.dateKey, ...[...first.children].map((el) => el.localName)],
      checkbox: [first.children[0].type, first.children[0].id, first.children[0].checked, first.children[1].htmlFor],
      remove: [first.children[2].type, first.children[2].className, first.children[2].textContent, first.children[2].getAttribute('aria-label')],
      addInput: [col.querySelector('.kanban-add input').placeholder, col.querySelector('.kanban-add input').dataset.dateKey],
      select: [col.querySelector('select').className, col.querySelector('select').getAttribute('aria-label'), col.querySelector('select').dataset.dateKey,
        col.querySelector('select').value, ...[...col.querySelector('select').options].map((o) => `${o.value}=${o.textContent}`)],
      grips: content.querySelectorAll('.task-grip, .recurring-badge').length,
    };
  });
  assert.deepEqual(parts, {
    top: ['week-kanban'],
    column: ['kanban-header', 'kanban-tasks', 'kanban-add'],
    header: '2024-01-29',
    card: ['1', '2024-01-29', 'input', 'label', 'button'],
    checkbox: ['checkbox', 'wk-2024-01-29-1', true, 'wk-2024-01-29-1'],
    remove: ['button', 'task-delete', '×', 'Remove Run'],
    addInput: ['Add…', '2024-01-29'],
    select: ['recurrence-select-sm', 'Recurrence', '2024-01-29', 'none', 'none=Once', 'daily=Daily', 'weekly=Weekly', 'monthly=Monthly', 'yearly=Yearly'],
    grips: 0,
  });
});

test('headers name the month on Monday and on the 1st; only today\'s column is marked, and only in its week', async (t) => {
  const cases = [
    { viewed: '2024-12-31', heads: ['Mon Dec 30', 'Tue 31', 'Wed Jan 1', 'Thu 2', 'Fri 3', 'Sat 4', 'Sun 5'], today: [] },
    { viewed: '2025-01-12', heads: ['Mon Jan 6', 'Tue 7', 'Wed 8', 'Thu 9', 'Fri 10', 'Sat 11', 'Sun 12'], today: ['2025-01-08'] },
    { viewed: '2025-01-13', heads: ['Mon Jan 13', 'Tue 14', 'Wed 15', 'Thu 16', 'Fri 17', 'Sat 18', 'Sun 19'], today: [] },
  ];
  const app = await openWeek(t);
  for (const { viewed, heads, today } of cases) {
    await app.evaluate((key) => { currentDate = parseDateKey(key); syncDateKey(); renderWeekView(); }, viewed);
    const cols = await board(app);
    assert.deepEqual(cols.map((c) => c.head), heads, viewed);
    assert.deepEqual(cols.filter((c) => c.today).map((c) => c.key), today, viewed);
  }
});

test('period steps move the board a week at a time and keep the viewed weekday', async (t) => {
  const app = await openWeek(t);
  const firstKey = async () => (await board(app))[0].key;
  assert.equal(await firstKey(), '2025-01-06');
  await app.page.click('#nextDay');
  assert.equal(await firstKey(), '2025-01-13');
  assert.equal(await app.viewedDateKey(), '2025-01-15');
  await app.page.click('#prevDay');
  await app.page.click('#prevDay');
  assert.equal(await firstKey(), '2024-12-30');
  assert.equal(await app.viewedDateKey(), '2025-01-01');
  await app.page.waitForFunction(() => document.getElementById('current-date-text').textContent === 'Week of Dec 30');
});

test('drawing gives all seven days an entry seeded with their due occurrences, and writes the store once', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        '2025-01-06': { tasks: [task(1, 'Old')] },
        recurring: [
          { id: 'r_1', text: 'Stretch', type: 'daily', created: '2025-01-07' },
          { id: 'r_2', text: 'Bins', type: 'weekly', created: '2024-12-27' },
        ],
        '2025-01-09': { tasks: [], suppressed: { r_1: true } },
      },
    },
  });
  await app.recordStorageWrites();
  await app.page.click('.view-tab[data-view="week"]');
  const writes = (await app.storageWrites()).filter(([key]) => key === STORE_KEY);
  assert.equal(writes.length, 1, 'one write for the whole drawing');
  const stored = await app.readStore();
  const week = ['2025-01-06', '2025-01-07', '2025-01-08', '2025-01-09', '2025-01-10', '2025-01-11', '2025-01-12'];
  const shown = Object.fromEntries(week.map((key) => [key, stored[key].tasks.map((x) => x.text)]));
  assert.deepEqual(shown, {
    '2025-01-06': ['Old'],
    '2025-01-07': ['Stretch'],
    '2025-01-08': ['Stretch'],
    '2025-01-09': [],
    '2025-01-10': ['Stretch', 'Bins'],
    '2025-01-11': ['Stretch'],
    '2025-01-12': ['Stretch'],
  });
  for (const key of week) assert.ok(stored[key].suppressed, `${key} has a suppressed map`);
  assert.deepEqual(Object.keys(stored['2025-01-06']), ['tasks', 'suppressed']);
  assert.deepEqual(stored['2025-01-09'].suppressed, { r_1: true });
  // Drawn again, nothing is added twice.
  await app.page.click('.view-tab[data-view="week"]');
  assert.deepEqual((await board(app))[4].cards, ['Stretch', 'Bins']);
});

test('ticking a card strikes it through and stores it; a card whose task is gone changes nothing', async (t) => {
  const app = await openWeek(t, { store: { '2025-01-07': { tasks: [task(1, 'Run'), task(2, 'Read')] } } });
  await card(app, 'Read').locator('label').click();
  assert.equal(await card(app, 'Read').evaluate((el) => el.classList.contains('completed')), true);
  assert.deepEqual((await app.readStore())['2025-01-07'].tasks.map((x) => x.completed), [false, true]);
  assert.equal(await undoCount(app), 1);
  await card(app, 'Read').locator('input').click();
  assert.deepEqual((await app.readStore())['2025-01-07'].tasks.map((x) => x.completed), [false, false]);
  assert.equal(await undoCount(app), 2);

  // The task leaves its day behind the board's back: the card's tick records and stores nothing.
  await app.evaluate(() => { store['2025-01-07'].tasks.shift(); saveStore(); });
  const before = await app.storageText(STORE_KEY);
  await card(app, 'Run').locator('input').click();
  assert.equal(await app.storageText(STORE_KEY), before);
  assert.equal(await undoCount(app), 2);
  assert.equal(await card(app, 'Run').evaluate((el) => el.classList.contains('completed')), false);
});

test('deleting a card asks first; confirmed, it leaves its day, marks an occurrence deleted and leaves "No tasks"', async (t) => {
  const app = await openWeek(t, {
    store: {
      recurring: [{ id: 'r_1', text: 'Stretch', type: 'daily', created: '2025-01-10' }],
      '2025-01-10': { tasks: [task(7, 'Stretch', false, 'r_1')] },
      '2025-01-11': { tasks: [task(8, 'Shop')] },
    },
  });
  await card(app, 'Shop').locator('.task-delete').click();
  assert.equal(await app.page.textContent('#confirm-message'), 'Delete this task?');
  await app.page.click('#confirm-cancel');
  assert.deepEqual((await board(app))[5].cards, ['Shop', 'Stretch']);
  assert.equal(await undoCount(app), 0);

  await card(app, 'Shop').locator('.task-delete').click();
  await app.page.click('#confirm-delete');
  await app.page.click('.kanban-col[data-date-key="2025-01-10"] .task-delete');
  await app.page.click('#confirm-delete');
  const cols = await board(app);
  assert.deepEqual([cols[4].cards, cols[4].empty], [[], 'No tasks']);
  assert.deepEqual(cols[5].cards, ['Stretch']);
  const stored = await app.readStore();
  assert.deepEqual(stored['2025-01-10'], { tasks: [], suppressed: { r_1: true } });
  assert.deepEqual(stored['2025-01-11'].tasks.map((x) => x.text), ['Stretch']);
  assert.deepEqual(stored['2025-01-11'].suppressed, {}, 'a plain task leaves no mark');
  assert.equal(await undoCount(app), 2);
  // The mark holds when the board is drawn again.
  await app.page.click('.view-tab[data-view="week"]');
  assert.deepEqual((await board(app))[4].cards, []);
});

test('Enter in an add box adds to that day and draws the board anew; a daily rule fills the rest of the week', async (t) => {
  const app = await openWeek(t);
  await app.page.fill('.kanban-add input[data-date-key="2025-01-06"]', 'Typed and lost');
  const wed = '.kanban-add input[data-date-key="2025-01-08"]';
  await app.page.selectOption('select[data-date-key="2025-01-08"]', 'daily');
  await app.page.fill(wed, '  Stretch  ');
  await app.page.press(wed, 'Enter');
  assert.deepEqual((await board(app)).map((c) => c.cards), [[], [], ['Stretch'], ['Stretch'], ['Stretch'], ['Stretch'], ['Stretch']]);
  assert.deepEqual(await app.page.$$eval('.kanban-add input', (inputs) => inputs.map((i) => i.value)), ['', '', '', '', '', '', '']);
  assert.deepEqual(await app.page.$$eval('.kanban-add select', (selects) => selects.map((s) => s.value)), Array(7).fill('none'));
  assert.equal(await app.evaluate(() => document.activeElement.closest('.kanban-add')), null, 'the focus left the add boxes');
  const stored = await app.readStore();
  assert.equal(stored.recurring.length, 1);
  assert.deepEqual({ ...stored.recurring[0], id: 'r' }, { id: 'r', text: 'Stretch', type: 'daily', created: '2025-01-08' });
  assert.equal(stored['2025-01-08'].tasks[0].recurringId, stored.recurring[0].id);
  assert.equal(await undoCount(app), 1);

  await app.page.selectOption('select[data-date-key="2025-01-08"]', 'weekly');
  await app.page.fill(wed, 'Bins');
  await app.page.press(wed, 'Enter');
  assert.deepEqual((await board(app)).map((c) => c.cards.length), [0, 0, 2, 1, 1, 1, 1], 'a weekly rule shows in no other column');

  // Blanks add nothing and record nothing, with or without modifier keys.
  await app.page.fill(wed, '   ');
  await app.page.press(wed, 'Enter');
  await app.page.press(wed, 'Shift+Enter');
  assert.equal(await undoCount(app), 2);
  assert.equal(await app.page.inputValue(wed), '   ');
  await app.page.fill(wed, 'Late');
  await app.page.press(wed, 'Control+Enter');
  assert.deepEqual((await board(app))[2].cards, ['Stretch', 'Bins', 'Late']);
});

test('a header opens the day view on its day', async (t) => {
  const app = await openWeek(t, { store: { '2025-01-10': { tasks: [task(1, 'Friday job')] } } });
  await app.page.click('.kanban-header[data-date-key="2025-01-10"]');
  assert.equal(await app.viewedDateKey(), '2025-01-10');
  assert.equal(await app.page.isHidden('#view-week'), true);
  assert.equal(await app.page.isVisible('#view-day'), true);
  assert.deepEqual(await app.rowTexts(), ['Friday job']);
  assert.equal((await app.dateLine()).text, 'Friday, January 10, 2025');
});

test('markup characters and quotes in texts stand verbatim on the card and in the × label', async (t) => {
  const text = `<b>Tom & "Jerry"</b> it's <img src=x onerror=alert(1)>`;
  const app = await openWeek(t, { store: { '2025-01-09': { tasks: [task(3, text)] } } });
  const shown = await app.page.$eval('.kanban-task', (el) => ({
    label: el.querySelector('label').textContent,
    remove: el.querySelector('.task-delete').getAttribute('aria-label'),
    elements: el.querySelectorAll('b, img').length,
  }));
  assert.deepEqual(shown, { label: text, remove: `Remove ${text}`, elements: 0 });
  const added = `a"b'c<d>&e`;
  await app.page.fill('.kanban-add input[data-date-key="2025-01-12"]', added);
  await app.page.press('.kanban-add input[data-date-key="2025-01-12"]', 'Enter');
  assert.deepEqual((await board(app))[6].cards, [added]);
  assert.equal((await app.readStore())['2025-01-12'].tasks[0].text, added);
  assert.equal(await app.page.getAttribute('.kanban-col[data-date-key="2025-01-12"] .task-delete', 'aria-label'), `Remove ${added}`);
});

test('a week that holds a daylight-saving change still shows seven days, each once', async (t) => {
  const cases = [
    { timeZone: 'Europe/Berlin', now: '2025-03-27T10:00', first: '2025-03-24', last: '2025-03-30' },
    { timeZone: 'America/New_York', now: '2025-11-05T10:00', first: '2025-11-03', last: '2025-11-09' },
    // Here the clocks jump from midnight to one on Sunday 7 September.
    { timeZone: 'America/Santiago', now: '2025-09-05T10:00', first: '2025-09-01', last: '2025-09-07' },
  ];
  for (const { timeZone, now, first, last } of cases) {
    const app = await openWeek(t, { timeZone, now });
    const keys = (await board(app)).map((c) => c.key);
    assert.equal(keys.length, 7, timeZone);
    assert.equal(new Set(keys).size, 7, timeZone);
    assert.deepEqual([keys[0], keys[6]], [first, last], timeZone);
    await app.page.click('#prevDay');
    const before = (await board(app)).map((c) => c.key);
    assert.equal(new Set([...before, ...keys]).size, 14, `${timeZone}: the week before joins on`);
  }
});

test('at 640 px the board scrolls sideways with columns of at least 160 px and every × shown; at 400 px 140 px', async (t) => {
  const app = await openWeek(t, { store: { '2025-01-07': { tasks: [task(1, 'Run')] } }, viewport: { width: 900, height: 700 } });
  const measure = () => app.evaluate(() => {
    const kanban = document.querySelector('.week-kanban');
    return {
      scrolls: kanban.scrollWidth > kanban.clientWidth,
      narrowest: Math.min(...[...document.querySelectorAll('.kanban-col')].map((c) => c.getBoundingClientRect().width)),
      removeOpacity: getComputedStyle(document.querySelector('.kanban-task .task-delete')).opacity,
    };
  });
  const wide = await measure();
  assert.equal(wide.scrolls, false);
  assert.equal(wide.removeOpacity, '0');
  for (const [width, least] of [[640, 160], [400, 140]]) {
    await app.page.setViewportSize({ width, height: 700 });
    await app.evaluate(() => { for (const a of document.getAnimations()) a.finish(); });
    const narrow = await measure();
    assert.equal(narrow.scrolls, true, `${width} px`);
    assert.ok(narrow.narrowest >= least - 0.5 && narrow.narrowest < least + 20, `${width} px: ${narrow.narrowest}`);
    assert.equal(narrow.removeOpacity, '1', `${width} px`);
  }
});

test('one undo takes back a tick, a delete or an add made on the board, and draws the board again on the viewed day', async (t) => {
  const store = {
    '2025-01-06': { tasks: [task(1, 'Run')] },
    '2025-01-10': { tasks: [task(2, 'Shop')] },
  };
  const actions = {
    tick: async (app) => card(app, 'Shop').locator('input').check(),
    delete: async (app) => {
      await card(app, 'Shop').locator('.task-delete').click();
      await app.page.click('#confirm-delete');
    },
    'add a daily task': async (app) => {
      await app.page.selectOption('select[data-date-key="2025-01-09"]', 'daily');
      await app.page.fill('.kanban-add input[data-date-key="2025-01-09"]', 'Stretch');
      await app.page.press('.kanban-add input[data-date-key="2025-01-09"]', 'Enter');
    },
  };
  for (const [name, act] of Object.entries(actions)) {
    // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
    await t.test(name, async (st) => {
      const app = await openWeek(st, { store });
      const before = await board(app);
      // Drawing made entries that only the next save writes; the step holds them all the same.
      const storeBefore = await app.evaluate(() => JSON.parse(JSON.stringify(store)));
      await act(app);
      assert.notDeepEqual(await board(app), before, name);
      await app.evaluate(() => { document.querySelector('.week-kanban').dataset.old = 'yes'; });
      await app.page.click('#undo-btn');
      assert.deepEqual(await board(app), before, name);
      assert.equal(await app.page.$$eval('[data-old]', (els) => els.length), 0, `${name}: drawn anew`);
      assert.equal(await app.page.isVisible('#view-week'), true, name);
      assert.equal(await app.viewedDateKey(), TODAY, name);
      assert.deepEqual(await app.readStore(), storeBefore, name);
      await app.page.click('#redo-btn');
      assert.notDeepEqual(await board(app), before, `${name}: redone`);
    });
  }
});

test('a right click on a card opens its day in the day view with the task selected and its menu at the row', async (t) => {
  const app = await openWeek(t, {
    store: { '2025-01-11': { tasks: [task(1, 'Shop'), task(2, 'Clean')] }, [TODAY]: { tasks: [task(3, 'Today')] } },
  });
  await card(app, 'Clean').click({ button: 'right' });
  await app.page.waitForSelector('#context-menu:not([hidden])');
  assert.equal(await app.viewedDateKey(), '2025-01-11');
  assert.equal(await app.page.isVisible('#view-day'), true);
  assert.deepEqual(await app.rowTexts(), ['Shop', 'Clean']);
  const placed = await app.evaluate(() => {
    const row = document.querySelector('#task-list > li[data-task-id="2"]');
    const box = row.getBoundingClientRect();
    const menu = document.getElementById('context-menu');
    return {
      selected: [selectedTaskId, row.classList.contains('selected')],
      offset: [parseFloat(menu.style.left) - box.left, parseFloat(menu.style.top) - box.top],
    };
  });
  assert.deepEqual(placed.selected, [2, true]);
  // The row was still playing its entrance (6 px up, 98 %) when the menu took its corner.
  assert.ok(placed.offset.every((d) => Math.abs(d) <= 8), `menu off the row's corner by ${placed.offset}`);
  assert.equal(await app.page.isHidden('#menu-delete-recurring'), true);
});

// Stored ids need not be whole numbers; a neighbour with id 1 catches an id read as one (1.5 and
// 1e21 would read as 1, 0.25 as 0). [stored id, the id its task holds]: start-up gives an id that
// is no number a new one.
const ODD_IDS = [[1.5, 1.5], [0.25, 0.25], [1e21, 1e21], [-3, -3], ['note "a" & b', 2]];

test('a card whose task id is no whole number ticks and deletes its own task, and stays deleted when drawn again', async (t) => {
  for (const [stored, id] of ODD_IDS) {
    const name = `id ${JSON.stringify(stored)}`;
    // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
    await t.test(name, async (st) => {
      const app = await openWeek(st, { store: { '2025-01-07': { tasks: [task(1, 'One'), task(stored, 'Odd')] } } });
      await card(app, 'Odd').click({ button: 'right', position: { x: 4, y: 4 } });
      await app.page.waitForSelector('#context-menu:not([hidden])');
      assert.deepEqual(await app.evaluate(() => [selectedTaskId, document.querySelector('#task-list > .selected label').textContent]), [id, 'Odd'], name);
      await app.page.keyboard.press('Escape');
      await app.page.click('.view-tab[data-view="week"]');

      await card(app, 'Odd').locator('label').click();
      assert.equal(await card(app, 'Odd').evaluate((el) => el.classList.contains('completed')), true, name);
      assert.deepEqual((await app.readStore())['2025-01-07'].tasks, [task(1, 'One'), task(id, 'Odd', true)], name);
      assert.equal(await undoCount(app), 1, name);

      await card(app, 'Odd').locator('.task-delete').click();
      await app.page.click('#confirm-delete');
      assert.deepEqual((await app.readStore())['2025-01-07'].tasks, [task(1, 'One')], name);
      assert.equal(await undoCount(app), 2, name);
      await app.page.click('.view-tab[data-view="week"]');
      assert.deepEqual((await board(app))[1].cards, ['One'], name);
    });
  }
});

test('a week of the year 0 is its own, 29 February included, and steps on within that year', async (t) => {
  // 1 March of the year 0 is a Wednesday (1 March 1900 was a Thursday, and 1900 had no 29 February).
  const app = await openWeek(t, { viewed: '0-03-01', store: { '0-02-29': { tasks: [task(1, 'Leap')] } } });
  const cols = await board(app);
  assert.deepEqual(cols.map((c) => c.key), ['0-02-28', '0-02-29', '0-03-01', '0-03-02', '0-03-03', '0-03-04', '0-03-05']);
  assert.deepEqual(cols.map((c) => c.head), ['Mon Feb 28', 'Tue 29', 'Wed Mar 1', 'Thu 2', 'Fri 3', 'Sat 4', 'Sun 5']);
  assert.deepEqual(cols[1].cards, ['Leap']);
  await app.page.click('#nextDay');
  assert.equal(await app.viewedDateKey(), '0-03-08');
  assert.equal((await board(app))[0].key, '0-03-06');
});
