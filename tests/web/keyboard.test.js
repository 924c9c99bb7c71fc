'use strict';
// The document-wide key map: undo and redo, the period arrows, and in the day view the selection
// moves, moving the selected task, ticking, deleting and the jump to the new-task field.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv } = require('./support/page');
const { storedToday } = require('./support/fixtures');

const qiv = useQiv();

function tasks(...texts) {
  return texts.map((text, i) => ({ id: i + 1, text, completed: false }));
}

// Today's list of open tasks, ids 1, 2, 3 ... in the order given.
function today(...texts) {
  return storedToday(tasks(...texts));
}

// Whether the last key press kept its default action: a window listener runs after every
// listener of the document.
function watchDefaults(app) {
  return app.evaluate(() => {
    window.addEventListener('keydown', (event) => { window.__prevented = event.defaultPrevented; });
  });
}

// Everything a key of the map can change, read in one go.
function pageState(app) {
  return app.evaluate(() => {
    const focused = document.activeElement;
    return {
      date: currentDateKey,
      view: currentView,
      selected: selectedTaskId,
      marked: [...document.querySelectorAll('#task-list > .selected')].map((li) => Number(li.dataset.taskId)),
      order: [...document.querySelectorAll('#task-list > li[data-task-id] label')].map((l) => l.textContent),
      done: currentTasks.map((task) => task.completed),
      undo: undoStack.length,
      redo: redoStack.length,
      focus: focused === document.body ? 'page' : focused.id || focused.className,
      dialog: isConfirmOpen,
      field: newTaskInput.value,
      recurrence: document.getElementById('recurrence-select').value,
      theme: document.documentElement.dataset.theme,
    };
  });
}

const TABLE_DAY = { tasks: tasks('A', 'B', 'C') };

// Puts the page back where every case of the key table starts, without a reload: tasks A, B, C on
// the viewed day, C ticked and unticked and then one undo, so that undo and redo each have one step
// (C is done); B selected; the light theme; the focus nowhere.
function resetForKeyCase(app, view) {
  return app.evaluate(({ entry, view: name }) => {
    if (isConfirmOpen) hideConfirmDialog();
    store = { '2025-01-08': entry };
    // The store was replaced without a save: what the history took of it no longer stands.
    storeChanged();
    currentDate = parseDateKey('2025-01-08');
    syncDateKey();
    undoStack = [];
    redoStack = [];
    switchView('day');
    toggleTask(3);
    toggleTask(3);
    undo();
    if (name !== 'day') switchView(name);
    selectTask(2);
    applyTheme('light');
    newTaskInput.value = '';
    document.getElementById('recurrence-select').value = 'none';
    document.activeElement.blur();
  }, { entry: TABLE_DAY, view });
}

const FOCUS = {
  page: async () => {},
  'new-task-input': (app) => app.page.focus('#new-task-input'),
  checkbox: (app) => app.page.focus('#task-2'),
  'recurrence-select': (app) => app.page.focus('#recurrence-select'),
  // A toolbar-like button that keeps the focus after a click and shows its press in the theme.
  button: (app) => app.page.focus('#theme-toggle'),
};

const BASE = {
  date: '2025-01-08', view: 'day', selected: 2, marked: [2], order: ['A', 'B', 'C'], done: [false, false, true],
  undo: 1, redo: 1, focus: 'page', dialog: false, field: '', recurrence: 'none', theme: 'light',
};
// An undo or redo redraws the list, which drops the selection and takes C's tick back.
const UNDONE = { undo: 0, redo: 2, done: [false, false, false], selected: null, marked: [] };
const REDONE = { undo: 2, redo: 0, done: [false, false, false], selected: null, marked: [] };
// In the other views the hidden day list is not redrawn, so the selection stays.
const UNDONE_ELSEWHERE = { undo: 0, redo: 2, done: [false, false, false] };
const REDONE_ELSEWHERE = { undo: 2, redo: 0, done: [false, false, false] };
const NOTHING = {};
// Outside the day view the day list is hidden and keeps its rows; week, month and year show no selection.
const WEEK = { view: 'week' };

const KEY_CASES = [
  // key, view, focus, expected change of the state, default prevented
  ['Control+z', 'day', 'page', UNDONE, true],
  ['Meta+z', 'day', 'page', UNDONE, true],
  ['Control+Alt+z', 'day', 'page', UNDONE, true],
  ['Control+Shift+Z', 'day', 'page', REDONE, true],
  ['Meta+Shift+Z', 'day', 'page', REDONE, true],
  ['Control+y', 'day', 'page', REDONE, true],
  ['Control+Shift+Y', 'day', 'page', REDONE, true],
  ['z', 'day', 'page', NOTHING, false],
  ['Alt+z', 'day', 'page', NOTHING, false],
  ['Control+a', 'day', 'page', NOTHING, false],
  ['ArrowLeft', 'day', 'page', { date: '2025-01-07', selected: null, marked: [], order: [], done: [] }, true],
  ['Control+Shift+ArrowRight', 'day', 'page', { date: '2025-01-09', selected: null, marked: [], order: [], done: [] }, true],
  ['Alt+ArrowLeft', 'day', 'page', { date: '2025-01-07', selected: null, marked: [], order: [], done: [] }, true],
  ['Space', 'day', 'page', { focus: 'new-task-input' }, true],
  ['ArrowUp', 'day', 'page', { selected: 1, marked: [1] }, true],
  ['ArrowDown', 'day', 'page', { selected: 3, marked: [3] }, true],
  ['Control+Shift+ArrowDown', 'day', 'page', { selected: 3, marked: [3] }, true],
  ['Alt+ArrowUp', 'day', 'page', { order: ['B', 'A', 'C'], done: [false, false, true], undo: 2, redo: 0 }, true],
  ['Alt+ArrowDown', 'day', 'page', { order: ['A', 'C', 'B'], done: [false, true, false], undo: 2, redo: 0 }, true],
  ['Enter', 'day', 'page', { done: [false, true, true], undo: 2, redo: 0 }, false],
  ['Shift+Enter', 'day', 'page', { done: [false, true, true], undo: 2, redo: 0 }, false],
  ['Delete', 'day', 'page', { dialog: true, focus: 'confirm-cancel' }, false],
  ['Backspace', 'day', 'page', { dialog: true, focus: 'confirm-cancel' }, false],
  ['Escape', 'day', 'page', { selected: null, marked: [] }, false],

  // Fields and checkboxes keep their keys; only Escape gives the focus back.
  ['Control+z', 'day', 'new-task-input', { focus: 'new-task-input' }, false],
  ['ArrowUp', 'day', 'new-task-input', { focus: 'new-task-input' }, false],
  ['ArrowLeft', 'day', 'new-task-input', { focus: 'new-task-input' }, false],
  ['Escape', 'day', 'new-task-input', { focus: 'page', selected: null, marked: [] }, false],
  ['Enter', 'day', 'checkbox', { focus: 'task-2' }, false],
  ['ArrowDown', 'day', 'checkbox', { focus: 'task-2' }, false],
  ['Delete', 'day', 'checkbox', { focus: 'task-2' }, false],
  ['Control+y', 'day', 'checkbox', { focus: 'task-2' }, false],
  ['Control+z', 'day', 'checkbox', { focus: 'task-2' }, false],
  ['Space', 'day', 'checkbox', { focus: 'task-2', done: [false, true, true], undo: 2, redo: 0 }, false],
  ['Escape', 'day', 'checkbox', { focus: 'page' }, false],

  // A select box or a button does not stop the map.
  ['ArrowDown', 'day', 'recurrence-select', { focus: 'recurrence-select', selected: 3, marked: [3] }, true],
  ['ArrowUp', 'day', 'recurrence-select', { focus: 'recurrence-select', selected: 1, marked: [1] }, true],
  ['ArrowRight', 'day', 'recurrence-select', { focus: 'recurrence-select', date: '2025-01-09', selected: null, marked: [], order: [], done: [] }, true],
  ['Space', 'day', 'recurrence-select', { focus: 'new-task-input' }, true],
  ['Enter', 'day', 'button', { focus: 'theme-toggle', done: [false, true, true], undo: 2, redo: 0, theme: 'dark' }, false],
  ['Space', 'day', 'button', { focus: 'new-task-input' }, true],

  // Week view: the arrows step weeks, undo works, the day-list keys do nothing and keep their defaults.
  ['ArrowLeft', 'week', 'page', { ...WEEK, date: '2025-01-01' }, true],
  ['ArrowRight', 'week', 'page', { ...WEEK, date: '2025-01-15' }, true],
  ['Control+z', 'week', 'page', { ...WEEK, ...UNDONE_ELSEWHERE }, true],
  ['Control+y', 'week', 'page', { ...WEEK, ...REDONE_ELSEWHERE }, true],
  ['ArrowDown', 'week', 'page', WEEK, false],
  ['Alt+ArrowUp', 'week', 'page', WEEK, false],
  ['Space', 'week', 'page', WEEK, false],
  ['Enter', 'week', 'page', WEEK, false],
  ['Delete', 'week', 'page', WEEK, false],
  ['Escape', 'week', 'page', { ...WEEK, selected: null, marked: [] }, false],
  ['Space', 'week', 'button', { ...WEEK, focus: 'theme-toggle', theme: 'dark' }, false],
  ['ArrowUp', 'month', 'page', { view: 'month' }, false],
  ['Control+Shift+Z', 'year', 'page', { view: 'year', ...REDONE_ELSEWHERE }, true],
];

test('the key table, by key, modifiers, view and focus', async (t) => {
  const app = await qiv.open(t);
  await watchDefaults(app);
  for (const [key, view, focus, change, prevented] of KEY_CASES) {
    await t.test(`${key} in the ${view} view with the focus on ${focus}`, async () => {
      await resetForKeyCase(app, view);
      await FOCUS[focus](app);
      const before = await pageState(app);
      assert.deepEqual(before, { ...BASE, view, focus: before.focus }, 'state before the key');
      await app.page.keyboard.press(key);
      assert.deepEqual(await pageState(app), { ...BASE, focus: before.focus, ...change });
      assert.equal(await app.evaluate(() => window.__prevented), prevented, 'default prevented');
    });
  }
});

test('with nothing to undo or redo the keys still keep their default from the page and change nothing', async (t) => {
  const app = await qiv.open(t, today('A'));
  await watchDefaults(app);
  await app.recordStorageWrites();
  for (const key of ['Control+z', 'Control+Shift+Z', 'Control+y']) {
    await app.page.keyboard.press(key);
    assert.equal(await app.evaluate(() => window.__prevented), true, key);
  }
  assert.deepEqual(await app.storageWrites(), []);
  assert.deepEqual(await app.evaluate(() => [undoStack.length, redoStack.length]), [0, 0]);
});

test('the selection wraps at both ends of the list and starts from the end the arrow points away from', async (t) => {
  const app = await qiv.open(t, today('A', 'B', 'C'));
  const selected = async () => (await pageState(app)).marked;
  const steps = [
    ['ArrowDown', [1]], ['ArrowDown', [2]], ['ArrowDown', [3]], ['ArrowDown', [1]],
    ['ArrowUp', [3]], ['Escape', []], ['ArrowUp', [3]], ['ArrowUp', [2]], ['ArrowUp', [1]], ['ArrowUp', [3]],
  ];
  for (const [key, marked] of steps) {
    await app.page.keyboard.press(key);
    assert.deepEqual(await selected(), marked, `after ${key}`);
  }
  assert.equal(await app.evaluate(() => undoStack.length), 0);
});

test('in an empty day the arrows select nothing but still keep the page from scrolling', async (t) => {
  const app = await qiv.open(t);
  await watchDefaults(app);
  for (const key of ['ArrowDown', 'ArrowUp', 'Alt+ArrowDown', 'Enter', 'Delete']) {
    await app.page.keyboard.press(key);
    assert.deepEqual(await app.evaluate(() => [selectedTaskId, isConfirmOpen]), [null, false], key);
    assert.equal(await app.evaluate(() => window.__prevented), key.includes('Arrow'), key);
  }
});

test('moving the selected task stops at the ends of the list: nothing moves, nothing is stored or recorded', async (t) => {
  const app = await qiv.open(t, today('A', 'B', 'C'));
  await app.recordStorageWrites();
  for (const [id, key] of [[1, 'Alt+ArrowUp'], [3, 'Alt+ArrowDown']]) {
    await app.evaluate((task) => selectTask(task), id);
    await app.page.keyboard.press(key);
    assert.deepEqual(await app.rowTexts(), ['A', 'B', 'C'], key);
    assert.equal(await app.evaluate(() => selectedTaskId), id);
  }
  // Without a selection there is nothing to move.
  await app.page.keyboard.press('Escape');
  await app.page.keyboard.press('Alt+ArrowDown');
  assert.deepEqual(await app.rowTexts(), ['A', 'B', 'C']);
  assert.deepEqual(await app.storageWrites(), []);
  assert.equal(await app.evaluate(() => undoStack.length), 0);
});

test('Alt+Down on the middle task stores the new order, moves the row without a redraw and is one step', async (t) => {
  const app = await qiv.open(t, today('A', 'B', 'C'));
  await app.evaluate(() => {
    for (const li of document.querySelectorAll('#task-list > li')) li.dataset.kept = li.dataset.taskId;
  });
  await app.evaluate(() => selectTask(2));
  await app.page.keyboard.press('Alt+ArrowDown');
  assert.deepEqual(await app.rowTexts(), ['A', 'C', 'B']);
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((task) => task.text), ['A', 'C', 'B']);
  assert.deepEqual(await app.page.$$eval('#task-list > li', (lis) => lis.map((li) => li.dataset.kept)), ['1', '3', '2']);
  assert.deepEqual(await app.page.$$eval('#task-list > .selected', (lis) => lis.map((li) => li.dataset.taskId)), ['2']);
  assert.equal(await app.evaluate(() => undoStack.length), 1);

  // Back up again, then one undo takes back only the last move.
  await app.page.keyboard.press('Alt+ArrowUp');
  assert.deepEqual(await app.rowTexts(), ['A', 'B', 'C']);
  await app.page.keyboard.press('Control+z');
  assert.deepEqual(await app.rowTexts(), ['A', 'C', 'B']);
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((task) => task.text), ['A', 'C', 'B']);
});

test('a held key repeats its step: a held Alt+Down walks the task down one place a repeat, each its own step', async (t) => {
  const app = await qiv.open(t, today('A', 'B', 'C', 'D'));
  // The engine's own repeats, as a held key sends them: the drivers do not all send repeats.
  const hold = (init, presses) => app.evaluate(([keyInit, count]) => {
    for (let i = 0; i < count; i += 1) {
      document.body.dispatchEvent(new KeyboardEvent('keydown', { ...keyInit, repeat: i > 0, bubbles: true, cancelable: true }));
    }
  }, [init, presses]);
  await app.evaluate(() => selectTask(1));
  await hold({ key: 'ArrowDown', altKey: true }, 4);
  // The fourth press finds the task at the bottom already.
  assert.deepEqual(await app.rowTexts(), ['B', 'C', 'D', 'A']);
  assert.equal(await app.evaluate(() => undoStack.length), 3);

  await hold({ key: 'z', ctrlKey: true }, 2);
  assert.deepEqual(await app.rowTexts(), ['B', 'A', 'C', 'D']);
  assert.deepEqual(await app.evaluate(() => [undoStack.length, redoStack.length]), [1, 2]);
});

test('the selected row and the moved row are scrolled into view', async (t) => {
  const texts = Array.from({ length: 30 }, (_, i) => `Task ${i + 1}`);
  const app = await qiv.open(t, { ...today(...texts), viewport: { width: 800, height: 400 } });
  const inView = (id) => app.evaluate((task) => {
    const box = document.querySelector(`#task-list > li[data-task-id="${task}"]`).getBoundingClientRect();
    // Layout may place a row a fraction of a pixel past the edge it was scrolled to.
    return box.top > -1 && box.bottom < window.innerHeight + 1;
  }, id);
  // The entrance animation moves the rows; measure them where they come to rest.
  await app.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
  await app.page.keyboard.press('ArrowUp');
  assert.equal(await inView(30), true, 'the last row after Up without a selection');
  await app.page.keyboard.press('ArrowDown');
  assert.equal(await inView(1), true, 'the first row after wrapping');
  for (let i = 0; i < 12; i += 1) await app.page.keyboard.press('Alt+ArrowDown');
  assert.equal(await inView(1), true, 'the moved row');
  assert.equal((await app.rowTexts())[12], 'Task 1');
});

test('Delete and Backspace ask first; cancel keeps task and selection, confirm deletes the task selected at the key', async (t) => {
  const app = await qiv.open(t, today('A', 'B', 'C'));
  await app.evaluate(() => selectTask(2));
  await app.page.keyboard.press('Delete');
  assert.equal(await app.page.textContent('#confirm-message'), 'Delete this task?');
  // The open dialog switches the map off: neither the arrows nor undo reach the list.
  for (const key of ['ArrowDown', 'Alt+ArrowDown', 'ArrowLeft', 'Control+z', 'Delete']) await app.page.keyboard.press(key);
  assert.deepEqual(await pageState(app).then((s) => [s.date, s.selected, s.order, s.done, s.dialog]), ['2025-01-08', 2, ['A', 'B', 'C'], [false, false, false], true]);
  await app.page.click('#confirm-cancel');
  assert.deepEqual(await app.evaluate(() => [selectedTaskId, undoStack.length]), [2, 0]);

  await app.page.keyboard.press('Backspace');
  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.rowTexts(), ['A', 'C']);
  assert.deepEqual(await app.evaluate(() => [selectedTaskId, document.querySelectorAll('#task-list > .selected').length, undoStack.length]), [null, 0, 1]);
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((task) => task.text), ['A', 'C']);
});

test('Escape in the dialog closes only the dialog; the selection stays', async (t) => {
  const app = await qiv.open(t, today('A', 'B'));
  await app.evaluate(() => selectTask(1));
  await app.page.keyboard.press('Delete');
  await app.page.keyboard.press('Escape');
  assert.deepEqual(await app.evaluate(() => [isConfirmOpen, selectedTaskId]), [false, 1]);
  assert.deepEqual(await app.rowTexts(), ['A', 'B']);
});

test('Enter in the new-task field adds the task and does not also tick the selected one', async (t) => {
  const app = await qiv.open(t, today('A', 'B'));
  await app.evaluate(() => selectTask(1));
  await app.addTask('C');
  assert.deepEqual(await app.rows().then((rows) => rows.map((r) => [r.text, r.completed])), [['A', false], ['B', false], ['C', false]]);
  assert.deepEqual(await app.evaluate(() => [selectedTaskId, undoStack.length, document.activeElement.id]), [1, 1, 'new-task-input']);
});

test('the space bar from the page focuses the new-task field without typing a space into it', async (t) => {
  const app = await qiv.open(t);
  await app.page.keyboard.press('Space');
  await app.page.keyboard.type('Read');
  assert.equal(await app.page.inputValue('#new-task-input'), 'Read');
  await app.page.keyboard.press('Enter');
  assert.deepEqual(await app.rowTexts(), ['Read']);
});

test('keys are matched by the character they give: Caps Lock\'s capital Z still undoes', async (t) => {
  const app = await qiv.open(t, today('A'));
  await app.evaluate(() => toggleTask(1));
  // A capital Z without Shift is what Caps Lock gives.
  await app.evaluate(() => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Z', ctrlKey: true, bubbles: true, cancelable: true })));
  assert.deepEqual(await app.evaluate(() => [undoStack.length, redoStack.length, currentTasks[0].completed]), [0, 1, false]);
});

test('with the task menu open the keys still act, and one Escape closes it and clears the selection', async (t) => {
  const app = await qiv.open(t, today('A', 'B', 'C'));
  const menuOpen = () => app.evaluate(() => !document.getElementById('context-menu').hidden);
  await app.row('A').locator('label').click({ button: 'right' });
  await app.page.keyboard.press('ArrowDown');
  await app.page.keyboard.press('Alt+ArrowDown');
  assert.deepEqual(await app.rowTexts(), ['A', 'C', 'B']);
  assert.deepEqual(await app.evaluate(() => [selectedTaskId, undoStack.length]), [2, 1]);
  await app.page.keyboard.press('ArrowLeft');
  assert.deepEqual([await app.viewedDateKey(), await menuOpen()], ['2025-01-07', true]);
  await app.page.keyboard.press('ArrowRight');
  await app.evaluate(() => selectTask(3));
  await app.page.keyboard.press('Escape');
  assert.deepEqual([await menuOpen(), await app.evaluate(() => selectedTaskId)], [false, null]);
});

test('keys typed in an open inline edit stay in the field; its Escape ends the edit and keeps the selection', async (t) => {
  const app = await qiv.open(t, today('A', 'B', 'C'));
  await app.row('A').locator('label').click({ button: 'right' });
  await app.page.click('#context-menu [data-action="edit"]');
  for (const key of ['ArrowDown', 'Alt+ArrowDown', 'ArrowLeft', 'Delete', 'Control+z', 'Space']) await app.page.keyboard.press(key);
  assert.deepEqual(await app.evaluate(() => [currentDateKey, selectedTaskId, undoStack.length, isConfirmOpen, document.activeElement.className]),
    ['2025-01-08', 1, 0, false, 'inline-edit']);
  await app.page.keyboard.press('Escape');
  assert.deepEqual(await app.evaluate(() => [selectedTaskId, document.querySelectorAll('.inline-edit').length, undoStack.length]), [1, 0, 0]);
  assert.deepEqual(await app.rowTexts(), ['A', 'B', 'C']);
});
