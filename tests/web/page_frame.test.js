'use strict';
// The page frame: the served skeleton, the view tabs, the date line, the streak line and the
// confirmation dialog.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY } = require('./support/page');

const qiv = useQiv();

const FONTS = 'https://fonts.googleapis.com/css2?family=DM+Serif+Display:ital@0;1&family=Inter:wght@400;500;600&display=swap';

// Every element of the page as served, in document order: tag, attributes sorted by name, own text.
const SKELETON = [
  'html lang="en"',
  'head',
  'meta charset="UTF-8"',
  'meta content="width=device-width, initial-scale=1.0" name="viewport"',
  'title | QIV',
  'link href="https://fonts.googleapis.com" rel="preconnect"',
  'link crossorigin="" href="https://fonts.gstatic.com" rel="preconnect"',
  `link href="${FONTS}" rel="stylesheet"`,
  'link href="style.css" rel="stylesheet"',
  'body',
  'div class="container"',
  'header',
  'h1 | QIV',
  'button aria-label="Toggle dark mode" class="theme-toggle" id="theme-toggle" | ☾',
  'div class="view-tabs" role="tablist"',
  'button aria-selected="true" class="view-tab active" data-view="day" role="tab" | Day',
  'button aria-selected="false" class="view-tab" data-view="week" role="tab" | Week',
  'button aria-selected="false" class="view-tab" data-view="month" role="tab" | Month',
  'button aria-selected="false" class="view-tab" data-view="year" role="tab" | Year',
  'div class="date-nav"',
  'button aria-label="Previous" id="prevDay" | ←',
  'time datetime="" id="current-date-text"',
  'button aria-label="Next" id="nextDay" | →',
  'div aria-atomic="true" aria-live="polite" class="streak-display" id="streak-display" role="status"',
  'div class="toolbar"',
  'button class="toolbar-btn" id="undo-btn" title="Undo last action (Ctrl+Z)" | Undo',
  'button class="toolbar-btn" id="redo-btn" title="Redo last undone action (Ctrl+Shift+Z / Ctrl+Y)" | Redo',
  'button class="toolbar-btn" id="clear-completed-btn" title="Remove completed tasks from this day" | Clear done',
  'button class="toolbar-btn" id="mark-all-btn" title="Mark all tasks on this day as done" | Mark all',
  'button class="toolbar-btn" id="export-btn" title="Export data as JSON" | Export',
  'button class="toolbar-btn" id="import-btn" title="Import data from JSON" | Import',
  'main',
  'div id="view-day"',
  'ul class="task-list" id="task-list"',
  'section class="controls"',
  'div class="controls-row"',
  'input aria-label="New task text" id="new-task-input" placeholder="Add a new task…" type="text"',
  'select aria-label="Recurrence" class="recurrence-select" id="recurrence-select"',
  'option value="none" | Once',
  'option value="daily" | Daily',
  'option value="weekly" | Weekly',
  'option value="monthly" | Monthly',
  'option value="yearly" | Yearly',
  'button id="add-task-button" | Add',
  'div class="view-container" hidden="" id="view-week"',
  'div id="week-content"',
  'div class="view-container" hidden="" id="view-month"',
  'div id="month-content"',
  'div class="view-container" hidden="" id="view-year"',
  'div id="year-content"',
  'ul class="context-menu" hidden="" id="context-menu"',
  'li data-action="edit" role="menuitem" | Edit',
  'li data-action="delete" role="menuitem" | Delete this occurrence',
  'li data-action="delete-recurring" hidden="" id="menu-delete-recurring" role="menuitem" | Delete all future',
  'div class="confirm-overlay" hidden="" id="confirm-overlay"',
  'div aria-labelledby="confirm-title" aria-modal="true" class="confirm-modal" role="alertdialog"',
  'h3 id="confirm-title" | Delete this task?',
  'p id="confirm-message" | This action cannot be undone.',
  'div class="confirm-actions"',
  'button class="confirm-btn confirm-btn-cancel" id="confirm-cancel" | Cancel',
  'button class="confirm-btn confirm-btn-delete" id="confirm-delete" | Delete',
  'script src="script.js"',
];

test('the served page is the skeleton, in order, with no inline script and no handler attributes', async (t) => {
  const app = await qiv.open(t);
  const served = await app.evaluate(async () => {
    const text = await (await fetch('/')).text();
    const doc = new DOMParser().parseFromString(text, 'text/html');
    const outline = [...doc.querySelectorAll('*')].map((el) => {
      const attrs = [...el.attributes].map((a) => `${a.name}="${a.value}"`).sort();
      const own = [...el.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent).join('').trim();
      return [el.localName, ...attrs].join(' ') + (own ? ` | ${own}` : '');
    });
    const handlerAttributes = [...doc.querySelectorAll('*')].flatMap((el) => [...el.attributes].map((a) => a.name)).filter((n) => n.startsWith('on'));
    return { doctype: doc.doctype && doc.doctype.name, outline, handlerAttributes };
  });
  assert.equal(served.doctype, 'html');
  assert.deepEqual(served.outline, SKELETON);
  assert.deepEqual(served.handlerAttributes, []);
});

test('the tabs switch the shown view, the tab states and the date line; the anchor day stays', async (t) => {
  const app = await qiv.open(t, { now: '2025-01-01T10:00', timeZone: 'America/New_York' });
  const cases = [
    ['week', 'Week of Dec 30'],
    ['month', 'January 2025'],
    ['year', '2025'],
    ['day', 'Wednesday, January 1, 2025'],
  ];
  for (const [view, line] of cases) {
    await app.page.click(`.view-tab[data-view="${view}"]`);
    const state = await app.evaluate(() => ({
      tabs: [...document.querySelectorAll('.view-tab')].map((tab) => [tab.dataset.view, tab.classList.contains('active'), tab.getAttribute('aria-selected')]),
      shown: ['day', 'week', 'month', 'year'].filter((v) => !document.getElementById(`view-${v}`).hidden),
    }));
    assert.deepEqual(state.tabs, ['day', 'week', 'month', 'year'].map((v) => [v, v === view, String(v === view)]), view);
    assert.deepEqual(state.shown, [view]);
    assert.deepEqual(await app.dateLine(), { text: line, datetime: '2025-01-01' }, view);
  }
});

test('the week line names the Monday of the viewed week, a Sunday belonging to the week before it', async (t) => {
  const app = await qiv.open(t, { now: '2025-01-12T18:00', timeZone: 'Europe/Berlin' });
  await app.page.click('.view-tab[data-view="week"]');
  assert.deepEqual(await app.dateLine(), { text: 'Week of Jan 6', datetime: '2025-01-12' });
  const weeks = await app.evaluate(() => [new Date(2025, 2, 30, 12), new Date(2025, 9, 26, 23, 30)]
    .map((d) => getWeekDates(d).map((w) => formatDateKey(w))));
  assert.deepEqual(weeks, [
    ['2025-03-24', '2025-03-25', '2025-03-26', '2025-03-27', '2025-03-28', '2025-03-29', '2025-03-30'],
    ['2025-10-20', '2025-10-21', '2025-10-22', '2025-10-23', '2025-10-24', '2025-10-25', '2025-10-26'],
  ]);
});

test('choosing the active tab draws its view again and every switch clears the selection', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: { '2025-01-08': { tasks: [{ id: 1, text: 'A', completed: false }] } } } });
  await app.evaluate(() => {
    document.querySelector('#task-list > li').dataset.old = 'yes';
    selectTask(1);
  });
  await app.page.click('.view-tab[data-view="day"]');
  const after = await app.evaluate(() => ({
    old: document.querySelectorAll('[data-old]').length,
    enter: document.querySelector('#task-list > li').classList.contains('task-enter'),
    selected: selectedTaskId,
    marked: document.querySelectorAll('.selected').length,
  }));
  assert.deepEqual(after, { old: 0, enter: true, selected: null, marked: 0 });

  await app.evaluate(() => selectTask(1));
  await app.page.click('.view-tab[data-view="week"]');
  assert.equal(await app.evaluate(() => selectedTaskId), null);
});

test('quick steps draw at once; the date line fades and ends on the last period', async (t) => {
  const app = await qiv.open(t, { clock: 'paused' });
  await app.page.click('#nextDay');
  await app.page.click('#nextDay');
  await app.page.click('#nextDay');
  assert.equal(await app.viewedDateKey(), '2025-01-11');
  assert.deepEqual(Object.keys(await app.readStore()), ['2025-01-08', '2025-01-09', '2025-01-10', '2025-01-11']);
  assert.deepEqual(await app.dateLine(), { text: 'Wednesday, January 8, 2025', datetime: '2025-01-08' });
  assert.equal(await app.page.getAttribute('#current-date-text', 'class'), 'fading');
  await app.page.clock.runFor(300);
  assert.deepEqual(await app.dateLine(), { text: 'Saturday, January 11, 2025', datetime: '2025-01-11' });
  assert.equal(await app.page.getAttribute('#current-date-text', 'class'), '');
});

function doneDay(...done) {
  return { tasks: done.map((d, i) => ({ id: i + 1, text: `t${i}`, completed: d })) };
}

test('the streak counts fully done days back from the viewed day', async (t) => {
  const cases = [
    ['one open task on the viewed day', { '2025-01-07': doneDay(true), '2025-01-08': doneDay(true, false) }, ''],
    ['three done days after a day without entry', { '2025-01-06': doneDay(true), '2025-01-07': doneDay(true, true), '2025-01-08': doneDay(true) }, '🔥 3 days'],
    ['one done day', { '2025-01-07': doneDay(false), '2025-01-08': doneDay(true) }, '🔥 1 day'],
    ['an empty day ends it', { '2025-01-06': doneDay(true), '2025-01-07': { tasks: [] }, '2025-01-08': doneDay(true) }, '🔥 1 day'],
    ['a day without a list ends it', { '2025-01-06': doneDay(true), '2025-01-07': { note: 'x' }, '2025-01-08': doneDay(true) }, '🔥 1 day'],
    ['an empty viewed day', { '2025-01-07': doneDay(true) }, ''],
  ];
  const app = await qiv.open(t);
  for (const [name, days, line] of cases) {
    await app.restart({ storage: { [STORE_KEY]: days } });
    assert.equal(await app.streak(), line, name);
  }
});

test('the streak walks back across daylight-saving changes', async (t) => {
  for (const [timeZone, days] of [['America/New_York', ['2025-03-08', '2025-03-09', '2025-03-10']], ['Europe/Berlin', ['2025-10-25', '2025-10-26', '2025-10-27']]]) {
    const app = await qiv.open(t, {
      timeZone,
      now: `${days[2]}T00:30`,
      storage: { [STORE_KEY]: Object.fromEntries(days.map((d) => [d, doneDay(true)])) },
    });
    assert.equal(await app.streak(), '🔥 3 days', timeZone);
  }
});

// Consecutive calendar days from `first`, counted by the calendar alone.
function dayRun(first, count) {
  const keys = [];
  const day = new Date(`${first}T00:00:00Z`);
  for (let i = 0; i < count; i += 1) {
    keys.push(day.toISOString().slice(0, 10));
    day.setUTCDate(day.getUTCDate() + 1);
  }
  return keys;
}

test('the streak walks back over years, leap days, gaps and clock changes at midnight', async (t) => {
  // [case, time zone, viewed day, done days, line]
  const cases = [
    ['over a new year', 'UTC', '2025-01-02', dayRun('2024-12-30', 4), '🔥 4 days'],
    ['over 29 February of a leap year', 'UTC', '2024-03-01', dayRun('2024-02-27', 4), '🔥 4 days'],
    ['over the end of February in a common year', 'UTC', '2023-03-01', dayRun('2023-02-26', 4), '🔥 4 days'],
    ['over 2000, a leap year by the 400 rule', 'UTC', '2000-03-01', dayRun('2000-02-28', 3), '🔥 3 days'],
    ['over 2100, no leap year by the 100 rule', 'UTC', '2100-03-01', dayRun('2100-02-27', 3), '🔥 3 days'],
    ['a missing day between done days ends it', 'UTC', '2025-01-08', ['2025-01-05', '2025-01-07', '2025-01-08'], '🔥 2 days'],
    ['three years back, over two leap days', 'UTC', '2025-01-08', dayRun('2022-01-09', 1096), '🔥 1096 days'],
    ['a day that starts at 01:00 (Sao Paulo, clocks forward at midnight)', 'America/Sao_Paulo', '2018-11-05', dayRun('2018-11-03', 3), '🔥 3 days'],
    ['a day whose midnight comes twice (Santiago, clocks back at midnight)', 'America/Santiago', '2025-04-07', dayRun('2025-04-04', 4), '🔥 4 days'],
    ['a half-hour change (Lord Howe Island)', 'Australia/Lord_Howe', '2025-04-07', dayRun('2025-04-05', 3), '🔥 3 days'],
  ];
  for (const [name, timeZone, viewed, done, line] of cases) {
    // Each case gives its page back when it ends, so that cases of one zone share a browser.
    await t.test(name, async (st) => {
      const app = await qiv.open(st, {
        timeZone,
        now: `${viewed}T00:30`,
        storage: { [STORE_KEY]: Object.fromEntries(done.map((d) => [d, doneDay(true)])) },
      });
      assert.equal(await app.streak(), line, name);
    });
  }
});

test('the streak follows a change to any day it counted, the day where it stopped included', async (t) => {
  const app = await qiv.open(t, {
    storage: { [STORE_KEY]: { ...Object.fromEntries(dayRun('2025-01-04', 5).map((d) => [d, doneDay(true)])), '2025-01-03': doneDay(false) } },
  });
  const card = (key) => `.kanban-task[data-date-key="${key}"] input`;
  // [step, line after it]
  const cases = [
    ['five done days after an open one', null, '🔥 5 days'],
    ['an earlier day opened on the week board', () => app.page.click(card('2025-01-06')), '🔥 2 days'],
    ['ticked again', () => app.page.click(card('2025-01-06')), '🔥 5 days'],
    ['the day where the walk stopped is done now', () => app.evaluate(() => {
      pushUndo();
      getDateTasks('2025-01-03')[0].completed = true;
      setDateTasks('2025-01-03', getDateTasks('2025-01-03'));
    }), '🔥 6 days'],
    ['undo of that', () => app.page.click('#undo-btn'), '🔥 5 days'],
    ['undo of the second tick', () => app.page.click('#undo-btn'), '🔥 2 days'],
    ['redo of it', () => app.page.click('#redo-btn'), '🔥 5 days'],
  ];
  await app.page.click('.view-tab[data-view="week"]');
  for (const [step, act, line] of cases) {
    if (act) await act();
    assert.equal(await app.streak(), line, step);
  }
});

test('the streak line follows saves, not moves to a day that already has an entry', async (t) => {
  const app = await qiv.open(t, {
    storage: { [STORE_KEY]: { '2025-01-07': doneDay(true), '2025-01-08': doneDay(true), '2025-01-09': doneDay(false) } },
  });
  assert.equal(await app.streak(), '🔥 2 days');
  await app.page.click('#nextDay');
  assert.equal(await app.streak(), '🔥 2 days');
  await app.row('t0').locator('input').check();
  assert.equal(await app.streak(), '🔥 3 days');
  // A day opened for the first time is saved, and so recomputes the line.
  await app.page.click('#nextDay');
  assert.equal(await app.streak(), '');
});

async function openDialog(app, text = 'A') {
  await app.row(text).locator('.task-delete').click();
  await app.page.waitForSelector('#confirm-overlay:not([hidden])');
}

function focusedId(app) {
  return app.evaluate(() => document.activeElement && document.activeElement.id);
}

test('the dialog asks with its fixed title and the caller\'s message, focus on Cancel, and moves focus by keys', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: { '2025-01-08': doneDay(false) } } });
  await app.row('t0').locator('.task-delete').click();
  assert.deepEqual(await app.evaluate(() => [
    document.getElementById('confirm-title').textContent,
    document.getElementById('confirm-message').textContent,
    document.getElementById('confirm-delete').textContent,
    isConfirmOpen,
  ]), ['Delete this task?', 'Delete this task?', 'Delete', true]);
  assert.equal(await focusedId(app), 'confirm-cancel');

  const moves = [
    ['ArrowRight', 'confirm-delete'],
    ['ArrowRight', 'confirm-cancel'],
    ['ArrowLeft', 'confirm-delete'],
    ['ArrowLeft', 'confirm-cancel'],
    ['Tab', 'confirm-delete'],
    ['Tab', 'confirm-cancel'],
    ['Shift+Tab', 'confirm-delete'],
    ['Shift+Tab', 'confirm-cancel'],
  ];
  for (const [key, focus] of moves) {
    await app.page.keyboard.press(key);
    assert.equal(await focusedId(app), focus, key);
  }
  // Enter on the focused Cancel closes without deleting.
  await app.page.keyboard.press('Enter');
  assert.equal(await app.evaluate(() => isConfirmOpen), false);
  assert.deepEqual(await app.rowTexts(), ['t0']);
});

test('Escape, Cancel and the backdrop close the dialog without the action; a click in the box does not', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: { '2025-01-08': { tasks: [{ id: 1, text: 'A', completed: false }] } } } });
  const closers = [
    ['Escape', () => app.page.keyboard.press('Escape')],
    ['Cancel', () => app.page.click('#confirm-cancel')],
    ['backdrop', () => app.page.click('#confirm-overlay', { position: { x: 5, y: 5 } })],
  ];
  for (const [name, close] of closers) {
    await openDialog(app);
    await app.page.click('#confirm-title');
    assert.equal(await app.evaluate(() => isConfirmOpen), true, name);
    await close();
    assert.equal(await app.page.isHidden('#confirm-overlay'), true, name);
    assert.equal(await app.evaluate(() => isConfirmOpen), false, name);
    assert.deepEqual(await app.rowTexts(), ['A'], name);
  }
  assert.equal(await app.evaluate(() => undoStack.length), 0);
  // The dialog's own key handler is gone once it is closed.
  await app.page.focus('#new-task-input');
  await app.page.keyboard.press('ArrowRight');
  assert.equal(await focusedId(app), 'new-task-input');
});

test('confirming runs the action once, after the dialog has closed; a second request meanwhile is dropped', async (t) => {
  const app = await qiv.open(t);
  await app.evaluate(() => {
    window.ran = [];
    showConfirmDialog(() => window.ran.push(['first', isConfirmOpen, confirmOverlay.hidden]), 'First question?');
    showConfirmDialog(() => window.ran.push(['second']), 'Second question?');
  });
  assert.equal(await app.page.textContent('#confirm-message'), 'First question?');
  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.evaluate(() => window.ran), [['first', false, true]]);

  // A request without a message shows the default text; the earlier action does not run again.
  await app.evaluate(() => showConfirmDialog(() => window.ran.push(['third'])));
  assert.equal(await app.page.textContent('#confirm-message'), 'This action cannot be undone.');
  await app.page.click('#confirm-delete');
  await app.evaluate(() => showConfirmDialog(null, 'Nothing to run?'));
  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.evaluate(() => window.ran), [['first', false, true], ['third']]);
});
