'use strict';
// The year grid: one cell for every day of the viewed day's year, its filler cells, the columns
// counted from the width, the six colour classes around today, the tooltip, opening a day, and what
// drawing stores.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY } = require('./support/page');
const { task, openView, utcDay, TODAY } = require('./support/fixtures');

const qiv = useQiv();

// Today is Wednesday 8 January 2025 (the harness's default clock).
const openYear = (t, options) => openView(qiv, t, 'year', options);

function yearGrid(app) {
  return app.page.$eval('#year-content', (el) => {
    const cells = [...el.children];
    const days = cells.filter((c) => !c.classList.contains('cell-outside'));
    const fillers = cells.filter((c) => c.classList.contains('cell-outside'));
    return {
      days: days.map((c) => c.dataset.dateKey),
      columns: getComputedStyle(el).gridTemplateColumns.split(' ').length,
      fillers: fillers.length,
      fillersLast: cells.slice(days.length).every((c) => c.classList.contains('cell-outside')),
      fillersBare: fillers.every((c) => c.className === 'year-cell cell-outside' && !c.title && !c.dataset.dateKey && !c.textContent),
      classes: Object.fromEntries(days.map((c) => [c.dataset.dateKey, c.className.replace('year-cell ', '')])),
    };
  });
}

function daysOf(year) {
  const keys = [];
  for (let d = new Date(Date.UTC(year, 0, 1)); d.getUTCFullYear() === year; d.setUTCDate(d.getUTCDate() + 1)) {
    keys.push(d.toISOString().slice(0, 10));
  }
  return keys;
}

test('every day of the viewed year is a cell in date order, then filler cells to end the last row', async (t) => {
  // 1000 px leaves the grid 856 px inside its padding (30 columns at most); 356 px leaves 300 (14).
  const cases = [
    { viewed: '2024-07-04', width: 1000, days: 366, columns: 30, fillers: 24 },
    { viewed: '2025-03-01', width: 1000, days: 365, columns: 30, fillers: 25 },
    { viewed: '2000-02-29', width: 1000, days: 366, columns: 30, fillers: 24 },
    { viewed: '1900-12-31', width: 1000, days: 365, columns: 30, fillers: 25 },
    { viewed: '2025-06-01', width: 356, days: 365, columns: 14, fillers: 13 },
    { viewed: '2024-06-01', width: 356, days: 366, columns: 14, fillers: 12 },
  ];
  const app = await openYear(t);
  for (const { viewed, width, days, columns, fillers } of cases) {
    await app.page.setViewportSize({ width, height: 800 });
    await app.evaluate((key) => { currentDate = parseDateKey(key); syncDateKey(); renderYearView(); }, viewed);
    const shown = await yearGrid(app);
    const label = `${viewed} at ${width} px`;
    assert.deepEqual(shown.days, daysOf(Number(viewed.slice(0, 4))), label);
    assert.equal(shown.days.length, days, label);
    assert.deepEqual([shown.columns, shown.fillers, shown.fillersLast, shown.fillersBare], [columns, fillers, true, true], label);
  }
});

test('the six colour classes around today: today, past done, missed or empty, and the days to come', async (t) => {
  const app = await openYear(t, {
    store: {
      '2024-12-31': { tasks: [task(1, 'A', true)] },
      '2025-01-02': { tasks: [task(2, 'A', true), task(3, 'B', true)] },
      '2025-01-03': { tasks: [task(4, 'A', true), task(5, 'B')] },
      '2025-01-04': { tasks: [task(6, 'A')] },
      '2025-01-07': { tasks: [] },
      [TODAY]: { tasks: [task(7, 'A', true)] },
      '2025-01-09': { tasks: [task(8, 'A', true)] },
      '2025-01-10': { tasks: [task(9, 'A', true), task(10, 'B')] },
      '2025-01-11': { tasks: [task(11, 'A')] },
    },
  });
  const { classes } = await yearGrid(app);
  assert.deepEqual({
    '2025-01-01': classes['2025-01-01'],
    '2025-01-02': classes['2025-01-02'],
    '2025-01-03': classes['2025-01-03'],
    '2025-01-04': classes['2025-01-04'],
    '2025-01-07': classes['2025-01-07'],
    [TODAY]: classes[TODAY],
    '2025-01-09': classes['2025-01-09'],
    '2025-01-10': classes['2025-01-10'],
    '2025-01-11': classes['2025-01-11'],
    '2025-01-12': classes['2025-01-12'],
  }, {
    '2025-01-01': 'cell-incomplete', // past, no task
    '2025-01-02': 'cell-past-done',
    '2025-01-03': 'cell-past-missed', // partly done
    '2025-01-04': 'cell-past-missed', // none done
    '2025-01-07': 'cell-incomplete', // past, empty list
    [TODAY]: 'cell-today',
    '2025-01-09': 'cell-full',
    '2025-01-10': 'cell-partial',
    '2025-01-11': 'cell-incomplete',
    '2025-01-12': 'cell-incomplete',
  });

  // A past year follows the past rows only, a coming year the rows for days to come.
  await app.page.click('#prevDay');
  assert.equal((await yearGrid(app)).classes['2024-12-31'], 'cell-past-done');
  await app.evaluate(() => { store['2026-05-05'] = { tasks: [{ id: 99, text: 'A', completed: false }] }; });
  await app.page.click('#nextDay');
  await app.page.click('#nextDay');
  const coming = await yearGrid(app);
  assert.equal(coming.classes['2026-05-05'], 'cell-incomplete');
  assert.deepEqual(new Set(Object.values(coming.classes)), new Set(['cell-incomplete']));
});

test('the colours come from the palette in both themes', async (t) => {
  const app = await openYear(t, {
    store: {
      '2025-01-02': { tasks: [task(1, 'A', true)] },
      '2025-01-03': { tasks: [task(2, 'A')] },
      '2025-01-09': { tasks: [task(3, 'A', true)] },
      '2025-01-10': { tasks: [task(4, 'A', true), task(5, 'B')] },
    },
  });
  const colours = () => app.evaluate(() => {
    const root = getComputedStyle(document.documentElement);
    const resolve = (name) => {
      const probe = document.createElement('span');
      probe.style.color = root.getPropertyValue(name);
      document.body.append(probe);
      const value = getComputedStyle(probe).color;
      probe.remove();
      return value;
    };
    const bg = (key) => getComputedStyle(document.querySelector(`.year-cell[data-date-key="${key}"]`)).backgroundColor;
    return {
      pastDone: bg('2025-01-02') === resolve('--color-complete'),
      missed: bg('2025-01-03') === resolve('--color-accent'),
      today: bg('2025-01-08') === resolve('--color-cell-today'),
      full: bg('2025-01-09') === resolve('--color-complete'),
      partial: bg('2025-01-10') === resolve('--color-cell-partial'),
      incomplete: bg('2025-01-11') === resolve('--color-cell-incomplete'),
      filler: getComputedStyle(document.querySelector('.cell-outside')).backgroundColor,
    };
  });
  const expected = { pastDone: true, missed: true, today: true, full: true, partial: true, incomplete: true, filler: 'rgba(0, 0, 0, 0)' };
  assert.deepEqual(await colours(), expected);
  await app.page.click('#theme-toggle');
  assert.deepEqual(await colours(), expected, 'dark theme');
});

test('a cell names its day in its tooltip and opens it; filler cells take no clicks', async (t) => {
  const app = await openYear(t, { store: { '2025-03-14': { tasks: [task(1, 'Pi day')] } } });
  assert.equal(await app.page.getAttribute('.year-cell[data-date-key="2025-01-01"]', 'title'), 'Wed, Jan 1');
  assert.equal(await app.page.getAttribute('.year-cell[data-date-key="2025-12-31"]', 'title'), 'Wed, Dec 31');
  const filler = await app.page.locator('#year-content > .cell-outside:last-child').boundingBox();
  await app.page.mouse.click(filler.x + filler.width / 2, filler.y + filler.height / 2);
  assert.equal(await app.page.isVisible('#view-year'), true);
  await app.page.click('.year-cell[data-date-key="2025-03-14"]');
  assert.equal(await app.page.isVisible('#view-day'), true);
  assert.equal(await app.viewedDateKey(), '2025-03-14');
  assert.deepEqual(await app.rowTexts(), ['Pi day']);
});

test('drawing a year seeds a daily rule into every day from its first day on, in one write of the store', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        recurring: [{ id: 'r_1', text: 'Stretch', type: 'daily', created: '2024-03-10' }],
        '2024-05-05': { tasks: [task(1, 'Stretch', true, 'r_1')] },
        '2024-05-06': { tasks: [], suppressed: { r_1: true } },
      },
    },
  });
  await app.evaluate(() => navigateToDay('2024-08-01'));
  await app.recordStorageWrites();
  await app.page.click('.view-tab[data-view="year"]');
  assert.equal((await app.storageWrites()).filter(([key]) => key === STORE_KEY).length, 1);
  const stored = await app.readStore();
  const year = daysOf(2024);
  const missing = year.filter((key) => !stored[key]);
  assert.deepEqual(missing, []);
  const withRule = year.filter((key) => stored[key].tasks.some((x) => x.recurringId === 'r_1'));
  const expected = year.filter((key) => key >= '2024-03-10' && key !== '2024-05-06');
  assert.deepEqual(withRule, expected);
  assert.equal(stored['2024-05-05'].tasks.length, 1, 'a day that holds its occurrence gets no second one');
  const { classes } = await yearGrid(app);
  assert.deepEqual(new Set(expected.filter((key) => key !== '2024-05-05').map((key) => classes[key])), new Set(['cell-past-missed']));
  assert.equal(classes['2024-05-05'], 'cell-past-done');
  assert.equal(classes['2024-03-09'], 'cell-incomplete');
  // Drawn again: nothing new to seed, nothing written.
  await app.recordStorageWrites();
  await app.page.click('.view-tab[data-view="year"]');
  assert.equal((await app.storageWrites()).filter(([key]) => key === STORE_KEY).length, 0);
});

test('a yearly rule made on 29 February falls only on 29 February of leap years', async (t) => {
  const app = await openYear(t, { viewed: '2024-02-29' });
  await app.page.click('.view-tab[data-view="day"]');
  await app.addTask('Leap party', 'yearly');
  await app.page.click('.view-tab[data-view="year"]');
  for (let i = 0; i < 4; i += 1) await app.page.click('#nextDay');
  assert.equal(await app.viewedDateKey(), '2028-03-01');
  const stored = await app.readStore();
  const party = Object.keys(stored).filter((key) => key !== 'recurring' && stored[key].tasks.some((x) => x.text === 'Leap party')).sort();
  assert.deepEqual(party, ['2024-02-29', '2028-02-29']);
  for (const year of [2025, 2026, 2027, 2028]) assert.ok(stored[`${year}-12-31`], `${year} was drawn`);
});

test('in a zone whose clocks change at midnight the grid still holds every day once', async (t) => {
  for (const [timeZone, now] of [['America/Santiago', '2025-06-01T10:00'], ['America/Havana', '2025-06-01T10:00'], ['Europe/Berlin', '2025-06-01T10:00']]) {
    const app = await openYear(t, { timeZone, now });
    assert.deepEqual((await yearGrid(app)).days, daysOf(2025), timeZone);
  }
});

test('a resized window keeps the grid\'s columns until the grid is drawn again', async (t) => {
  const app = await openYear(t, { viewport: { width: 1000, height: 800 } });
  assert.equal((await yearGrid(app)).columns, 30);
  await app.page.setViewportSize({ width: 356, height: 800 });
  assert.equal((await yearGrid(app)).columns, 30);
  await app.page.click('#nextDay');
  await app.page.click('#prevDay');
  assert.equal((await yearGrid(app)).columns, 14);
});

test('undo in the year view returns to the year of the change and takes back what drawing had seeded after it', async (t) => {
  const app = await qiv.open(t);
  await app.evaluate(() => navigateToDay('2023-06-10'));
  await app.addTask('Stretch', 'daily');
  await app.page.click('#nextDay');
  await app.evaluate(() => navigateToDay('2025-02-01'));
  await app.page.click('.view-tab[data-view="year"]');
  assert.equal(await app.evaluate(() => store['2025-12-31'].tasks.length), 1, 'the rule is seeded into the year drawn');
  await app.page.click('#undo-btn');
  assert.equal(await app.page.isVisible('#view-year'), true);
  assert.equal(await app.viewedDateKey(), '2023-06-10');
  assert.equal((await app.dateLine()).text, '2023');
  const { days, classes } = await yearGrid(app);
  assert.deepEqual(days, daysOf(2023));
  assert.equal(classes['2023-06-11'], 'cell-incomplete', 'the day after holds no occurrence any more');
  const stored = await app.readStore();
  assert.deepEqual(stored.recurring, undefined);
  assert.equal(stored['2025-12-31'], undefined, 'entries drawn after the step went with it');
  assert.deepEqual(stored['2023-06-10'].tasks, []);
});

test('the years 0 to 99 are drawn as their own: every day keyed and named in its year, all of them past', async (t) => {
  const pad = (n) => String(n).padStart(2, '0');
  const tooltip = new Intl.DateTimeFormat('en-US', { timeZone: 'UTC', weekday: 'short', month: 'short', day: 'numeric' });
  const app = await openYear(t, {
    store: {
      '50-06-01': { tasks: [task(1, 'Open')] },
      '50-06-02': { tasks: [task(2, 'Done', true)] },
    },
  });
  // Year 0 is a leap year (1900 is not); 1 January 50 is a Saturday, 1 January 1950 a Sunday.
  for (const [year, count] of [[0, 366], [50, 365]]) {
    await app.evaluate((key) => { currentDate = parseDateKey(key); syncDateKey(); renderYearView(); }, `${year}-01-01`);
    const expected = [];
    for (let d = utcDay(year, 1, 1); d.getUTCFullYear() === year; d.setUTCDate(d.getUTCDate() + 1)) {
      expected.push([`${year}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`, tooltip.format(d)]);
    }
    assert.equal(expected.length, count);
    const cells = await app.page.$$eval('#year-content > .year-cell[data-date-key]', (els) => els.map((c) => [c.dataset.dateKey, c.title]));
    assert.deepEqual(cells, expected, `year ${year}`);
  }
  await app.evaluate(() => { currentDate = parseDateKey('50-01-01'); syncDateKey(); renderYearView(); });
  const { classes } = await yearGrid(app);
  assert.deepEqual([classes['50-06-01'], classes['50-06-02'], classes['50-06-03']], ['cell-past-missed', 'cell-past-done', 'cell-incomplete']);
  await app.page.click('.year-cell[data-date-key="50-06-02"]');
  assert.equal(await app.viewedDateKey(), '50-06-02');
  assert.deepEqual(await app.rowTexts(), ['Done']);
});
