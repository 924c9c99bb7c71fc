'use strict';
// The task menu of a day-list row: its items, its place in the window, how it closes, the in-place
// edit of a task's text, and its two deletes.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY } = require('./support/page');
const { storedToday } = require('./support/fixtures');
const { xPointer } = require('./support/x_input');

const qiv = useQiv();

const RULE = { id: 'r_1', text: 'Water', type: 'daily', created: '2025-01-01' };

// A plain task, an occurrence of RULE and one of a deleted rule.
const mixedDay = () => storedToday([
  { id: 1, text: 'Plain', completed: false },
  { id: 2, text: 'Water', completed: true, recurringId: 'r_1' },
  { id: 3, text: 'Orphan', completed: false, recurringId: 'r_gone' },
], [RULE]);

const menu = (app) => app.page.$eval('#context-menu', (m) => ({
  open: !m.hidden,
  items: [...m.children].filter((li) => getComputedStyle(li).display !== 'none').map((li) => li.textContent),
}));
const menuBox = (app) => app.page.$eval('#context-menu', (m) => {
  const box = m.getBoundingClientRect();
  return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };
});
const selected = (app) => app.evaluate(() => [selectedTaskId, [...document.querySelectorAll('#task-list > .selected')].map((li) => li.dataset.taskId)]);
const steps = (app) => app.evaluate(() => undoStack.length);
// At a row's left end, so that the open menu leaves the middle of the rows below it free.
const openMenu = (app, text) => app.row(text).click({ button: 'right', position: { x: 12, y: 6 } });
const ACTIONS = { Edit: 'edit', 'Delete this occurrence': 'delete', 'Delete all future': 'delete-recurring' };
const choose = (app, item) => app.page.click(`#context-menu [data-action="${ACTIONS[item]}"]`);
const watchOwnMenu = (app) => app.evaluate(() => window.addEventListener('contextmenu', (e) => { window.__ownMenuKept = e.defaultPrevented; }));
const dialogText = (app) => app.page.$eval('#confirm-overlay', (o) => (o.hidden ? null
  : [o.querySelector('#confirm-title').textContent, o.querySelector('#confirm-message').textContent, o.querySelector('#confirm-delete').textContent]));

test('the menu offers Edit and one delete on a plain task, and "Delete all future" on any occurrence', async (t) => {
  const app = await qiv.open(t, mixedDay());
  await watchOwnMenu(app);
  // Bottom row first: each right click moves the open menu to the row above it.
  const cases = [
    ['Orphan', 3, ['Edit', 'Delete this occurrence', 'Delete all future']],
    ['Water', 2, ['Edit', 'Delete this occurrence', 'Delete all future']],
    ['Plain', 1, ['Edit', 'Delete this occurrence']],
  ];
  for (const [text, id, items] of cases) {
    await openMenu(app, text);
    assert.deepEqual(await menu(app), { open: true, items }, text);
    assert.deepEqual(await selected(app), [id, [String(id)]], text);
    assert.equal(await app.evaluate(() => window.__ownMenuKept), true, text);
  }
});

test('a right click off the rows opens nothing and leaves an open menu where it is', async (t) => {
  const app = await qiv.open(t, mixedDay());
  await watchOwnMenu(app);
  for (const target of ['h1', '#new-task-input', '.controls']) {
    await app.page.click(target, { button: 'right' });
    assert.equal(await app.evaluate(() => window.__ownMenuKept), false, target);
  }
  assert.equal((await menu(app)).open, false);

  await openMenu(app, 'Water');
  const box = await menuBox(app);
  await app.page.click('h1', { button: 'right' });
  assert.deepEqual(await menuBox(app), box);
  assert.equal((await menu(app)).open, true);

  await app.restart({ storage: { [STORE_KEY]: { '2025-01-08': { tasks: [] } } } });
  await watchOwnMenu(app);
  await app.page.click('#task-list > .empty-state', { button: 'right' });
  assert.equal((await menu(app)).open, false);
  assert.equal(await app.evaluate(() => window.__ownMenuKept), false);
});

test('the menu opens at the pointer and is pushed in from the right and bottom edges only', async (t) => {
  const app = await qiv.open(t, mixedDay());
  const row = await app.row('Plain').boundingBox();
  const [x, y] = [Math.round(row.x + 40), Math.round(row.y + 10)];
  await app.page.mouse.click(x, y, { button: 'right' });
  const atPointer = await menuBox(app);
  assert.deepEqual([atPointer.left, atPointer.top], [x, y]);
  assert.ok(atPointer.width >= 130);

  // The week and month views open it with a plain record at a row's corner.
  const openAt = (x, y) => app.evaluate(([cx, cy]) => showContextMenu({ clientX: cx, clientY: cy, preventDefault() {} }, 2), [x, y]);
  // Its size is what the window lets it have at the top left; the clamp keeps its right and bottom edges in.
  const cases = [
    [[10, 20], 1000, 800, 'at the point'],
    [[995, 20], 1000, 800, 'pushed left'],
    [[10, 799], 1000, 800, 'pushed up'],
    [[999, 799], 1000, 800, 'pushed left and up'],
    [[60, 30], 400, 60, 'outside at the top'],
  ];
  for (const [[x, y], w, h, name] of cases) {
    await app.page.setViewportSize({ width: w, height: h });
    await openAt(x, y);
    const box = await menuBox(app);
    assert.deepEqual([box.left, box.top], [Math.min(x, w - box.width), Math.min(y, h - box.height)], name);
    assert.ok(box.right <= w && box.bottom <= h, name);
  }
  // A window lower than the menu leaves its top edge outside.
  assert.ok((await menuBox(app)).top < 0);
});

test('the menu closes on a click outside it (which still acts), on Escape anywhere, and on an item', async (t) => {
  const app = await qiv.open(t, mixedDay());
  await openMenu(app, 'Water');
  await app.page.click('#context-menu', { position: { x: 2, y: 2 } });
  assert.equal((await menu(app)).open, true, 'a click on the padding');
  await openMenu(app, 'Plain');
  assert.deepEqual(await selected(app), [1, ['1']], 'a right click on another row moves it');

  await app.page.click('#nextDay');
  assert.equal((await menu(app)).open, false);
  assert.equal(await app.viewedDateKey(), '2025-01-09');
  await app.page.click('#prevDay');

  await openMenu(app, 'Plain');
  await app.page.focus('#new-task-input');
  await app.page.keyboard.press('Escape');
  assert.equal((await menu(app)).open, false, 'Escape in a text field');

  await openMenu(app, 'Plain');
  await choose(app, 'Edit');
  assert.equal((await menu(app)).open, false);
  assert.equal(await app.page.inputValue('#task-list .inline-edit'), 'Plain');
});

test('a redraw leaves the menu open with nothing selected, and then every item only closes it', async (t) => {
  const app = await qiv.open(t, mixedDay());
  for (const item of ['Edit', 'Delete this occurrence', 'Delete all future']) {
    await openMenu(app, 'Water');
    // A change of day by key redraws the list; the key map's step is the period step.
    await app.evaluate(() => changePeriod('next'));
    assert.equal((await menu(app)).open, true, item);
    await choose(app, item);
    assert.deepEqual(await menu(app), { open: false, items: ['Edit', 'Delete this occurrence', 'Delete all future'] }, item);
    assert.equal(await dialogText(app), null, item);
    assert.equal(await app.page.$$eval('.inline-edit', (els) => els.length), 0, item);
    await app.evaluate(() => changePeriod('prev'));
  }
  assert.equal(await steps(app), 0);
});

test('with the menu open, a row\'s × asks under it, and one Escape closes both', async (t) => {
  const app = await qiv.open(t, mixedDay());
  await openMenu(app, 'Water');
  await app.row('Plain').locator('.task-delete').click();
  assert.equal((await menu(app)).open, true);
  assert.deepEqual(await dialogText(app), ['Delete this task?', 'Delete this task?', 'Delete']);
  await app.page.keyboard.press('Escape');
  assert.equal((await menu(app)).open, false);
  assert.equal(await dialogText(app), null);
  assert.deepEqual(await app.rowTexts(), ['Plain', 'Water', 'Orphan']);
});

// Opens the edit of `text`, types `typed` over it and ends it with `end`.
async function editRow(app, text, typed, end) {
  await openMenu(app, text);
  await choose(app, 'Edit');
  const field = await app.page.evaluate(() => {
    const input = document.activeElement;
    return [input.className, input.selectionStart, input.selectionEnd, input.value.length];
  });
  assert.deepEqual(field, ['inline-edit', 0, field[3], field[3]], 'the field has the focus and all its text selected');
  await app.page.fill('#task-list .inline-edit', typed);
  if (end === 'blur') await app.page.click('h1');
  else await app.page.keyboard.press(end);
}

test('an edit ends on Enter, Escape or leaving the field; only a changed, non-empty text is kept, as one step', async (t) => {
  const cases = [
    // typed, end, shown afterwards, stored, steps
    ['  Run 5 km  ', 'Enter', 'Run 5 km', 'Run 5 km', 1],
    ['Something else', 'Escape', 'Plain', 'Plain', 0],
    ['    ', 'Enter', 'Plain', 'Plain', 0],
    ['', 'Enter', 'Plain', 'Plain', 0],
    ['Plain', 'Enter', 'Plain', 'Plain', 0],
    ['Left the field', 'blur', 'Left the field', 'Left the field', 1],
  ];
  const app = await qiv.open(t, mixedDay());
  for (const [typed, end, shown, stored, stepCount] of cases) {
    const name = `${JSON.stringify(typed)} ${end}`;
    await app.restart(mixedDay());
    await app.recordStorageWrites();
    await editRow(app, 'Plain', typed, end);
    assert.deepEqual((await app.rows())[0], { id: 1, text: shown, completed: false, badge: null }, name);
    assert.equal(await app.page.$$eval('.inline-edit', (els) => els.length), 0, name);
    assert.equal(await steps(app), stepCount, name);
    const writes = await app.storageWrites();
    assert.equal(writes.length, stepCount, name);
    assert.equal((await app.readStore())['2025-01-08'].tasks[0].text, stored, name);
    assert.deepEqual(await app.row(shown).evaluate((li) => [
      li.querySelector('.task-grip').getAttribute('aria-label'),
      li.querySelector('.task-delete').getAttribute('aria-label'),
    ]), [`Reorder "${shown}"`, `Remove "${shown}"`], name);
  }
});

test('an edit stores its text as it is written, with markup characters shown as typed', async (t) => {
  const text = '<img src=x onerror="window.hit=1"> & "quoted" <b>';
  const app = await qiv.open(t, mixedDay());
  await editRow(app, 'Plain', text, 'Enter');
  // The page writes on its own, just after the frame that shows the edit.
  await app.page.waitForFunction((expected) => JSON.parse(localStorage.getItem('qiv-store'))['2025-01-08'].tasks[0].text === expected, text);
  const row = await app.page.$eval('#task-list > li', (li) => ({
    label: li.querySelector('label').textContent,
    elements: li.querySelectorAll('img, b').length,
    remove: li.querySelector('.task-delete').getAttribute('aria-label'),
    hit: window.hit === 1,
  }));
  assert.deepEqual(row, { label: text, elements: 0, remove: `Remove "${text}"`, hit: false });
});

test('editing an occurrence renames its rule for days seeded later, keeps badge and tick, and undoes in one step', async (t) => {
  const app = await qiv.open(t, mixedDay());
  await app.page.click('#nextDay');
  await app.page.click('#prevDay');
  await editRow(app, 'Water', 'Water the plants', 'Enter');
  const row = await app.row('Water the plants').evaluate((li) => [...li.children].map((el) => el.className || el.localName));
  assert.deepEqual(row, ['task-grip', 'input', 'label', 'recurring-badge', 'task-delete']);
  assert.deepEqual((await app.rows())[1], { id: 2, text: 'Water the plants', completed: true, badge: 'DAILY' });

  for (const [step, expected] of [['#nextDay', 'Water'], ['#nextDay', 'Water the plants']]) {
    await app.page.click(step);
    assert.deepEqual(await app.rowTexts(), [expected]);
  }
  const store = await app.readStore();
  assert.equal(store.recurring[0].text, 'Water the plants');
  assert.equal(store['2025-01-09'].tasks[0].text, 'Water');

  await app.page.click('#undo-btn');
  const undone = await app.readStore();
  assert.equal(undone.recurring[0].text, 'Water');
  assert.equal(undone['2025-01-08'].tasks[1].text, 'Water');
  assert.equal(undone['2025-01-10'], undefined);
  assert.equal(await app.viewedDateKey(), '2025-01-08');
});

test('a stored text with blanks at its ends is rewritten trimmed when its edit ends, even on Escape', async (t) => {
  const app = await qiv.open(t, storedToday([{ id: 1, text: '  Padded ', completed: false }]));
  await openMenu(app, 'Padded');
  await choose(app, 'Edit');
  await app.page.keyboard.press('Escape');
  assert.deepEqual(await app.rowTexts(), ['Padded']);
  assert.equal(await steps(app), 1);
  assert.equal((await app.readStore())['2025-01-08'].tasks[0].text, 'Padded');
});

test('one edit at a time, and Undo pressed during an edit first ends it', async (t) => {
  const app = await qiv.open(t, mixedDay());
  const editing = () => app.page.$$eval('#task-list > li', (lis) => lis.map((li) => {
    const field = li.querySelector('.inline-edit');
    return field ? `[${field.value}]` : li.querySelector('label').textContent;
  }));
  await openMenu(app, 'Plain');
  await choose(app, 'Edit');
  await app.page.keyboard.press('End');
  await app.page.keyboard.type(' today');
  await openMenu(app, 'Orphan');
  await choose(app, 'Edit');
  assert.deepEqual(await editing(), ['Plain today', 'Water', '[Orphan]']);
  await app.evaluate(() => editTaskInline(1));
  assert.deepEqual(await editing(), ['[Plain today]', 'Water', 'Orphan']);
  await app.page.keyboard.press('Escape');
  assert.equal(await steps(app), 1);

  // Changed: the edit records its step and the undo takes exactly that back.
  await openMenu(app, 'Orphan');
  await choose(app, 'Edit');
  await app.page.keyboard.press('End');
  await app.page.keyboard.type(' renamed');
  await app.page.click('#undo-btn');
  assert.deepEqual(await editing(), ['Plain today', 'Water', 'Orphan']);
  await app.page.click('#redo-btn');
  assert.deepEqual(await editing(), ['Plain today', 'Water', 'Orphan renamed']);
  // Unchanged: the undo takes back the change before it.
  await openMenu(app, 'Orphan renamed');
  await choose(app, 'Edit');
  await app.page.click('#undo-btn');
  assert.deepEqual(await editing(), ['Plain today', 'Water', 'Orphan']);
  assert.equal(await steps(app), 1);
});

test('"Delete this occurrence" asks first; cancel keeps the row selected, confirm deletes it as one step', async (t) => {
  const cases = [
    ['Plain', 1, undefined],
    ['Water', 2, { r_1: true }],
  ];
  const app = await qiv.open(t, mixedDay());
  for (const [text, id, suppressed] of cases) {
    await app.restart(mixedDay());
    await openMenu(app, text);
    await choose(app, 'Delete this occurrence');
    assert.deepEqual(await dialogText(app), ['Delete this task?', 'Delete this occurrence?', 'Delete'], text);
    await app.page.click('#confirm-cancel');
    assert.deepEqual(await selected(app), [id, [String(id)]], text);
    assert.equal(await steps(app), 0, text);

    await openMenu(app, text);
    await choose(app, 'Delete this occurrence');
    await app.page.click('#confirm-delete');
    assert.ok(!(await app.rowTexts()).includes(text), text);
    assert.deepEqual(await selected(app), [null, []], text);
    assert.equal(await steps(app), 1, text);
    // Written on the page's own time.
    await app.page.waitForFunction((n) => JSON.parse(localStorage.getItem('qiv-store'))['2025-01-08'].tasks.length === n, 2);
    assert.deepEqual((await app.readStore())['2025-01-08'].suppressed, suppressed, text);
  }
  await app.page.click('#nextDay');
  await app.page.click('#prevDay');
  assert.deepEqual(await app.rowTexts(), ['Plain', 'Orphan']);
});

// Rule r_1 on days before, on and after the viewed day (8 January), with suppress marks.
function futureStore() {
  return {
    '2025-01-05': { tasks: [{ id: 1, text: 'Water', completed: true, recurringId: 'r_1' }], suppressed: {} },
    '2025-01-06': { tasks: [], suppressed: { r_1: true } },
    '2025-01-08': {
      tasks: [
        { id: 2, text: 'Plain', completed: false },
        { id: 3, text: 'Water', completed: false, recurringId: 'r_1' },
        { id: 4, text: 'Read', completed: false, recurringId: 'r_2' },
      ],
      suppressed: {},
    },
    '2025-01-09': { tasks: [{ id: 5, text: 'Water', completed: false, recurringId: 'r_1' }, { id: 6, text: 'Read', completed: false, recurringId: 'r_2' }] },
    '2025-01-10': { tasks: [{ id: 7, text: 'Read', completed: false, recurringId: 'r_2' }], suppressed: { r_1: true, r_2: true } },
    recurring: [RULE, { id: 'r_2', text: 'Read', type: 'daily', created: '2025-01-08' }],
  };
}

test('"Delete all future" takes the rule, its occurrences and marks from the viewed day on; one undo brings all back', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: futureStore() } });
  const before = await app.storageText(STORE_KEY);
  await openMenu(app, 'Water');
  await choose(app, 'Delete all future');
  assert.deepEqual(await dialogText(app), ['Delete this task?', 'Delete all future occurrences?', 'Delete']);
  await app.page.click('#confirm-cancel');
  assert.equal(await app.storageText(STORE_KEY), before);

  await openMenu(app, 'Water');
  await choose(app, 'Delete all future');
  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.rowTexts(), ['Plain', 'Read']);
  assert.equal(await steps(app), 1);
  const after = await app.readStore();
  const expected = futureStore();
  expected.recurring = [expected.recurring[1]];
  expected['2025-01-08'].tasks.splice(1, 1);
  expected['2025-01-09'].tasks.splice(0, 1);
  expected['2025-01-10'].suppressed = { r_2: true };
  assert.deepEqual(after, expected);

  // A day never stored gets no occurrence; an earlier one still offers the command for the gone rule.
  await app.evaluate(() => navigateToDay('2025-01-12'));
  assert.deepEqual(await app.rowTexts(), ['Read']);
  await app.evaluate(() => navigateToDay('2025-01-05'));
  assert.deepEqual(await app.rows(), [{ id: 1, text: 'Water', completed: true, badge: null }]);
  await openMenu(app, 'Water');
  await choose(app, 'Delete all future');
  await app.page.click('#confirm-delete');
  assert.equal(await app.page.textContent('#task-list'), 'No tasks for this day.');
  assert.equal(await steps(app), 2);

  await app.page.click('#undo-btn');
  await app.page.click('#undo-btn');
  assert.equal(await app.viewedDateKey(), '2025-01-08');
  assert.deepEqual(await app.rowTexts(), ['Plain', 'Water', 'Read']);
  const undone = await app.readStore();
  for (const key of Object.keys(futureStore())) assert.deepEqual(undone[key], futureStore()[key], key);
});

test('"Delete all future" with the selection moved to a plain task deletes that task alone', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: futureStore() } });
  await openMenu(app, 'Water');
  // The arrow keys move the selection while the menu stays open.
  await app.evaluate(() => selectTask(2));
  await choose(app, 'Delete all future');
  assert.deepEqual(await dialogText(app), ['Delete this task?', 'Delete all future occurrences?', 'Delete']);
  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.rowTexts(), ['Water', 'Read']);
  const store = await app.readStore();
  assert.equal(store.recurring.length, 2);
  assert.deepEqual(store['2025-01-09'], futureStore()['2025-01-09']);
  assert.equal(await steps(app), 1);
});

test('"Delete all future" on a day holding its rule twice clears both rows and both tasks', async (t) => {
  const store = futureStore();
  store['2025-01-08'].tasks.push({ id: 8, text: 'Water again', completed: false, recurringId: 'r_1' });
  const app = await qiv.open(t, { storage: { [STORE_KEY]: store } });
  await openMenu(app, 'Water again');
  await choose(app, 'Delete all future');
  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.rowTexts(), ['Plain', 'Read']);
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((task) => task.id), [2, 4]);
});

test('stored tasks with odd ids and rules of odd types work with the menu, the edit and the deletes', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        '2025-01-08': {
          tasks: [
            { id: 'seven', text: 'Text id', completed: false },
            { id: 2.5, text: 'Fraction id', completed: false, recurringId: 'r_odd' },
            { text: 'No id', completed: false, recurringId: 42 },
            { id: 9, text: 5, completed: false },
          ],
        },
        recurring: [{ id: 'r_odd', text: 'Fraction id', type: 'toString', created: '2025-01-01' }, { text: 'Rule without id', type: 'daily' }],
      },
    },
  });
  await editRow(app, 'Text id', 'Text id, edited', 'Enter');
  await editRow(app, 'Fraction id', 'Fraction, edited', 'Enter');
  await editRow(app, '5', 'Five', 'Enter');
  assert.deepEqual((await app.rows()).map((r) => [r.text, r.badge]),
    [['Text id, edited', null], ['Fraction, edited', ''], ['No id', null], ['Five', null]]);
  assert.equal((await app.readStore()).recurring[0].text, 'Fraction, edited');

  // Its rule id is 42, so "Delete all future" takes it and any other task of that id from today on.
  await openMenu(app, 'No id');
  assert.deepEqual((await menu(app)).items, ['Edit', 'Delete this occurrence', 'Delete all future']);
  await choose(app, 'Delete all future');
  await app.page.click('#confirm-delete');
  await openMenu(app, 'Fraction, edited');
  await choose(app, 'Delete this occurrence');
  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.rowTexts(), ['Text id, edited', 'Five']);
  assert.equal(await steps(app), 5);
  for (let i = 0; i < 5; i += 1) await app.page.click('#undo-btn');
  assert.deepEqual(await app.rowTexts(), ['Text id', 'Fraction id', 'No id', '5']);
});

// WebKitWebDriver cannot let go of a button other than the left one as itself: browser.js releases
// all input instead, which sends no release at all. So on WebKit the click also goes through the X
// server, as a real mouse's does, and the engine makes of it what it makes of a user's.
async function serverClick(app, selector, button, position) {
  await app.evaluate(() => {
    window.__qivServer = { released: 0 };
    window.addEventListener('auxclick', () => { window.__qivServer.released += 1; }, true);
  });
  const xdotool = await xPointer(app);
  const box = await app.page.locator(selector).boundingBox();
  const at = position || { x: box.width / 2, y: box.height / 2 };
  xdotool('mousemove', ...xdotool.at(box.x + at.x, box.y + at.y), 'click', { middle: 2, right: 3 }[button]);
  await app.page.waitForFunction(() => window.__qivServer.released > 0);
}

test('a press of the right or middle button never ticks, in any view; the right one opens the menu wherever on a row it lands', async (t) => {
  // Each view holds the same day: a plain task and an occurrence, both open.
  const dayStore = () => ({
    recurring: [RULE],
    '2025-01-08': { tasks: [{ id: 1, text: 'Plain', completed: false }, { id: 2, text: 'Water', completed: false, recurringId: 'r_1' }] },
  });
  const dayRow = (id) => `#task-list > li[data-task-id="${id}"]`;
  const cases = [
    // [view, selector, position in the element or none for its middle, the task under the pointer]
    ['day', `${dayRow(1)} > label`, null, 1],
    ['day', `${dayRow(2)} > label`, null, 2],
    ['day', `${dayRow(2)} > .recurring-badge`, null, 2],
    ['day', dayRow(1), { x: 12, y: 6 }, 1],
    ['week', '.kanban-task[data-task-id="2"] > label', null, 2],
    ['month', '.month-task[data-task-id="1"] > label', null, 1],
  ];
  const ways = qiv.engine === 'webkit' ? ['driver', 'X server'] : ['driver'];
  for (const way of ways) {
    for (const button of ['right', 'middle']) {
      for (const [view, selector, position, id] of cases) {
        const name = `${way}, ${button} button, ${view}: ${selector}`;
        // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
        await t.test(name, async (st) => {
          const app = await qiv.open(st, { storage: { [STORE_KEY]: dayStore() } });
          if (view !== 'day') await app.page.click(`.view-tab[data-view="${view}"]`);
          if (way === 'driver') await app.page.click(selector, { button, ...(position && { position }) });
          else await serverClick(app, selector, button, position);
          if (button === 'right') {
            await app.page.waitForSelector('#context-menu:not([hidden])');
            assert.equal(await app.page.isVisible('#view-day'), true, name);
            assert.deepEqual(await selected(app), [id, [String(id)]], name);
          } else {
            assert.equal((await menu(app)).open, false, name);
            assert.equal(await app.page.isVisible(`#view-${view}`), true, name);
          }
          // Nothing is ticked, on screen or in the store, and nothing is recorded.
          const ticked = await app.evaluate(() => [...document.querySelectorAll('input[type="checkbox"]')].filter((c) => c.checked).map((c) => c.id));
          assert.deepEqual(ticked, [], name);
          assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((x) => x.completed), [false, false], name);
          assert.equal(await steps(app), 0, name);
          // A left click outside still closes the open menu: its closing listener is not put off.
          if (button === 'right') {
            await app.page.click('h1');
            assert.equal((await menu(app)).open, false, name);
          }
        });
      }
    }
  }
});
