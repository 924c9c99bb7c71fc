'use strict';
// The day list: rows and their parts, the placeholder, adding, ticking, deleting and the selection.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY } = require('./support/page');

const qiv = useQiv();

function day(...texts) {
  return { tasks: texts.map((text, i) => ({ id: i + 1, text, completed: false })) };
}

function withToday(entry) {
  return { storage: { [STORE_KEY]: { '2025-01-08': entry } } };
}

function undoCount(app) {
  return app.evaluate(() => undoStack.length);
}

test('a row holds grip, checkbox, label, badge and delete button, in this order, with their labels', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        '2025-01-08': { tasks: [{ id: 5, text: 'Water', completed: true, recurringId: 'r_1' }] },
        recurring: [{ id: 'r_1', text: 'Water', type: 'daily', created: '2025-01-08' }],
      },
    },
  });
  const row = await app.page.$eval('#task-list > li', (li) => ({
    taskId: li.dataset.taskId,
    classes: [...li.classList].sort(),
    parts: [...li.children].map((el) => [el.localName, el.className, el.textContent]),
    grip: [li.children[0].getAttribute('aria-label'), li.children[0].title],
    checkbox: [li.children[1].type, li.children[1].id, li.children[1].checked],
    labelFor: li.children[2].htmlFor,
    badgeTitle: li.children[3].title,
    remove: li.children[4].getAttribute('aria-label'),
  }));
  assert.deepEqual(row, {
    taskId: '5',
    classes: ['completed', 'task-enter'],
    parts: [['span', 'task-grip', ''], ['input', '', ''], ['label', '', 'Water'], ['span', 'recurring-badge', 'DAILY'], ['button', 'task-delete', '×']],
    grip: ['Reorder "Water"', 'Drag to reorder, or select this task and press Alt+↑/↓'],
    checkbox: ['checkbox', 'task-5', true],
    labelFor: 'task-5',
    badgeTitle: 'Daily',
    remove: 'Remove "Water"',
  });
});

test('the placeholder stands alone in an empty day, gives way to the first task and returns after the last', async (t) => {
  const app = await qiv.open(t);
  const items = () => app.page.$$eval('#task-list > li', (lis) => lis.map((li) => li.className || li.textContent));
  assert.deepEqual(await items(), ['empty-state']);
  assert.equal(await app.page.textContent('.empty-state'), 'No tasks for this day.');
  await app.addTask('First');
  assert.deepEqual(await items(), ['task-enter']);
  await app.row('First').locator('.task-delete').click();
  await app.page.click('#confirm-delete');
  assert.deepEqual(await items(), ['empty-state']);
  assert.deepEqual((await app.readStore())['2025-01-08'], { tasks: [] });
});

test('a redraw staggers the entrance by 50 ms a row; an added row enters at once and the others keep theirs', async (t) => {
  const app = await qiv.open(t, withToday(day('A', 'B', 'C')));
  const delays = () => app.page.$$eval('#task-list > li', (lis) => lis.map((li) => [li.classList.contains('task-enter'), li.style.animationDelay]));
  assert.deepEqual(await delays(), [[true, '0ms'], [true, '50ms'], [true, '100ms']]);
  await app.evaluate(() => { document.querySelector('#task-list > li').dataset.kept = 'yes'; });
  await app.addTask('D');
  assert.deepEqual(await delays(), [[true, '0ms'], [true, '50ms'], [true, '100ms'], [true, '0ms']]);
  await app.row('B').locator('input').check();
  assert.equal(await app.page.$$eval('[data-kept]', (els) => els.length), 1);
});

test('adding trims the text, clears the field, keeps the focus and records one step; blanks add nothing', async (t) => {
  const app = await qiv.open(t);
  await app.page.fill('#new-task-input', '   Read a chapter \t ');
  await app.page.press('#new-task-input', 'Enter');
  assert.deepEqual(await app.rowTexts(), ['Read a chapter']);
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks, [{ id: 1, text: 'Read a chapter', completed: false }]);
  assert.equal(await app.page.inputValue('#new-task-input'), '');
  assert.equal(await app.evaluate(() => document.activeElement.id), 'new-task-input');
  assert.equal(await undoCount(app), 1);

  await app.page.fill('#new-task-input', '    ');
  await app.page.press('#new-task-input', 'Enter');
  await app.page.click('#add-task-button');
  assert.equal(await app.page.inputValue('#new-task-input'), '    ');
  assert.deepEqual(await app.rowTexts(), ['Read a chapter']);
  assert.equal(await undoCount(app), 1);

  await app.page.fill('#new-task-input', 'By button');
  await app.page.click('#add-task-button');
  assert.deepEqual(await app.rowTexts(), ['Read a chapter', 'By button']);
  assert.equal(await undoCount(app), 2);
});

test('adding with a recurrence shows the badge at once, resets the choice to Once, and is one step', async (t) => {
  const app = await qiv.open(t);
  for (const [type, badge, title] of [['daily', 'DAILY', 'Daily'], ['weekly', 'WEEKLY', 'Weekly'], ['monthly', 'MONTHLY', 'Monthly'], ['yearly', 'YEARLY', 'Yearly']]) {
    await app.addTask(`Every ${type}`, type);
    assert.deepEqual(await app.row(`Every ${type}`).locator('.recurring-badge').evaluate((el) => [el.textContent, el.title]), [badge, title]);
    assert.equal(await app.page.inputValue('#recurrence-select'), 'none');
  }
  assert.equal(await undoCount(app), 4);
  const store = await app.readStore();
  assert.deepEqual(store.recurring.map((r) => [r.type, r.created]), [['daily', '2025-01-08'], ['weekly', '2025-01-08'], ['monthly', '2025-01-08'], ['yearly', '2025-01-08']]);
  // The history step holds the store from before both the rule and the task.
  const before = await app.evaluate(() => undoStack[3].store);
  assert.equal(before.recurring.length, 3);
  assert.equal(before['2025-01-08'].tasks.length, 3);
});

test('markup characters in a task show as typed and build no elements', async (t) => {
  const text = '<b>bold</b> & "quoted" <img src=x onerror="window.hit=1"> \'x\'';
  const app = await qiv.open(t);
  await app.addTask(text);
  await app.reload();
  const row = await app.page.$eval('#task-list > li', (li) => ({
    label: li.querySelector('label').textContent,
    grip: li.querySelector('.task-grip').getAttribute('aria-label'),
    remove: li.querySelector('.task-delete').getAttribute('aria-label'),
    elements: li.querySelectorAll('b, img').length,
    hit: window.hit,
  }));
  assert.deepEqual(row, { label: text, grip: `Reorder "${text}"`, remove: `Remove "${text}"`, elements: 0, hit: undefined });
  assert.equal((await app.readStore())['2025-01-08'].tasks[0].text, text);
});

test('the checkbox and its label tick and untick, each one saved step; a click elsewhere on the row does nothing', async (t) => {
  const app = await qiv.open(t, withToday(day('A', 'B')));
  const state = async () => ({
    rows: (await app.rows()).map((r) => r.completed),
    classes: await app.page.$$eval('#task-list > li', (lis) => lis.map((li) => li.classList.contains('completed'))),
    stored: (await app.readStore())['2025-01-08'].tasks.map((task) => task.completed),
  });
  await app.row('A').locator('input').click();
  await app.row('B').locator('label').click();
  assert.deepEqual(await state(), { rows: [true, true], classes: [true, true], stored: [true, true] });
  await app.row('A').locator('label').click();
  assert.deepEqual(await state(), { rows: [false, true], classes: [false, true], stored: [false, true] });
  await app.row('B').locator('input').focus();
  await app.page.keyboard.press('Space');
  assert.deepEqual(await state(), { rows: [false, false], classes: [false, false], stored: [false, false] });
  assert.equal(await undoCount(app), 4);

  // A spot of the row that is none of its parts.
  const spot = await app.row('A').evaluate((li) => {
    const box = li.getBoundingClientRect();
    for (let x = Math.floor(box.right) - 3; x > box.left; x -= 2) {
      for (let y = Math.ceil(box.top) + 2; y < box.bottom - 2; y += 2) {
        if (document.elementFromPoint(x, y) === li) return { x, y };
      }
    }
    return null;
  });
  assert.ok(spot, 'the row has a spot outside its parts');
  await app.page.mouse.click(spot.x, spot.y);
  assert.deepEqual(await state(), { rows: [false, false], classes: [false, false], stored: [false, false] });
  assert.equal(await app.evaluate(() => selectedTaskId), null);
  assert.equal(await undoCount(app), 4);
});

test('ticking by id flips the task and its row; an unknown id changes and records nothing', async (t) => {
  const app = await qiv.open(t, withToday(day('A')));
  await app.evaluate(() => toggleTask(1));
  assert.deepEqual(await app.row('A').evaluate((li) => [li.querySelector('input').checked, li.className]), [true, 'task-enter completed']);
  await app.evaluate(() => toggleTask(1));
  assert.deepEqual(await app.row('A').evaluate((li) => [li.querySelector('input').checked, li.className]), [false, 'task-enter']);
  const before = await app.storageText(STORE_KEY);
  await app.evaluate(() => toggleTask(99));
  assert.equal(await app.storageText(STORE_KEY), before);
  assert.equal(await undoCount(app), 2);
});

test('deleting asks first; confirming removes the row and stores the day without it, as one step', async (t) => {
  const app = await qiv.open(t, withToday(day('A', 'B', 'C')));
  await app.row('B').locator('.task-delete').click();
  assert.equal(await app.page.textContent('#confirm-message'), 'Delete this task?');
  assert.deepEqual(await app.rowTexts(), ['A', 'B', 'C']);
  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.rowTexts(), ['A', 'C']);
  assert.deepEqual((await app.readStore())['2025-01-08'], { tasks: [{ id: 1, text: 'A', completed: false }, { id: 3, text: 'C', completed: false }] });
  assert.equal(await undoCount(app), 1);
  // The rows left are the same elements, their entrance not replayed.
  assert.deepEqual(await app.page.$$eval('#task-list > li', (lis) => lis.map((li) => li.style.animationDelay)), ['0ms', '100ms']);
});

test('the delete button of the selected row clears the selection before asking; another row\'s keeps it', async (t) => {
  const app = await qiv.open(t, withToday(day('A', 'B')));
  const selection = () => app.evaluate(() => [selectedTaskId, [...document.querySelectorAll('#task-list > .selected')].map((li) => li.dataset.taskId)]);

  await app.evaluate(() => selectTask(1));
  assert.deepEqual(await selection(), [1, ['1']]);
  await app.row('B').locator('.task-delete').click();
  assert.deepEqual(await selection(), [1, ['1']]);
  await app.page.click('#confirm-cancel');

  await app.row('A').locator('.task-delete').click();
  assert.deepEqual(await selection(), [null, []]);
  await app.page.click('#confirm-cancel');
  assert.deepEqual(await selection(), [null, []]);
  assert.deepEqual(await app.rowTexts(), ['A', 'B']);

  // Selection stays through adding and ticking; a redraw clears it.
  await app.evaluate(() => selectTask(2));
  await app.addTask('C');
  await app.row('A').locator('input').check();
  assert.deepEqual(await selection(), [2, ['2']]);
  await app.evaluate(() => clearSelection());
  assert.deepEqual(await selection(), [null, []]);
});

test('selecting a row scrolls it into view by the least movement', async (t) => {
  const texts = Array.from({ length: 40 }, (_, i) => `Task ${i + 1}`);
  const app = await qiv.open(t, { ...withToday(day(...texts)), viewport: { width: 800, height: 400 } });
  const visible = (id) => app.page.$eval(`#task-list > li[data-task-id="${id}"]`, (li) => {
    const box = li.getBoundingClientRect();
    // Rows sit on fractional pixels; a fraction past the edge still shows the row.
    return box.top >= -1 && box.bottom <= window.innerHeight + 1;
  });
  // The rows' staggered entrance moves them while it runs; measure the settled layout.
  await app.page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
  assert.equal(await visible(40), false);
  await app.evaluate(() => selectTask(40));
  assert.equal(await visible(40), true);
  const bottom = await app.page.$eval('#task-list > li[data-task-id="40"]', (li) => Math.round(li.getBoundingClientRect().bottom));
  assert.ok(Math.abs(bottom - 400) <= 2, `the row ends at the window's bottom edge (${bottom})`);
  const scrolled = await app.evaluate(() => window.scrollY);
  await app.evaluate(() => selectTask(39));
  assert.equal(await app.evaluate(() => window.scrollY), scrolled);
});
