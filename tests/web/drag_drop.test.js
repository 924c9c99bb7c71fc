'use strict';
// Reordering the day list by dragging a row's grip, with the mouse and by touch.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY } = require('./support/page');
const { storedToday } = require('./support/fixtures');
const { xPointer } = require('./support/x_server');
const { hookBackupFiles, importBackup } = require('./support/backup_files');

const qiv = useQiv();

// Today's list of open tasks, ids 1, 2, 3 ... in the order given, its rows at rest.
async function openDay(t, ...texts) {
  const app = await qiv.open(t, storedToday(texts.map((text, i) => ({ id: i + 1, text, completed: false }))));
  await settleRows(app);
  return app;
}

// The entrance animation moves and scales the rows; measure them where they come to rest. An
// animation cancelled meanwhile, such as the date line's fade after a day step, moves nothing more.
function settleRows(app) {
  return app.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished.catch(() => {}))));
}

// Tags every row so that a test can tell a moved row from a redrawn one.
function tagRows(app) {
  return app.evaluate(() => {
    for (const li of document.querySelectorAll('#task-list > li')) li.dataset.kept = li.textContent.charAt(0);
  });
}

async function gripCentre(app, text) {
  const box = await app.row(text).locator('.task-grip').boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// A point at a fraction of a row's height (0 its top, 1 its bottom), at the row's horizontal middle.
async function rowPoint(app, text, fraction) {
  const box = await app.row(text).boundingBox();
  return { x: box.x + box.width / 2, y: Math.round(box.y + box.height * fraction) };
}

async function belowList(app) {
  const box = await app.page.locator('#task-list').boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height + 20 };
}

async function aboveList(app) {
  const box = await app.page.locator('#task-list').boundingBox();
  return { x: box.x + box.width / 2, y: box.y - 15 };
}

// The rows that carry a drag class, as [first letter, class].
function marks(app) {
  return app.page.$$eval('#task-list > li', (lis) => lis.flatMap((li) => ['dragging', 'drag-before', 'drag-after']
    .filter((name) => li.classList.contains(name))
    .map((name) => [li.textContent.charAt(0), name])));
}

async function storedOrder(app) {
  return (await app.readStore())['2025-01-08'].tasks.map((task) => task.text);
}

function undoCount(app) {
  return app.evaluate(() => undoStack.length);
}

async function pressGrip(app, text, options) {
  const grip = await gripCentre(app, text);
  await app.page.mouse.move(grip.x, grip.y);
  await app.page.mouse.down(options);
}

test('a mouse drag over several rows and back marks one row at a time and drops where it is released', async (t) => {
  const app = await openDay(t, 'A', 'B', 'C', 'D', 'E');
  await tagRows(app);
  await pressGrip(app, 'A');
  assert.deepEqual(await marks(app), [['A', 'dragging']]);

  const path = [
    [await rowPoint(app, 'C', 0.75), [['C', 'drag-after']]],
    [await rowPoint(app, 'E', 0.75), [['E', 'drag-after']]],
    [await belowList(app), [['E', 'drag-after']]],
    [await rowPoint(app, 'B', 0.25), [['B', 'drag-before']]],
    // Over the dragged row itself the mark goes to the row below it.
    [await rowPoint(app, 'A', 0.5), [['B', 'drag-before']]],
    [await aboveList(app), [['B', 'drag-before']]],
    [await rowPoint(app, 'D', 0.25), [['D', 'drag-before']]],
  ];
  for (const [point, expected] of path) {
    await app.page.mouse.move(point.x, point.y, { steps: 4 });
    assert.deepEqual(await marks(app), expected, `at ${point.y}`);
  }
  await app.page.mouse.up();

  assert.deepEqual(await app.rowTexts(), ['B', 'C', 'A', 'D', 'E']);
  assert.deepEqual(await marks(app), []);
  assert.deepEqual(await storedOrder(app), ['B', 'C', 'A', 'D', 'E']);
  assert.equal(await undoCount(app), 1);
  // Moved, not redrawn: the same elements in the new order.
  assert.deepEqual(await app.page.$$eval('#task-list > li', (lis) => lis.map((li) => li.dataset.kept)), ['B', 'C', 'A', 'D', 'E']);
});

const DROP_CASES = [
  // dragged row, where it is released, order after the drop, steps recorded
  ['A', 'below the list', ['B', 'C', 'A'], 1],
  ['C', 'upper half of A', ['C', 'A', 'B'], 1],
  ['A', 'lower half of B', ['B', 'A', 'C'], 1],
  ['A', 'upper half of C', ['B', 'A', 'C'], 1],
  ['C', 'lower half of A', ['A', 'C', 'B'], 1],
  ['B', 'lower half of A, far left of the list', ['A', 'B', 'C'], 1],
  ['A', 'lower half of B, far right of the list', ['B', 'A', 'C'], 1],
  // Above the list the first other row is the target, before it: the order stays, as one step.
  ['A', 'above the list', ['A', 'B', 'C'], 1],
  // The last row has no target over itself or below the list.
  ['C', 'below the list', ['A', 'B', 'C'], 0],
  ['C', 'lower half of C', ['A', 'B', 'C'], 0],
];

async function dropPoint(app, where) {
  if (where === 'below the list') return belowList(app);
  if (where === 'above the list') return aboveList(app);
  const [, half, row, side] = /^(upper|lower) half of (\w)(?:, far (left|right))?/.exec(where);
  const point = await rowPoint(app, row, half === 'upper' ? 0.25 : 0.75);
  if (side === 'left') point.x = 2;
  if (side === 'right') point.x = (await app.evaluate(() => window.innerWidth)) - 2;
  return point;
}

test('a mouse drop lands above or below the row under the pointer, by its height alone', async (t) => {
  for (const [dragged, where, order, steps] of DROP_CASES) {
    await t.test(`${dragged} released ${where}`, async (st) => {
      const app = await openDay(st, 'A', 'B', 'C');
      await app.recordStorageWrites();
      await pressGrip(app, dragged);
      const point = await dropPoint(app, where);
      await app.page.mouse.move(point.x, point.y, { steps: 5 });
      if (steps === 0) assert.deepEqual(await marks(app), [], 'no mark without a target');
      await app.page.mouse.up();
      assert.deepEqual(await app.rowTexts(), order);
      assert.equal(await undoCount(app), steps);
      const writes = (await app.storageWrites()).filter(([key]) => key === STORE_KEY);
      assert.equal(writes.length, steps, 'store writes');
      if (steps) assert.deepEqual(JSON.parse(writes[0][1])['2025-01-08'].tasks.map((task) => task.text), order);
    });
  }
});

test('a press and release on a grip without moving records one step on any row but the last', async (t) => {
  const cases = [
    // tasks of the day, pressed row, steps recorded
    [['A', 'B', 'C'], 'B', 1],
    [['A', 'B', 'C'], 'A', 1],
    [['A', 'B', 'C'], 'C', 0],
    [['A'], 'A', 0],
  ];
  for (const [texts, pressed, steps] of cases) {
    await t.test(`${pressed} of ${texts.join(', ')}`, async (st) => {
      const app = await openDay(st, ...texts);
      await app.recordStorageWrites();
      await pressGrip(app, pressed);
      await app.page.mouse.up();
      assert.deepEqual(await app.rowTexts(), texts);
      assert.deepEqual(await marks(app), []);
      assert.equal(await undoCount(app), steps);
      assert.equal((await app.storageWrites()).filter(([key]) => key === STORE_KEY).length, steps);
    });
  }
});

test('only the primary button on a grip starts a drag; a release of any button drops it', async (t) => {
  const app = await openDay(t, 'A', 'B', 'C');
  const target = await rowPoint(app, 'C', 0.75);

  await pressGrip(app, 'A', { button: 'right' });
  await app.page.mouse.move(target.x, target.y, { steps: 3 });
  await app.page.mouse.up({ button: 'right' });
  // The right button also opens the page's own menu on the row; it is not a drag.
  await app.evaluate(() => { if (typeof hideContextMenu === 'function') hideContextMenu(); });
  assert.deepEqual(await app.rowTexts(), ['A', 'B', 'C']);

  const label = await app.row('A').locator('label').boundingBox();
  await app.page.mouse.move(label.x + 5, label.y + label.height / 2);
  await app.page.mouse.down();
  await app.page.mouse.move(target.x, target.y, { steps: 3 });
  assert.deepEqual(await marks(app), []);
  await app.page.mouse.up();
  assert.deepEqual(await app.rowTexts(), ['A', 'B', 'C']);
  assert.equal(await undoCount(app), 0);

  // A primary press, then the right button released: the drag drops. WebKitWebDriver lets go of
  // a second button without a word to the page, so that release is sent from inside it.
  await pressGrip(app, 'A');
  await app.page.mouse.move(target.x, target.y, { steps: 3 });
  await app.evaluate((y) => {
    document.elementFromPoint(10, y).dispatchEvent(new MouseEvent('mouseup', { button: 2, buttons: 1, clientX: 10, clientY: y, bubbles: true }));
  }, target.y);
  assert.deepEqual(await app.rowTexts(), ['B', 'C', 'A']);
  await app.page.mouse.up();
  assert.deepEqual(await app.rowTexts(), ['B', 'C', 'A']);
  assert.equal(await undoCount(app), 1);
});

test('a drag keeps the focus where it was and selects no text', async (t) => {
  const app = await openDay(t, 'A', 'B', 'C');
  await app.page.focus('#new-task-input');
  await app.page.keyboard.type('draft');
  await pressGrip(app, 'C');
  const target = await rowPoint(app, 'A', 0.25);
  await app.page.mouse.move(target.x, target.y, { steps: 6 });
  await app.page.mouse.up();
  assert.deepEqual(await app.rowTexts(), ['C', 'A', 'B']);
  assert.deepEqual(await app.evaluate(() => [document.activeElement.id, String(getSelection())]), ['new-task-input', '']);
  assert.equal(await app.page.inputValue('#new-task-input'), 'draft');
});

test('one undo after a drop restores the earlier order, on screen and in the store', async (t) => {
  const app = await openDay(t, 'A', 'B', 'C');
  await pressGrip(app, 'A');
  const target = await belowList(app);
  await app.page.mouse.move(target.x, target.y, { steps: 5 });
  await app.page.mouse.up();
  assert.deepEqual(await app.rowTexts(), ['B', 'C', 'A']);
  await app.page.keyboard.press('Control+z');
  assert.deepEqual(await app.rowTexts(), ['A', 'B', 'C']);
  assert.deepEqual(await storedOrder(app), ['A', 'B', 'C']);
});

test('keys work during a held drag: Alt+Down moves rows under it, and after a day step its drop changes nothing', async (t) => {
  const app = await openDay(t, 'A', 'B', 'C');
  await app.evaluate(() => selectTask(1));
  await pressGrip(app, 'C');
  await app.page.keyboard.press('Alt+ArrowDown');
  assert.deepEqual(await app.rowTexts(), ['B', 'A', 'C']);
  const target = await rowPoint(app, 'B', 0.25);
  await app.page.mouse.move(target.x, target.y, { steps: 4 });
  await app.page.mouse.up();
  assert.deepEqual(await app.rowTexts(), ['C', 'B', 'A']);
  assert.deepEqual(await storedOrder(app), ['C', 'B', 'A']);
  assert.equal(await undoCount(app), 2);

  await pressGrip(app, 'B');
  await app.page.keyboard.press('ArrowRight');
  await app.page.mouse.move(target.x, target.y + 40, { steps: 4 });
  await app.page.mouse.up();
  await app.page.keyboard.press('ArrowLeft');
  assert.deepEqual(await app.rowTexts(), ['C', 'B', 'A']);
  assert.deepEqual(await storedOrder(app), ['C', 'B', 'A']);
  assert.equal(await undoCount(app), 2);
});

test('a drag held while its day\'s list is replaced drops nothing; one held while the list changes in place drops as usual', async (t) => {
  const day = (...texts) => ({ tasks: texts.map((text, i) => ({ id: i + 1, text, completed: false })) });
  // The imported day holds the ids of the one the drag began on.
  const importSameIds = async (app) => {
    await app.page.keyboard.press('Enter');
    await app.evaluate((text) => window.__qivBackup.choose([text]), JSON.stringify({ version: 2, globalTaskIdCounter: 3, store: { '2025-01-08': day('X', 'Y', 'Z') } }));
    await app.page.waitForSelector('#confirm-overlay:not([hidden])');
    await app.page.keyboard.press('ArrowRight');
    await app.page.keyboard.press('Enter');
  };
  const tickB = async (app) => {
    await app.row('B').locator('input').check();
    // The checkbox keeps the focus, and keys typed there are its own; a press on a grip takes no focus.
    await app.page.keyboard.press('Escape');
  };
  const press = (...keys) => async (app) => {
    for (const key of keys) await app.page.keyboard.press(key);
  };
  // [case, what comes before the drag of A, what the keyboard does while it is held, the rows
  // [text, ticked] before the drop, the rows after it (null: as before it, with nothing stored or
  // recorded)]
  const CASES = [
    ['an import confirmed from the keyboard', (app) => app.page.focus('#import-btn'), importSameIds,
      [['X', false], ['Y', false], ['Z', false]], null],
    ['an import, then Ctrl+Z back to a list like the one the drag began on', (app) => app.page.focus('#import-btn'),
      async (app) => {
        await importSameIds(app);
        await app.page.keyboard.press('Control+z');
      },
      [['A', false], ['B', false], ['C', false]], null],
    ['Ctrl+Z of a tick', tickB, press('Control+z'), [['A', false], ['B', false], ['C', false]], null],
    ['Ctrl+Y of an undone tick', async (app) => {
      await tickB(app);
      await app.page.keyboard.press('Control+z');
    }, press('Control+y'), [['A', false], ['B', true], ['C', false]], null],
    ['Enter on the selected row', press('ArrowDown', 'ArrowDown'), press('Enter'),
      [['A', false], ['B', true], ['C', false]], [['B', true], ['C', false], ['A', false]]],
    ['Delete on the selected row, confirmed from the keyboard', press('ArrowUp'), press('Delete', 'ArrowRight', 'Enter'),
      [['A', false], ['B', false]], [['B', false], ['A', false]]],
    ['a step to the next day and back', async () => {}, press('ArrowRight', 'ArrowLeft'),
      [['A', false], ['B', false], ['C', false]], [['B', false], ['C', false], ['A', false]]],
    // "Mark all" draws the list anew: the task's new row is the one that moves, shown once.
    ['"Mark all" from its button, reached from the keyboard', (app) => app.page.focus('#mark-all-btn'), press('Enter'),
      [['A', true], ['B', true], ['C', true]], [['B', true], ['C', true], ['A', true]]],
  ];
  const shown = async (app) => (await app.rows()).map((r) => [r.text, r.completed]);
  const state = async (app) => [await app.readStore(), await app.evaluate(() => [undoStack.length, redoStack.length])];
  for (const [name, prepare, change, rowsBefore, rowsAfter] of CASES) {
    await t.test(name, async (st) => {
      const app = await qiv.open(st, { storage: { [STORE_KEY]: { '2025-01-08': day('A', 'B', 'C') } } });
      await hookBackupFiles(app);
      await settleRows(app);
      await prepare(app);
      await pressGrip(app, 'A');
      await change(app);
      await settleRows(app);
      assert.deepEqual(await shown(app), rowsBefore, name);
      const before = await state(app);
      const target = await belowList(app);
      await app.page.mouse.move(target.x, target.y, { steps: 4 });
      if (rowsAfter === null) assert.deepEqual(await marks(app), [], `${name}: no mark`);
      await app.page.mouse.up();
      assert.deepEqual(await marks(app), [], name);
      assert.equal(await app.page.$$eval('#task-list > li', (lis) => lis.length), rowsBefore.length, `${name}: each row once`);
      if (rowsAfter === null) {
        assert.deepEqual(await shown(app), rowsBefore, name);
        assert.deepEqual(await state(app), before, `${name}: nothing stored or recorded`);
        return;
      }
      assert.deepEqual(await shown(app), rowsAfter, name);
      assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((x) => [x.text, x.completed]), rowsAfter, `${name}: stored`);
      assert.equal(await undoCount(app), before[1][0] + 1, `${name}: one step`);
    });
  }
});

test('a drag held while the day changes under it drops nothing there, whatever ids that day holds', async (t) => {
  const day = (...texts) => ({ tasks: texts.map((text, i) => ({ id: i + 1, text, completed: false })) });
  // [case, the stored days, what brings the viewed day's A, B, C up before the drag, what changes
  // the day under the drag to one with X, Y, Z, ids 1 to 3 when stored or imported]
  const CASES = [
    ['ArrowRight onto the next day', { '2025-01-08': day('A', 'B', 'C'), '2025-01-09': day('X', 'Y', 'Z') },
      async () => {}, (app) => app.page.keyboard.press('ArrowRight')],
    ['Ctrl+Z back to the day of the last change', { '2025-01-07': day('X', 'Y', 'Z'), '2025-01-08': day('A', 'B', 'C') },
      async (app) => {
        await app.page.click('#prevDay');
        await app.row('X').locator('input').check();
        await app.page.click('#nextDay');
      }, (app) => app.page.keyboard.press('Control+z')],
    // The imported day holds the ids of the day before the import: the day alone tells them apart.
    ['Ctrl+Z back to the day of an import, its store from before it', { '2025-01-07': day('X', 'Y', 'Z') },
      async (app) => {
        await app.page.click('#prevDay');
        await hookBackupFiles(app);
        await importBackup(app, JSON.stringify({ '2025-01-08': day('A', 'B', 'C') }));
        await app.page.click('#confirm-delete');
        await app.page.click('#nextDay');
      }, (app) => app.page.keyboard.press('Control+z')],
  ];
  for (const [name, stored, prepare, change] of CASES) {
    await t.test(name, async (st) => {
      const app = await qiv.open(st, { storage: { [STORE_KEY]: stored } });
      await prepare(app);
      await settleRows(app);
      assert.deepEqual(await app.rowTexts(), ['A', 'B', 'C'], name);
      await pressGrip(app, 'A');
      await change(app);
      await settleRows(app);
      assert.deepEqual(await app.rowTexts(), ['X', 'Y', 'Z'], name);
      const before = [await app.readStore(), await app.evaluate(() => [undoStack.length, redoStack.length])];
      const target = await belowList(app);
      await app.page.mouse.move(target.x, target.y, { steps: 4 });
      await app.page.mouse.up();
      assert.deepEqual(await app.rowTexts(), ['X', 'Y', 'Z'], name);
      assert.deepEqual([await app.readStore(), await app.evaluate(() => [undoStack.length, redoStack.length])], before, name);
      assert.deepEqual(await marks(app), [], name);
    });
  }
});

// Touch, one level down: the facade's drivers have no touch input on both engines, so the handlers
// get TouchEvents built in the page. A Touch is built where the engine can, else a plain record.
function installTouch(app) {
  return app.evaluate(() => {
    window.__touch = (type, selector, clientY) => {
      const target = typeof selector === 'string' ? document.querySelector(selector) : selector;
      const init = { identifier: 7, target, clientX: 10, clientY };
      let point;
      try { point = new Touch(init); } catch { point = init; }
      const touches = type === 'touchend' ? [] : [point];
      let event;
      try {
        event = new TouchEvent(type, { bubbles: true, cancelable: true, touches, targetTouches: touches, changedTouches: [point] });
      } catch {
        event = new Event(type, { bubbles: true, cancelable: true });
        Object.defineProperty(event, 'touches', { value: touches });
        Object.defineProperty(event, 'changedTouches', { value: [point] });
      }
      target.dispatchEvent(event);
      return event.defaultPrevented;
    };
  });
}

function touch(app, type, selector, clientY) {
  return app.evaluate(([kind, sel, y]) => window.__touch(kind, sel, y), [type, selector, clientY]);
}

const gripOf = (id) => `#task-list > li[data-task-id="${id}"] .task-grip`;

test('a touch drag on a grip marks as it moves, never lets the page pan, and drops at the end', async (t) => {
  const app = await openDay(t, 'A', 'B', 'C', 'D');
  await installTouch(app);
  await tagRows(app);
  assert.equal(await app.page.$eval('.task-grip', (grip) => getComputedStyle(grip).touchAction), 'none');

  assert.equal(await touch(app, 'touchstart', gripOf(1), (await gripCentre(app, 'A')).y), false, 'the start prevents nothing');
  assert.deepEqual(await marks(app), [], 'no class before the first move');

  const steps = [
    // A change of mark takes `dragging` away until the next move.
    [(await rowPoint(app, 'C', 0.75)).y, [['C', 'drag-after']]],
    [(await rowPoint(app, 'C', 0.8)).y, [['A', 'dragging'], ['C', 'drag-after']]],
    [(await rowPoint(app, 'D', 0.25)).y, [['D', 'drag-before']]],
    [(await rowPoint(app, 'D', 0.3)).y, [['A', 'dragging'], ['D', 'drag-before']]],
  ];
  for (const [y, expected] of steps) {
    assert.equal(await touch(app, 'touchmove', gripOf(1), y), true, 'the move keeps the page from panning');
    assert.deepEqual(await marks(app), expected);
  }
  assert.equal(await touch(app, 'touchend', gripOf(1), steps[3][0]), true, 'the end sends no mouse press of its own');
  assert.deepEqual(await app.rowTexts(), ['B', 'C', 'A', 'D']);
  assert.deepEqual(await marks(app), []);
  assert.deepEqual(await storedOrder(app), ['B', 'C', 'A', 'D']);
  assert.equal(await undoCount(app), 1);
  assert.deepEqual(await app.page.$$eval('#task-list > li', (lis) => lis.map((li) => li.dataset.kept)), ['B', 'C', 'A', 'D']);

  // A touch that begins outside a grip is the page's own: it scrolls and moves nothing.
  const label = '#task-list > li[data-task-id="2"] label';
  assert.equal(await touch(app, 'touchstart', label, 10), false);
  assert.equal(await touch(app, 'touchmove', label, 300), false);
  assert.equal(await touch(app, 'touchend', label, 300), false);
  assert.deepEqual(await app.rowTexts(), ['B', 'C', 'A', 'D']);
  assert.equal(await undoCount(app), 1);
});

test('a touch at exactly the middle of a row drops before it; a tap on a grip acts as a press and release', async (t) => {
  const app = await openDay(t, 'A', 'B', 'C');
  await installTouch(app);
  // Touch points keep fractions of a pixel, so the exact middle can be hit.
  const middle = await app.row('C').evaluate((li) => { const box = li.getBoundingClientRect(); return box.top + box.height / 2; });
  await touch(app, 'touchstart', gripOf(1), 0);
  await touch(app, 'touchmove', gripOf(1), middle);
  assert.deepEqual(await marks(app), [['C', 'drag-before']]);
  await touch(app, 'touchend', gripOf(1), middle);
  assert.deepEqual(await app.rowTexts(), ['B', 'A', 'C']);
  assert.equal(await undoCount(app), 1);

  for (const [id, steps] of [[2, 2], [3, 2]]) {
    const y = await app.page.$eval(gripOf(id), (grip) => { const box = grip.getBoundingClientRect(); return box.top + box.height / 2; });
    await touch(app, 'touchstart', gripOf(id), y);
    await touch(app, 'touchend', gripOf(id), y);
    assert.deepEqual(await app.rowTexts(), ['B', 'A', 'C'], `tap on ${id}`);
    assert.equal(await undoCount(app), steps, `tap on ${id}`);
  }
});

test('mouse and touch share one drag: a cancelled touch is dropped by the next mouse release', async (t) => {
  const app = await openDay(t, 'A', 'B', 'C');
  await installTouch(app);
  const target = await rowPoint(app, 'B', 0.75);
  await touch(app, 'touchstart', gripOf(1), 0);
  await touch(app, 'touchmove', gripOf(1), target.y);
  await touch(app, 'touchcancel', gripOf(1), target.y);
  assert.deepEqual(await marks(app), [['B', 'drag-after']]);
  // Pressed beside the list, so that the click ticks no row.
  await app.page.mouse.move(2, target.y);
  await app.page.mouse.down();
  await app.page.mouse.up();
  assert.deepEqual(await app.rowTexts(), ['B', 'A', 'C']);
  assert.deepEqual(await marks(app), []);
  assert.equal(await undoCount(app), 1);
});

test('dragging the row that holds an open edit ends the edit first, as leaving its field does, then moves the row', async (t) => {
  const app = await openDay(t, 'A', 'B', 'C');
  await app.row('B').click({ button: 'right', position: { x: 12, y: 6 } });
  await app.page.click('#context-menu [data-action="edit"]');
  await app.page.waitForSelector('#task-list .inline-edit');
  // The field holds the text selected: typing replaces it.
  await app.page.keyboard.type('bee');
  // While the field stands in for its label the row reads as no text: find the grip by the task's id.
  const grip = await app.page.locator('#task-list > li[data-task-id="2"] > .task-grip').boundingBox();
  await app.page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
  await app.page.mouse.down();
  const target = await belowList(app);
  await app.page.mouse.move(target.x, target.y, { steps: 4 });
  await app.page.mouse.up();

  assert.deepEqual(await app.evaluate(() => [document.querySelectorAll('.inline-edit').length, inlineEdit]), [0, null]);
  assert.deepEqual(await app.rowTexts(), ['A', 'C', 'bee']);
  assert.deepEqual(await storedOrder(app), ['A', 'C', 'bee']);
  assert.equal(await app.row('bee').locator('.task-delete').evaluate((b) => b.getAttribute('aria-label')), 'Remove "bee"');
  // The edit is a step of its own, before the move's: one undo puts the row back, edited.
  assert.equal(await undoCount(app), 2);
  await app.page.keyboard.press('Control+z');
  assert.deepEqual(await app.rowTexts(), ['A', 'bee', 'C']);
  await app.page.keyboard.press('Control+z');
  assert.deepEqual(await storedOrder(app), ['A', 'B', 'C']);
});

// The grip's six dots, each a 3 px disc: its offset from the first disc, which lies in the grip's
// content box; two columns 7 px apart, three rows 5 px apart.
const GRIP_DOTS = [[0, 0], [0, 5], [0, 10], [7, 0], [7, 5], [7, 10]];

// The centre of each dot of a row's grip, in viewport coordinates.
function dotCentres(app, id) {
  return app.page.$eval(gripOf(id), (grip, dots) => {
    const box = grip.getBoundingClientRect();
    const style = getComputedStyle(grip);
    const left = box.left + parseFloat(style.paddingLeft);
    const top = box.top + parseFloat(style.paddingTop);
    return dots.map(([dx, dy]) => ({ x: left + dx + 1.5, y: top + dy + 1.5 }));
  }, GRIP_DOTS);
}

// A press on a dot, a move below the list and a release there, by each kind of input: on
// WebKitGTK the mouse is the X server's, so that the engine hit-tests it as it would a user's; a
// touch goes to whatever the engine finds at the dot.
const PRESS_WAYS = {
  async mouse(app, dot, below) {
    if (qiv.engine !== 'webkit') {
      await app.page.mouse.move(dot.x, dot.y);
      await app.page.mouse.down();
      await app.page.mouse.move(below.x, below.y, { steps: 4 });
      await app.page.mouse.up();
      return;
    }
    const xdotool = await xPointer(app);
    await app.evaluate(() => {
      window.__qivReleased = 0;
      window.addEventListener('mouseup', () => { window.__qivReleased += 1; }, true);
    });
    xdotool('mousemove', ...xdotool.at(dot.x, dot.y), 'mousedown', 1);
    xdotool('mousemove', ...xdotool.at(dot.x, (dot.y + below.y) / 2), 'mousemove', ...xdotool.at(below.x, below.y), 'mouseup', 1);
    await app.page.waitForFunction(() => window.__qivReleased > 0);
  },
  async touch(app, dot, below) {
    await installTouch(app);
    await app.evaluate(([x, y, endY]) => {
      const target = document.elementFromPoint(x, y);
      window.__touch('touchstart', target, y);
      window.__touch('touchmove', target, endY);
      window.__touch('touchend', target, endY);
    }, [dot.x, dot.y, below.y]);
  },
};

test('a press on any of the grip\'s six dots drags the row, by mouse and by touch, and selects no text', async (t) => {
  // Each row an occurrence, so that each has a badge whose text a stray drag would select.
  const rules = ['A', 'B', 'C'].map((text, i) => ({ id: `r_${i + 1}`, text, type: 'daily', created: '2025-01-01' }));
  const day = storedToday(rules.map((rule, i) => ({ id: i + 1, text: rule.text, completed: false, recurringId: rule.id })), rules);
  for (const [way, press] of Object.entries(PRESS_WAYS)) {
    for (const [i, [dx, dy]] of GRIP_DOTS.entries()) {
      const name = `${way}, the dot at (${dx}, ${dy})`;
      await t.test(name, async (st) => {
        const app = await qiv.open(st, day);
        await settleRows(app);
        const dot = (await dotCentres(app, 1))[i];
        await press(app, dot, await belowList(app));
        const seen = { order: await app.rowTexts(), stored: await storedOrder(app), selected: await app.evaluate(() => String(getSelection())) };
        assert.deepEqual(seen, { order: ['B', 'C', 'A'], stored: ['B', 'C', 'A'], selected: '' }, name);
      });
    }
  }
});
