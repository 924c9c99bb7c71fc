'use strict';
// The month calendar: the grid from the month's Monday with its filler cells, numbers and
// completion dots, the viewed day's task area, choosing and opening days, what drawing stores, and
// ticking, deleting and adding in the task area.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY } = require('./support/page');
const { task, openView, utcDay, TODAY } = require('./support/fixtures');

const qiv = useQiv();

// Today is Wednesday 8 January 2025 (the harness's default clock).
const openMonth = (t, options) => openView(qiv, t, 'month', options);

function grid(app) {
  return app.page.$eval('#month-content .month-grid', (el) => {
    const cells = [...el.children].filter((c) => c.classList.contains('month-cell'));
    return {
      headers: [...el.querySelectorAll('.month-header')].map((h) => h.textContent),
      leading: cells.findIndex((c) => !c.classList.contains('outside')),
      days: cells.filter((c) => !c.classList.contains('outside')).map((c) => c.dataset.dateKey),
      trailing: cells.length - 1 - cells.findLastIndex((c) => !c.classList.contains('outside')),
      rows: cells.length / 7,
      today: cells.filter((c) => c.classList.contains('today')).map((c) => c.dataset.dateKey),
      selected: cells.filter((c) => c.classList.contains('selected')).map((c) => c.dataset.dateKey),
    };
  });
}

function dot(app, key) {
  return app.page.$eval(`.month-cell[data-date-key="${key}"] .month-dot`, (el) => el.className);
}

function taskArea(app) {
  return app.page.$eval('#month-content .month-task-area', (area) => ({
    parts: [...area.children].map((el) => el.className),
    heading: area.querySelector('.month-task-heading').textContent,
    rows: [...area.querySelectorAll('.month-task')].map((r) => (r.classList.contains('completed') ? '[x] ' : '') + r.querySelector('label').textContent),
  }));
}

function undoCount(app) {
  return app.evaluate(() => undoStack.length);
}

test('a month is laid out from its Monday, with filler cells before the 1st and after the last day', async (t) => {
  const cases = [
    { viewed: '2021-02-10', leading: 0, days: 28, trailing: 0, rows: 4 },
    { viewed: '2026-03-31', leading: 6, days: 31, trailing: 5, rows: 6 },
    { viewed: '2026-02-14', leading: 6, days: 28, trailing: 1, rows: 5 },
    { viewed: '2024-02-29', leading: 3, days: 29, trailing: 3, rows: 5 },
  ];
  const app = await openMonth(t);
  for (const { viewed, leading, days, trailing, rows } of cases) {
    await app.evaluate((key) => { currentDate = parseDateKey(key); syncDateKey(); renderMonthView(); }, viewed);
    const shown = await grid(app);
    assert.deepEqual(shown.headers, ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']);
    assert.deepEqual([shown.leading, shown.days.length, shown.trailing, shown.rows], [leading, days, trailing, rows], viewed);
    assert.equal(shown.days[0], `${viewed.slice(0, 7)}-01`);
    assert.deepEqual(shown.selected, [viewed]);
    assert.deepEqual(shown.today, []);
  }
});

test('each day shows its number and a dot coloured by its completion; today is marked; the task area shows the viewed day', async (t) => {
  const app = await openMonth(t, {
    viewed: '2025-01-20',
    store: {
      '2025-01-02': { tasks: [task(1, 'A', true), task(2, 'B', true)] },
      '2025-01-03': { tasks: [task(3, 'A', true), task(4, 'B')] },
      '2025-01-04': { tasks: [task(5, 'A')] },
      '2025-01-20': { tasks: [task(6, 'Done one', true), task(7, 'Open one')] },
      '2025-01-28': { tasks: [task(8, 'Future', true)] },
      '2025-01-29': { tasks: [task(9, 'Future'), task(10, 'Future', true), task(11, 'Future')] },
    },
  });
  const dots = {
    '2025-01-01': 'cell-incomplete', // no task
    '2025-01-02': 'cell-full',
    '2025-01-03': 'cell-partial',
    '2025-01-04': 'cell-incomplete', // none done
    '2025-01-28': 'cell-full', // days to come look the same
    '2025-01-29': 'cell-partial',
    '2025-01-30': 'cell-incomplete',
  };
  for (const [key, colour] of Object.entries(dots)) assert.equal(await dot(app, key), `month-dot ${colour}`, key);
  const shown = await grid(app);
  assert.deepEqual([shown.today, shown.selected], [[TODAY], ['2025-01-20']]);
  assert.equal(await app.page.textContent('.month-cell[data-date-key="2025-01-20"] .date-num'), '20');
  assert.deepEqual(await taskArea(app), {
    parts: ['month-task-heading', 'month-tasks', 'month-add', 'month-open-day'],
    heading: 'Monday, January 20',
    rows: ['[x] Done one', 'Open one'],
  });
  const row = await app.page.$eval('.month-task', (el) => ({
    id: el.dataset.taskId,
    dateKey: el.dataset.dateKey,
    parts: [...el.children].map((c) => c.localName),
    checkbox: [el.children[0].id, el.children[0].checked, el.children[1].htmlFor],
    remove: [el.children[2].type, el.children[2].className, el.children[2].textContent, el.children[2].getAttribute('aria-label')],
  }));
  assert.deepEqual(row, {
    id: '6',
    dateKey: undefined,
    parts: ['input', 'label', 'button'],
    checkbox: ['mt-2025-01-20-6', true, 'mt-2025-01-20-6'],
    remove: ['button', 'task-delete', '×', 'Remove Done one'],
  });
  const add = await app.page.$eval('.month-add', (el) => ({
    parts: [...el.children].map((c) => c.localName),
    placeholder: el.querySelector('input').placeholder,
    select: [el.querySelector('select').className, el.querySelector('select').getAttribute('aria-label'), el.querySelector('select').value,
      ...[...el.querySelector('select').options].map((o) => `${o.value}=${o.textContent}`)],
    button: el.querySelector('button').textContent,
  }));
  assert.deepEqual(add, {
    parts: ['input', 'select', 'button'],
    placeholder: 'Add a task…',
    select: ['recurrence-select-sm', 'Recurrence', 'none', 'none=Once', 'daily=Daily', 'weekly=Weekly', 'monthly=Monthly', 'yearly=Yearly'],
    button: 'Add',
  });
  assert.equal(await app.page.textContent('.month-open-day'), 'Open full day view →');
});

test('an empty viewed day says "No tasks for this day." under its heading; period steps move a month', async (t) => {
  const app = await openMonth(t, { viewed: '2025-01-31' });
  assert.deepEqual(await taskArea(app), {
    parts: ['month-task-heading', 'month-empty', 'month-add', 'month-open-day'],
    heading: 'Friday, January 31',
    rows: [],
  });
  assert.equal(await app.page.textContent('.month-empty'), 'No tasks for this day.');
  await app.page.click('#nextDay');
  assert.deepEqual((await grid(app)).selected, ['2025-02-28']);
  assert.equal((await taskArea(app)).heading, 'Friday, February 28');
  await app.page.click('#prevDay');
  await app.page.click('#prevDay');
  assert.deepEqual((await grid(app)).selected, ['2024-12-28']);
  await app.page.waitForFunction(() => document.getElementById('current-date-text').textContent === 'December 2024');
});

test('a click chooses a day and draws the month anew; a double click opens it; filler cells take no clicks', async (t) => {
  const app = await openMonth(t, { store: { '2025-01-15': { tasks: [task(1, 'Dentist')] } } });
  const line = await app.dateLine();
  await app.page.fill('.month-add input', 'typed, then dropped');
  await app.page.click(`.month-cell[data-date-key="${TODAY}"]`);
  assert.equal(await app.page.inputValue('.month-add input'), '', 'even the viewed day draws anew');
  await app.page.click('.month-cell[data-date-key="2025-01-15"]');
  assert.equal(await app.viewedDateKey(), '2025-01-15');
  assert.deepEqual((await grid(app)).selected, ['2025-01-15']);
  assert.deepEqual((await taskArea(app)).rows, ['Dentist']);
  assert.deepEqual(await app.dateLine(), line, 'the date line keeps what it showed');

  const filler = await app.page.locator('.month-grid > .month-cell.outside:nth-child(8)').boundingBox();
  await app.page.mouse.click(filler.x + filler.width / 2, filler.y + filler.height / 2);
  assert.equal(await app.viewedDateKey(), '2025-01-15');
  assert.equal(await app.page.isVisible('#view-month'), true);

  await app.page.dblclick('.month-cell[data-date-key="2025-01-22"]');
  assert.equal(await app.viewedDateKey(), '2025-01-22');
  assert.equal(await app.page.isVisible('#view-day'), true);
  assert.equal((await app.dateLine()).text, 'Wednesday, January 22, 2025');
});

test('"Open full day view" opens the viewed day', async (t) => {
  const app = await openMonth(t, { viewed: '2025-01-03', store: { '2025-01-03': { tasks: [task(1, 'Friday job')] } } });
  await app.page.click('.month-open-day');
  assert.equal(await app.page.isVisible('#view-day'), true);
  assert.equal(await app.viewedDateKey(), '2025-01-03');
  assert.deepEqual(await app.rowTexts(), ['Friday job']);
});

test('drawing gives every day of the month an entry with its occurrences, in one write', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        recurring: [
          { id: 'r_1', text: 'Stretch', type: 'daily', created: '2025-01-30' },
          { id: 'r_2', text: 'Rent', type: 'monthly', created: '2024-12-31' },
        ],
      },
    },
  });
  await app.recordStorageWrites();
  await app.page.click('.view-tab[data-view="month"]');
  assert.equal((await app.storageWrites()).filter(([key]) => key === STORE_KEY).length, 1);
  const stored = await app.readStore();
  const january = Object.keys(stored).filter((key) => key.startsWith('2025-01-'));
  assert.equal(january.length, 31);
  for (const key of january) assert.deepEqual(Object.keys(stored[key]), ['tasks', 'suppressed'], key);
  const withTasks = january.filter((key) => stored[key].tasks.length > 0)
    .map((key) => `${key} ${stored[key].tasks.map((x) => x.text).join('+')}`);
  assert.deepEqual(withTasks, ['2025-01-30 Stretch', '2025-01-31 Stretch+Rent']);
});

test('a monthly rule made on the 31st falls on the last day of each shorter month as the months are drawn', async (t) => {
  const app = await openMonth(t, { viewed: '2024-01-31' });
  await app.page.selectOption('.month-add select', 'monthly');
  await app.page.fill('.month-add input', 'Pay rent');
  await app.page.click('.month-add button');
  for (let i = 0; i < 4; i += 1) await app.page.click('#nextDay');
  const stored = await app.readStore();
  const rentDays = Object.keys(stored).filter((key) => key !== 'recurring' && stored[key].tasks.some((x) => x.text === 'Pay rent')).sort();
  assert.deepEqual(rentDays, ['2024-01-31', '2024-02-29', '2024-03-31', '2024-04-30', '2024-05-31']);
  assert.deepEqual(stored.recurring.map((r) => [r.type, r.created]), [['monthly', '2024-01-31']]);
});

test('ticking in the task area stores at once; the dot changes only when the month is drawn again', async (t) => {
  const app = await openMonth(t, { store: { [TODAY]: { tasks: [task(1, 'Run', true), task(2, 'Read')] } } });
  assert.equal(await dot(app, TODAY), 'month-dot cell-partial');
  await app.page.locator('.month-task', { hasText: 'Read' }).locator('label').click();
  assert.deepEqual((await app.readStore())[TODAY].tasks.map((x) => x.completed), [true, true]);
  assert.equal(await app.page.locator('.month-task', { hasText: 'Read' }).evaluate((el) => el.className), 'month-task completed');
  assert.equal(await dot(app, TODAY), 'month-dot cell-partial');
  assert.equal(await undoCount(app), 1);
  await app.page.click(`.month-cell[data-date-key="${TODAY}"]`);
  assert.equal(await dot(app, TODAY), 'month-dot cell-full');
  assert.equal(await app.streak(), '\u{1F525} 1 day', 'the save refreshed the streak line');
});

test('deleting asks first; deleting the last task leaves the empty text under the heading', async (t) => {
  const app = await openMonth(t, {
    store: {
      recurring: [{ id: 'r_1', text: 'Stretch', type: 'daily', created: TODAY }],
      [TODAY]: { tasks: [task(1, 'Stretch', false, 'r_1'), task(2, 'Shop')] },
    },
  });
  await app.page.locator('.month-task', { hasText: 'Shop' }).locator('.task-delete').click();
  assert.equal(await app.page.textContent('#confirm-message'), 'Delete this task?');
  await app.page.keyboard.press('Escape');
  assert.deepEqual((await taskArea(app)).rows, ['Stretch', 'Shop']);
  assert.equal(await undoCount(app), 0);
  for (const text of ['Shop', 'Stretch']) {
    await app.page.locator('.month-task', { hasText: text }).locator('.task-delete').click();
    await app.page.click('#confirm-delete');
  }
  assert.deepEqual((await taskArea(app)).parts, ['month-task-heading', 'month-empty', 'month-add', 'month-open-day']);
  assert.deepEqual((await app.readStore())[TODAY], { tasks: [], suppressed: { r_1: true } });
  assert.equal(await undoCount(app), 2);
});

test('adding from the button or Enter stores the task and draws the month; blanks add nothing', async (t) => {
  const app = await openMonth(t, { viewed: '2025-01-27' });
  await app.page.fill('.month-add input', '  Plan week  ');
  await app.page.click('.month-add button');
  await app.page.selectOption('.month-add select', 'daily');
  await app.page.fill('.month-add input', 'Stretch');
  await app.page.press('.month-add input', 'Enter');
  assert.deepEqual((await taskArea(app)).rows, ['Plan week', 'Stretch']);
  assert.equal(await app.page.inputValue('.month-add input'), '');
  assert.equal(await app.page.inputValue('.month-add select'), 'none');
  const stored = await app.readStore();
  assert.deepEqual(['2025-01-26', '2025-01-27', '2025-01-28', '2025-01-31'].map((key) => stored[key].tasks.map((x) => x.text)),
    [[], ['Plan week', 'Stretch'], ['Stretch'], ['Stretch']], 'the new rule is seeded into the later days at once');
  assert.equal(await dot(app, '2025-01-28'), 'month-dot cell-incomplete');
  assert.equal(await undoCount(app), 2);

  await app.page.fill('.month-add input', ' \t ');
  await app.page.click('.month-add button');
  await app.page.press('.month-add input', 'Enter');
  assert.equal(await undoCount(app), 2);
});

test('markup characters and quotes in texts stand verbatim in the row and in the × label', async (t) => {
  const text = `<i>Fish & "chips"</i> 'n' <script>alert(1)</script>`;
  const app = await openMonth(t, { store: { [TODAY]: { tasks: [task(4, text)] } } });
  const shown = await app.page.$eval('.month-task', (el) => ({
    label: el.querySelector('label').textContent,
    remove: el.querySelector('.task-delete').getAttribute('aria-label'),
    elements: el.querySelectorAll('i, script').length,
  }));
  assert.deepEqual(shown, { label: text, remove: `Remove ${text}`, elements: 0 });
});

test('a month that holds a daylight-saving change has one cell for every day', async (t) => {
  for (const [timeZone, now] of [['Europe/Berlin', '2025-03-12T10:00'], ['America/New_York', '2025-11-12T10:00'], ['America/Santiago', '2025-09-12T10:00']]) {
    const app = await openMonth(t, { timeZone, now });
    const { days } = await grid(app);
    const month = now.slice(0, 7);
    const expected = Array.from({ length: days.length }, (_, i) => `${month}-${String(i + 1).padStart(2, '0')}`);
    assert.deepEqual(days, expected, timeZone);
    assert.equal(days.length, 30 + (month !== '2025-09' && month !== '2025-11'), timeZone);
  }
});

test('at 640 px the month takes the full width and every × shows; the dots wear the palette in both themes', async (t) => {
  const app = await openMonth(t, {
    store: { '2025-01-02': { tasks: [task(1, 'A', true)] }, '2025-01-03': { tasks: [task(2, 'A', true), task(3, 'B')] }, [TODAY]: { tasks: [task(4, 'C')] } },
    viewport: { width: 900, height: 800 },
  });
  const look = () => app.evaluate(() => {
    const style = (sel) => getComputedStyle(document.querySelector(sel));
    const root = getComputedStyle(document.documentElement);
    const colour = (name) => {
      const probe = document.createElement('span');
      probe.style.color = root.getPropertyValue(name);
      document.body.append(probe);
      const value = getComputedStyle(probe).color;
      probe.remove();
      return value;
    };
    return {
      width: document.getElementById('month-content').getBoundingClientRect().width,
      mainWidth: document.querySelector('main').getBoundingClientRect().width,
      remove: style('.month-task .task-delete').opacity,
      dots: [style('[data-date-key="2025-01-02"] .month-dot').backgroundColor === colour('--color-complete'),
        style('[data-date-key="2025-01-03"] .month-dot').backgroundColor === colour('--color-cell-partial'),
        style('[data-date-key="2025-01-04"] .month-dot').backgroundColor === colour('--color-cell-incomplete')],
    };
  });
  const wide = await look();
  assert.deepEqual([wide.width, wide.remove, wide.dots], [480, '0', [true, true, true]]);
  await app.page.click('#theme-toggle');
  assert.deepEqual((await look()).dots, [true, true, true], 'dark theme');
  await app.page.setViewportSize({ width: 640, height: 800 });
  await app.evaluate(() => { for (const a of document.getAnimations()) a.finish(); });
  const narrow = await look();
  assert.equal(narrow.width, narrow.mainWidth);
  assert.equal(narrow.remove, '1');
});

test('one undo takes back a tick, a delete or an add in the task area, on the day viewed when it was made', async (t) => {
  const store = { '2025-01-20': { tasks: [task(1, 'Dentist')] } };
  const actions = {
    tick: (app) => app.page.locator('.month-task', { hasText: 'Dentist' }).locator('input').check(),
    delete: async (app) => {
      await app.page.locator('.month-task', { hasText: 'Dentist' }).locator('.task-delete').click();
      await app.page.click('#confirm-delete');
    },
    'add a weekly task': async (app) => {
      await app.page.selectOption('.month-add select', 'weekly');
      await app.page.fill('.month-add input', 'Bins');
      await app.page.click('.month-add button');
    },
  };
  for (const [name, act] of Object.entries(actions)) {
    // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
    await t.test(name, async (st) => {
      const app = await openMonth(st, { viewed: '2025-01-20', store });
      const area = await taskArea(app);
      const storeBefore = await app.evaluate(() => JSON.parse(JSON.stringify(store)));
      await act(app);
      // Choosing another day in between: the undo goes back to the day of the change.
      await app.page.click('.month-cell[data-date-key="2025-01-02"]');
      await app.page.click('#undo-btn');
      assert.equal(await app.viewedDateKey(), '2025-01-20', name);
      assert.equal(await app.page.isVisible('#view-month'), true, name);
      assert.deepEqual(await taskArea(app), area, name);
      assert.deepEqual(await app.readStore(), storeBefore, name);
      assert.equal(await dot(app, '2025-01-27'), 'month-dot cell-incomplete', name);
      assert.deepEqual(await app.evaluate(() => store['2025-01-27'].tasks), [], `${name}: no occurrence left behind`);
    });
  }
});

test('a right click on a task opens the viewed day in the day view with the task selected and its menu', async (t) => {
  const app = await openMonth(t, {
    viewed: '2025-01-15',
    store: {
      recurring: [{ id: 'r_1', text: 'Stretch', type: 'daily', created: '2025-01-15' }],
      '2025-01-15': { tasks: [task(1, 'Dentist'), task(2, 'Stretch', false, 'r_1')] },
    },
  });
  await app.page.locator('.month-task', { hasText: 'Stretch' }).click({ button: 'right' });
  await app.page.waitForSelector('#context-menu:not([hidden])');
  assert.equal(await app.page.isVisible('#view-day'), true);
  assert.equal(await app.viewedDateKey(), '2025-01-15');
  assert.equal(await app.evaluate(() => selectedTaskId), 2);
  assert.equal(await app.page.isVisible('#menu-delete-recurring'), true, 'an occurrence offers "Delete all future"');
});

test('a double click opens the day its first click landed on, though that click\'s redraw moved the grid; a lone dblclick opens its cell', async (t) => {
  // The viewed day's long list makes the page tall; 29 January has none, so choosing it shortens
  // the page and the scrolled grid slides down under the pointer.
  const long = Array.from({ length: 30 }, (_, i) => task(i + 1, `Task ${i + 1}`));
  const store = { [TODAY]: { tasks: long } };
  const app = await openMonth(t, { store, viewport: { width: 900, height: 700 } });
  const aim = '.month-cell[data-date-key="2025-01-29"]';
  // Scrolled by two grid rows more than the short page can keep, so that the cell two rows up
  // (15 January) comes under the pointer once the page is short.
  const pitch = await app.evaluate(() => document.querySelector('.month-cell[data-date-key="2025-01-08"]').getBoundingClientRect().top
    - document.querySelector('.month-cell[data-date-key="2025-01-01"]').getBoundingClientRect().top);
  await app.evaluate(() => { currentDate = parseDateKey('2025-01-29'); syncDateKey(); renderMonthView(); });
  const shortHeight = await app.evaluate(() => document.documentElement.scrollHeight);
  const scroll = Math.round(Math.max(0, shortHeight - 700) + 2 * pitch);
  const scrolledTo = (key) => app.evaluate(([k, y]) => {
    currentDate = parseDateKey(k);
    syncDateKey();
    renderMonthView();
    window.scrollTo(0, y);
    return window.scrollY;
  }, [key, scroll]);
  assert.equal(await scrolledTo(TODAY), scroll);

  // The fault needs this: after one click the pointer is over 15 January.
  await app.page.click(aim);
  const under = await app.evaluate(({ x, y }) => {
    const cell = document.elementFromPoint(x, y).closest('.month-cell');
    return cell && cell.dataset.dateKey;
  }, app.page.pointer);
  assert.equal(under, '2025-01-15');
  assert.equal(await app.page.isVisible('#view-month'), true);

  // A busy machine may space the two clicks out past the engine's double-click time: a pair that
  // the page did not see as one double click is tried again from the same start.
  let presses;
  for (let attempt = 1; attempt <= 3; attempt += 1) {
    await scrolledTo(TODAY);
    presses = await app.pressesDuring(() => app.page.dblclick(aim));
    if (presses.join() === '1,2') break;
  }
  assert.deepEqual(presses, [1, 2], 'the page saw one double click');
  assert.equal(await app.page.isVisible('#view-day'), true);
  assert.equal(await app.viewedDateKey(), '2025-01-29');
  assert.deepEqual(await app.rowTexts(), []);
  assert.equal(await app.evaluate(() => undoStack.length), 0);

  // A dblclick event alone, with no clicks before it.
  await app.page.click('.view-tab[data-view="month"]');
  await app.page.$eval('.month-cell[data-date-key="2025-01-03"]', (cell) => {
    cell.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, cancelable: true, detail: 2 }));
  });
  assert.equal(await app.page.isVisible('#view-day'), true);
  assert.equal(await app.viewedDateKey(), '2025-01-03');
});

// Stored ids need not be whole numbers; a neighbour with id 1 catches an id read as one (1.5 and
// 1e21 would read as 1, 0.25 as 0). [stored id, the id its task holds]: start-up gives an id that
// is no number a new one.
const ODD_IDS = [[1.5, 1.5], [0.25, 0.25], [1e21, 1e21], [-3, -3], ['note "a" & b', 2]];

test('a task row whose id is no whole number ticks and deletes its own task, and stays deleted when drawn again', async (t) => {
  const row = (app) => app.page.locator('.month-task', { hasText: 'Odd' });
  for (const [stored, id] of ODD_IDS) {
    const name = `id ${JSON.stringify(stored)}`;
    // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
    await t.test(name, async (st) => {
      const app = await openMonth(st, { viewed: '2025-01-07', store: { '2025-01-07': { tasks: [task(1, 'One'), task(stored, 'Odd')] } } });
      await row(app).locator('label').click();
      assert.equal(await row(app).evaluate((el) => el.classList.contains('completed')), true, name);
      assert.deepEqual((await app.readStore())['2025-01-07'].tasks, [task(1, 'One'), task(id, 'Odd', true)], name);
      assert.equal(await undoCount(app), 1, name);

      await row(app).locator('.task-delete').click();
      await app.page.click('#confirm-delete');
      assert.deepEqual((await app.readStore())['2025-01-07'].tasks, [task(1, 'One')], name);
      assert.equal(await undoCount(app), 2, name);
      await app.page.click('.month-cell[data-date-key="2025-01-07"]');
      assert.deepEqual((await taskArea(app)).rows, ['One'], name);
    });
  }
});

test('the months of the years 0 to 99 are drawn as their own, not as those of the 1900s; month steps stay in them', async (t) => {
  const pad = (n) => String(n).padStart(2, '0');
  const heading = new Intl.DateTimeFormat('en-US', { timeZone: 'UTC', weekday: 'long', month: 'long', day: 'numeric' });
  const app = await openMonth(t);
  // Year 0 is a leap year, 1900 is not; 1 March 50 is a Tuesday, 1 March 1950 a Wednesday.
  for (const [viewed, days] of [['50-03-15', 31], ['0-02-10', 29], ['50-02-10', 28], ['99-12-31', 31]]) {
    await app.evaluate((key) => { currentDate = parseDateKey(key); syncDateKey(); renderMonthView(); }, viewed);
    const [year, month, day] = viewed.split('-').map(Number);
    const shown = await grid(app);
    assert.deepEqual(shown.days, Array.from({ length: days }, (_, i) => `${year}-${pad(month)}-${pad(i + 1)}`), viewed);
    assert.equal(shown.leading, (utcDay(year, month, 1).getUTCDay() + 6) % 7, viewed);
    assert.equal(shown.rows, Math.ceil((shown.leading + days) / 7), viewed);
    assert.deepEqual(shown.selected, [viewed]);
    assert.equal((await taskArea(app)).heading, heading.format(utcDay(year, month, day)), viewed);
  }

  // From 31 January of the year 0, a month on is its 29 February; from 31 January 50, its 28 February.
  const steps = [
    ['0-01-31', '#nextDay', '0-02-29'],
    ['50-01-31', '#nextDay', '50-02-28'],
    ['50-01-31', '#prevDay', '49-12-31'],
    ['99-12-15', '#nextDay', '100-01-15'],
  ];
  for (const [from, button, to] of steps) {
    await app.evaluate((key) => { currentDate = parseDateKey(key); syncDateKey(); renderMonthView(); }, from);
    await app.page.click(button);
    assert.equal(await app.viewedDateKey(), to, `${from} ${button}`);
    assert.equal((await grid(app)).days[0], `${to.slice(0, to.lastIndexOf('-'))}-01`, `${from} ${button}`);
  }
});
