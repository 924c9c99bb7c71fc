'use strict';
// The task store: first start, the stored text and its member order, corrupt stored text,
// task and rule ids, failed saves and the change history's snapshots.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, zonedTime, STORE_KEY, THEME_KEY, CORRUPTED_KEY } = require('./support/page');
const { hookBackupFiles, exportBackup, importBackup } = require('./support/backup_files');

const qiv = useQiv();

const CORRUPT_ALERT = 'Stored data was corrupted and has been reset. Use Import to restore from "qiv-corrupted-backup" in localStorage if needed.';
const SAVE_ALERT = 'Failed to save data. Your storage may be full.';
const LOAD_MS = zonedTime('2025-01-08T10:00', 'UTC').getTime();

test('first start with nothing stored writes only the present day, empty, and the light theme', async (t) => {
  const app = await qiv.open(t);
  assert.equal(await app.storageText(STORE_KEY), '{"2025-01-08":{"tasks":[]}}');
  assert.equal(await app.storageText(THEME_KEY), 'light');
  assert.equal(await app.storageText(CORRUPTED_KEY), null);
  assert.equal(await app.streak(), '');
  assert.deepEqual(await app.page.$$eval('#task-list > li', (items) => items.map((li) => [li.className, li.textContent])),
    [['empty-state', 'No tasks for this day.']]);
});

test('the store is written as compact JSON in first-insertion order, rules between older and newer days', async (t) => {
  const app = await qiv.open(t, {
    now: '2025-01-07T10:00',
    storage: {
      [STORE_KEY]: '{"2025-01-06":{"tasks":[]},"2025-01-07":{"tasks":[{"id":3,"text":"Stretch","completed":true}],"note":"kept"}}',
    },
  });
  await app.recordStorageWrites();
  await app.addTask('Café ☕ "5 km"', 'weekly');
  const ruleId = `r_${zonedTime('2025-01-07T10:00', 'UTC').getTime()}`;
  const rule = `{"id":"${ruleId}","text":"Café ☕ \\"5 km\\"","type":"weekly","created":"2025-01-07"}`;
  const day7 = (tasks) => `"2025-01-07":{"tasks":[{"id":3,"text":"Stretch","completed":true}${tasks}],"note":"kept"}`;

  // The rule and the task that made it reach storage in one write.
  const writes = (await app.storageWrites()).filter(([key]) => key === STORE_KEY).map(([, value]) => value);
  assert.deepEqual(writes, [
    `{"2025-01-06":{"tasks":[]},${day7(`,{"id":4,"text":"Café ☕ \\"5 km\\"","completed":false,"recurringId":"${ruleId}"}`)},"recurring":[${rule}]}`,
  ]);

  await app.page.click('#nextDay');
  const text = await app.storageText(STORE_KEY);
  assert.match(text, /"recurring":\[[^\]]*\],"2025-01-08":\{"tasks":\[\]\}\}$/);
  assert.deepEqual(Object.keys(JSON.parse(text)), ['2025-01-06', '2025-01-07', 'recurring', '2025-01-08']);
});

test('stored text that is not a store is copied aside, reported once, and replaced by an empty store', async (t) => {
  const corrupt = [
    'not json',
    '{"2025-01-01":{"tasks":[]}',
    'null',
    '42',
    '"a string"',
    'true',
    'false',
    '[]',
    '[{"tasks":[]}]',
    '{"2025-01-01":null}',
    '{"2025-01-01":[]}',
    '{"2025-01-01":"text"}',
    '{"2025-01-01":{"tasks":{}}}',
    '{"2025-01-01":{"tasks":"abc"}}',
    '{"2025-01-01":{"tasks":[null]}}',
    '{"2025-01-01":{"tasks":[{"id":1,"text":"a","completed":false},7]}}',
    '{"recurring":{}}',
    '{"recurring":"daily"}',
    '{"recurring":[null]}',
  ];
  const app = await qiv.open(t);
  for (const text of corrupt) {
    await app.restart({ storage: { [STORE_KEY]: text, [CORRUPTED_KEY]: null } });
    assert.deepEqual(app.takeAlerts(), [CORRUPT_ALERT], text);
    assert.equal(await app.storageText(CORRUPTED_KEY), text, text);
    assert.equal(await app.storageText(STORE_KEY), '{"2025-01-08":{"tasks":[]}}', text);
    assert.equal(await app.page.textContent('#task-list'), 'No tasks for this day.', text);
  }
});

test('stored text of the store shape is taken as it is, odd members included, but for an id that is no number', async (t) => {
  const accepted = [
    ['', '{"2025-01-08":{"tasks":[]}}'],
    ['{}', '{"2025-01-08":{"tasks":[]}}'],
    ['{"2025-01-08":{"note":"x"}}', '{"2025-01-08":{"note":"x","tasks":[]}}'],
    ['{"2025-01-08":{"tasks":null,"note":"x"}}', '{"2025-01-08":{"tasks":[],"note":"x"}}'],
    ['{"recurring":null,"someday":{"tasks":[]}}', '{"recurring":null,"someday":{"tasks":[]},"2025-01-08":{"tasks":[]}}'],
    ['{"2025-01-02":{"tasks":[{"id":"x","text":5}]}}', '{"2025-01-02":{"tasks":[{"id":1,"text":5}]},"2025-01-08":{"tasks":[]}}'],
  ];
  const app = await qiv.open(t);
  for (const [stored, expected] of accepted) {
    await app.restart({ storage: { [STORE_KEY]: stored } });
    assert.equal(await app.storageText(STORE_KEY), expected, stored);
    assert.equal(await app.storageText(CORRUPTED_KEY), null, stored);
  }
});

test('task ids continue from the largest stored id, which a reload hands out again once its task is gone', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        '2025-01-01': { tasks: [{ id: 7, text: 'a', completed: true }, { id: 41, text: 'b', completed: false }, { id: 12, text: 'c', completed: false }] },
      },
    },
  });
  await app.addTask('New');
  await app.addTask('Newer');
  assert.deepEqual((await app.rows()).map((r) => r.id), [42, 43]);
  assert.equal(await app.page.getAttribute('#task-list > li:first-child input', 'id'), 'task-42');

  for (const text of ['Newer', 'New']) {
    await app.row(text).locator('.task-delete').click();
    await app.page.click('#confirm-delete');
  }
  await app.reload();
  await app.addTask('Again');
  assert.deepEqual((await app.rows()).map((r) => [r.id, r.text]), [[42, 'Again']]);
});

test('new task ids are whole numbers that no task holds, whatever the largest id that start-up, an import or an undo brings', async (t) => {
  const open = (id, text) => ({ id, text, completed: false });
  // Each store holds a low id just above the counter an import leaves, and the largest id.
  const LARGEST = [
    ['2^53 - 1', 2 ** 53 - 1],
    ['2^53', 2 ** 53],
    ['1e21', 1e21],
    ['1.5e300', 1.5e300],
    ['a fraction', 7.5],
    ['a negative', -3],
  ];
  const storeWith = (largest) => ({ '2025-01-08': { tasks: [open(largest > 0 ? 2 : largest - 2, 'Low'), open(largest, 'Top')] } });
  const confirmImport = async (app, file) => {
    await hookBackupFiles(app);
    await importBackup(app, JSON.stringify(file));
    await app.page.click('#confirm-delete');
  };
  // [way, how the page comes to hold the store, whether the stored ids are the store's own]
  const WAYS = [
    ['start-up', (st, stored) => qiv.open(st, { storage: { [STORE_KEY]: stored } }), true],
    // The import gives ids too large to count on new ones of its own.
    ['import', async (st, stored) => {
      const app = await qiv.open(st, { storage: { [STORE_KEY]: { '2025-01-08': { tasks: [open(1, 'Before')] } } } });
      const largest = stored['2025-01-08'].tasks[1].id;
      await confirmImport(app, { version: 2, globalTaskIdCounter: largest, store: stored });
      return app;
    }, false],
    // The import sets the counter down to its file's; the undo brings the store's ids back.
    ['undo', async (st, stored) => {
      const app = await qiv.open(st, { storage: { [STORE_KEY]: stored } });
      await confirmImport(app, { version: 2, globalTaskIdCounter: 1, store: { '2025-01-08': { tasks: [open(1, 'Only')] } } });
      await app.page.click('#undo-btn');
      return app;
    }, true],
  ];
  const idsOf = (stored) => Object.values(stored).flatMap((entry) => entry.tasks.map((task) => task.id));
  for (const [way, start, keepsIds] of WAYS) {
    for (const [label, largest] of LARGEST) {
      // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
      await t.test(`${way}, largest ${label}`, async (st) => {
        const name = `${way}, largest ${label}`;
        const stored = storeWith(largest);
        const app = await start(st, stored);
        const before = await app.readStore();
        if (keepsIds) assert.deepEqual(before, stored, name);

        await app.addTask('First new');
        await app.addTask('Second new');
        const added = (await app.rows()).slice(-2).map((r) => r.id);
        for (const id of added) assert.ok(Number.isSafeInteger(id) && id > 0, `${name}: ${id} is a whole number`);
        const all = idsOf(await app.readStore());
        assert.equal(new Set(all).size, all.length, `${name}: every id once in ${all}`);

        await app.row('First new').locator('.task-delete').click();
        await app.page.click('#confirm-delete');
        const expected = { ...before, '2025-01-08': { tasks: [...before['2025-01-08'].tasks, open(added[1], 'Second new')] } };
        const rows = expected['2025-01-08'].tasks.map((task) => [task.id, task.text]);
        assert.deepEqual(await app.readStore(), expected, name);
        assert.deepEqual((await app.rows()).map((r) => [r.id, r.text]), rows, name);
        await app.reload();
        assert.deepEqual(await app.readStore(), expected, `${name}, reloaded`);
        assert.deepEqual((await app.rows()).map((r) => [r.id, r.text]), rows, `${name}, reloaded`);
      });
    }
  }
});

test('stores that mix an id at the limit with ids to renumber give each task an id of its own, through start-up, an import and an export imported again', async (t) => {
  const open = (id, text) => ({ id, text, completed: false });
  const LIMIT = Number.MAX_SAFE_INTEGER;
  // Ids 1 to 1000 but 500, held on another day: the free search has to step over them.
  const crowded = Array.from({ length: 1000 }, (_, i) => i + 1).filter((id) => id !== 500).map((id) => open(id, `Held ${id}`));
  // [case, store, the viewed day's task that is deleted]
  const STORES = [
    ['an id at the limit beside ids past it and a repeat', {
      '2025-01-07': { tasks: [open(3, 'Yesterday')] },
      '2025-01-08': { tasks: [open(LIMIT, 'Apples'), open(2 ** 53, 'Pears'), open(1e21, 'Plums'), open(3, 'Figs'), open(3, 'Limes')] },
    }, 'Pears'],
    ['repeated ids at the limit and past it', {
      '2025-01-08': { tasks: [open(LIMIT, 'Apples'), open(LIMIT, 'Pears'), open(2 ** 53, 'Plums'), open(2 ** 53, 'Figs'), open(1e21, 'Limes'), open(1e21, 'Dates')] },
    }, 'Plums'],
    ['the low numbers and those up to the limit held, with repeats and an id past it', {
      '2025-01-05': { tasks: crowded },
      '2025-01-08': { tasks: [open(LIMIT - 2, 'Apples'), open(LIMIT - 1, 'Pears'), open(LIMIT, 'Plums'), open(LIMIT - 1, 'Figs'), open(7, 'Limes'), open(2 ** 53 + 2, 'Dates')] },
    }, 'Figs'],
  ];
  const importFile = async (app, content) => {
    await importBackup(app, content);
    await app.page.click('#confirm-delete');
  };
  // [way, how the page comes to hold the store, which first holders of an id keep it]. Each task
  // ends with an id that no other task of the store holds; stored ids stay as they are but for a
  // repeat, while an import also gives ids too large to count on new ones.
  const WAYS = [
    ['start-up', (st, stored) => qiv.open(st, { storage: { [STORE_KEY]: stored } }), () => true],
    ['import', async (st, stored) => {
      const app = await qiv.open(st, { storage: { [STORE_KEY]: { '2025-01-08': { tasks: [open(1, 'Before')] } } } });
      await hookBackupFiles(app);
      await importFile(app, JSON.stringify(stored));
      return app;
    }, (id) => id < 2 ** 53],
    ['export imported again', async (st, stored) => {
      const app = await qiv.open(st, { storage: { [STORE_KEY]: stored } });
      await hookBackupFiles(app);
      const file = await exportBackup(app);
      await importFile(app, file.bytes);
      return app;
    }, (id) => id < 2 ** 53],
  ];
  const idsOf = (stored) => Object.values(stored).flatMap((entry) => entry.tasks.map((task) => task.id));
  const everyIdOnce = (stored, name) => {
    const ids = idsOf(stored);
    assert.equal(new Set(ids).size, ids.length, `${name}: every id once, but ${ids.filter((id, i) => ids.indexOf(id) !== i)} repeated`);
  };
  const dayRows = (stored) => stored['2025-01-08'].tasks.map((task) => [task.id, task.text]);
  for (const [way, start, keeps] of WAYS) {
    for (const [label, stored, deleted] of STORES) {
      // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
      await t.test(`${way}: ${label}`, async (st) => {
        const name = `${way}: ${label}`;
        const app = await start(st, stored);
        const held = await app.readStore();
        assert.deepEqual(Object.keys(held), Object.keys(stored), name);
        const given = new Set(idsOf(stored));
        const firsts = new Set();
        for (const [key, entry] of Object.entries(stored)) {
          assert.deepEqual(held[key].tasks.map((task) => task.text), entry.tasks.map((task) => task.text), `${name}: ${key}`);
          entry.tasks.forEach((task, i) => {
            const id = held[key].tasks[i].id;
            if (!firsts.has(task.id) && keeps(task.id)) assert.equal(id, task.id, `${name}: ${task.text} keeps its id`);
            else if (!given.has(id)) assert.ok(Number.isSafeInteger(id) && id > 0, `${name}: ${task.text} has the whole number ${id}`);
            firsts.add(task.id);
          });
        }
        everyIdOnce(held, name);

        await app.addTask('Kiwis');
        const added = await app.readStore();
        const kiwi = added['2025-01-08'].tasks.at(-1);
        assert.equal(kiwi.text, 'Kiwis', name);
        assert.ok(Number.isSafeInteger(kiwi.id) && kiwi.id > 0, `${name}: new id ${kiwi.id}`);
        everyIdOnce(added, `${name}, one added`);

        await app.row(deleted).locator('.task-delete').click();
        await app.page.click('#confirm-delete');
        const expected = { ...added, '2025-01-08': { tasks: added['2025-01-08'].tasks.filter((task) => task.text !== deleted) } };
        assert.deepEqual(await app.readStore(), expected, `${name}: ${deleted} alone is gone`);
        assert.deepEqual((await app.rows()).map((r) => [r.id, r.text]), dayRows(expected), name);
        await app.reload();
        assert.deepEqual(await app.readStore(), expected, `${name}, reloaded`);
        assert.deepEqual((await app.rows()).map((r) => [r.id, r.text]), dayRows(expected), `${name}, reloaded`);
      });
    }
  }
});

test('ids that read alike, repeat on another day or are no finite number become ids of their own, through start-up, an import and an export imported again', async (t) => {
  const open = (id, text) => ({ id, text, completed: false });
  const TASK_REASON = 'Invalid backup file: Invalid task in 2025-01-08: each task needs id (number), text (string), completed (boolean)';
  // [case, the stored store (text where JSON.stringify could not write it), the days' [id, text]
  // after start-up, after an import of the same store (null: it is refused, as every id that is no
  // number is), and after an export imported again]. "Second" is the viewed day's task whose id
  // read as, or was, the id of "First".
  const CASES = [
    ['5 and "5"', { '2025-01-08': { tasks: [open(5, 'First'), open('5', 'Second')] } },
      { '2025-01-08': [[5, 'First'], [6, 'Second']] },
      null,
      { '2025-01-08': [[5, 'First'], [6, 'Second']] }],
    ['true and "true"', { '2025-01-07': { tasks: [open(3, 'Yesterday')] }, '2025-01-08': { tasks: [open(true, 'First'), open('true', 'Second')] } },
      { '2025-01-07': [[3, 'Yesterday']], '2025-01-08': [[4, 'First'], [5, 'Second']] },
      null,
      { '2025-01-07': [[3, 'Yesterday']], '2025-01-08': [[4, 'First'], [5, 'Second']] }],
    ['null and "null"', { '2025-01-08': { tasks: [open(null, 'First'), open('null', 'Second')] } },
      { '2025-01-08': [[1, 'First'], [2, 'Second']] },
      null,
      { '2025-01-08': [[1, 'First'], [2, 'Second']] }],
    // The import gives 1e21, too large to count on, a new id.
    ['1e21 and "1e+21"', { '2025-01-07': { tasks: [open(2, 'Yesterday')] }, '2025-01-08': { tasks: [open(1e21, 'First'), open('1e+21', 'Second')] } },
      { '2025-01-07': [[2, 'Yesterday']], '2025-01-08': [[1e21, 'First'], [3, 'Second']] },
      null,
      { '2025-01-07': [[2, 'Yesterday']], '2025-01-08': [[4, 'First'], [3, 'Second']] }],
    ['[7] and 7', { '2025-01-08': { tasks: [open([7], 'First'), open(7, 'Second')] } },
      { '2025-01-08': [[8, 'First'], [7, 'Second']] },
      null,
      { '2025-01-08': [[8, 'First'], [7, 'Second']] }],
    ['ids repeated on the next day', { '2025-01-07': { tasks: [open(1, 'Yesterday'), open(2, 'First')] }, '2025-01-08': { tasks: [open(2, 'Second'), open(1, 'Later')] } },
      { '2025-01-07': [[1, 'Yesterday'], [2, 'First']], '2025-01-08': [[3, 'Second'], [4, 'Later']] },
      { '2025-01-07': [[1, 'Yesterday'], [2, 'First']], '2025-01-08': [[3, 'Second'], [4, 'Later']] },
      { '2025-01-07': [[1, 'Yesterday'], [2, 'First']], '2025-01-08': [[3, 'Second'], [4, 'Later']] }],
    ['a text, an empty text and no id', { '2025-01-07': { tasks: [open(4, 'Yesterday')] }, '2025-01-08': { tasks: [open('abc', 'First'), open('', 'Second'), { text: 'Third', completed: false }] } },
      { '2025-01-07': [[4, 'Yesterday']], '2025-01-08': [[5, 'First'], [6, 'Second'], [7, 'Third']] },
      null,
      { '2025-01-07': [[4, 'Yesterday']], '2025-01-08': [[5, 'First'], [6, 'Second'], [7, 'Third']] }],
    // Ids on either side of where a word of bits ends and where bits give way to a Set; -0 reads as 0.
    ['0 as -0, 31 and 2^24 on the next day', '{"2025-01-07":{"tasks":[{"id":0,"text":"Zero","completed":false},'
      + '{"id":31,"text":"Thirty-one","completed":false},{"id":32,"text":"Thirty-two","completed":false},{"id":16777216,"text":"Big","completed":false}]},'
      + '"2025-01-08":{"tasks":[{"id":16777216,"text":"Big again","completed":false},{"id":31,"text":"Thirty-one again","completed":false},'
      + '{"id":-0,"text":"Second","completed":false},{"id":16777215,"text":"Below big","completed":false}]}}',
      { '2025-01-07': [[0, 'Zero'], [31, 'Thirty-one'], [32, 'Thirty-two'], [16777216, 'Big']],
        '2025-01-08': [[16777217, 'Big again'], [16777218, 'Thirty-one again'], [16777219, 'Second'], [16777215, 'Below big']] },
      { '2025-01-07': [[0, 'Zero'], [31, 'Thirty-one'], [32, 'Thirty-two'], [16777216, 'Big']],
        '2025-01-08': [[16777217, 'Big again'], [16777218, 'Thirty-one again'], [16777219, 'Second'], [16777215, 'Below big']] },
      { '2025-01-07': [[0, 'Zero'], [31, 'Thirty-one'], [32, 'Thirty-two'], [16777216, 'Big']],
        '2025-01-08': [[16777217, 'Big again'], [16777218, 'Thirty-one again'], [16777219, 'Second'], [16777215, 'Below big']] }],
    // JSON reads -1e400 as -Infinity, which it would write as null.
    ['-1e400 twice', '{"2025-01-07":{"tasks":[{"id":3,"text":"Yesterday","completed":false}]},'
      + '"2025-01-08":{"tasks":[{"id":-1e400,"text":"First","completed":false},{"id":-1e400,"text":"Second","completed":false}]}}',
      { '2025-01-07': [[3, 'Yesterday']], '2025-01-08': [[4, 'First'], [5, 'Second']] },
      { '2025-01-07': [[3, 'Yesterday']], '2025-01-08': [[4, 'First'], [5, 'Second']] },
      { '2025-01-07': [[3, 'Yesterday']], '2025-01-08': [[4, 'First'], [5, 'Second']] }],
  ];
  const textOf = (stored) => (typeof stored === 'string' ? stored : JSON.stringify(stored));
  // Run in the page before its own script: counts the writes of the store from the first on.
  function countStoreWrites() {
    window.__qivStoreWrites = 0;
    const realSetItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function setItem(key, value) {
      if (key === 'qiv-store') window.__qivStoreWrites += 1;
      return realSetItem.call(this, key, value);
    };
  }
  const importFile = async (app, content) => {
    await hookBackupFiles(app);
    await importBackup(app, content);
    if (await app.page.isVisible('#confirm-overlay')) await app.page.click('#confirm-delete');
  };
  // [way, how the page comes to hold the store, the column of its expected days]
  const WAYS = [
    ['start-up', (st, stored) => qiv.open(st, { storage: { [STORE_KEY]: textOf(stored) }, initScript: countStoreWrites }), 2],
    ['import', async (st, stored) => {
      const app = await qiv.open(st, { storage: { [STORE_KEY]: { '2025-01-08': { tasks: [open(1, 'Before')] } } } });
      await importFile(app, textOf(stored));
      return app;
    }, 3],
    ['export imported again', async (st, stored) => {
      const app = await qiv.open(st, { storage: { [STORE_KEY]: textOf(stored) } });
      await hookBackupFiles(app);
      await importFile(app, (await exportBackup(app)).bytes);
      return app;
    }, 4],
  ];
  // Each day's tasks as [id, text, completed].
  const days = (stored) => Object.fromEntries(Object.entries(stored).map(([key, entry]) => [key, entry.tasks.map((x) => [x.id, x.text, x.completed])]));
  const shownRows = async (app) => (await app.rows()).map((r) => [r.id, r.text, r.completed]);
  const openMenu = (text) => (app) => app.row(text).click({ button: 'right', position: { x: 12, y: 6 } });
  // [step, what it does to "Second" through the page, what it makes of Second's [id, text, completed]]
  const STEPS = [
    ['a tick on its label', (app) => app.row('Second').locator('label').click(), ([id, text]) => [id, text, true]],
    ['Edit from its menu', async (app) => {
      await openMenu('Second')(app);
      await app.page.click('#context-menu [data-action="edit"]');
      await app.page.fill('#task-list .inline-edit', 'Second, edited');
      await app.page.keyboard.press('Enter');
    }, ([id, , completed]) => [id, 'Second, edited', completed]],
    ['Delete from its menu', async (app) => {
      await openMenu('Second')(app);
      await app.page.click('#context-menu [data-action="delete"]');
      await app.page.click('#confirm-delete');
    }, () => null],
  ];
  for (const [way, start, column] of WAYS) {
    for (const row of CASES) {
      const [label, stored] = row;
      const expectedDays = row[column];
      // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
      await t.test(`${way}: ${label}`, async (st) => {
        const name = `${way}: ${label}`;
        const app = await start(st, stored);
        if (expectedDays === null) {
          assert.deepEqual(app.takeAlerts(), [TASK_REASON], name);
          assert.deepEqual(await app.readStore(), { '2025-01-08': { tasks: [open(1, 'Before')] } }, name);
          return;
        }
        let expected = Object.fromEntries(Object.entries(expectedDays).map(([key, tasks]) => [key, tasks.map(([id, text]) => [id, text, false])]));
        assert.deepEqual(days(await app.readStore()), expected, name);
        assert.deepEqual(await shownRows(app), expected['2025-01-08'], name);
        if (way === 'start-up') assert.equal(await app.evaluate(() => window.__qivStoreWrites), 1, `${name}: the store is written once`);
        for (const [step, act, change] of STEPS) {
          await act(app);
          const today = expected['2025-01-08'].map((task) => (task[1].startsWith('Second') ? change(task) : task)).filter((task) => task !== null);
          expected = { ...expected, '2025-01-08': today };
          assert.deepEqual(days(await app.readStore()), expected, `${name}, ${step}: Second alone changed`);
          assert.deepEqual(await shownRows(app), today, `${name}, ${step}`);
        }
        await app.reload();
        assert.deepEqual(days(await app.readStore()), expected, `${name}, reloaded`);
        assert.deepEqual(await shownRows(app), expected['2025-01-08'], `${name}, reloaded`);
      });
    }
  }
});

test('rule ids count on from the load time in milliseconds', async (t) => {
  const app = await qiv.open(t);
  await app.addTask('One', 'daily');
  await app.addTask('Two', 'monthly');
  const store = await app.readStore();
  assert.deepEqual(store.recurring.map((r) => r.id), [`r_${LOAD_MS}`, `r_${LOAD_MS + 1}`]);
  assert.deepEqual(store['2025-01-08'].tasks.map((task) => task.recurringId), [`r_${LOAD_MS}`, `r_${LOAD_MS + 1}`]);
});

test('a failed save alerts for each change, keeps the change on screen, and the next good save writes it all', async (t) => {
  const app = await qiv.open(t, {
    storage: { [STORE_KEY]: { '2025-01-08': { tasks: [{ id: 1, text: 'A', completed: false }, { id: 2, text: 'B', completed: false }] } } },
  });
  await app.failStorageWrites();
  await app.row('A').locator('label').click();
  await app.settle();
  await app.row('B').locator('input').check();
  await app.settle();
  assert.deepEqual(app.takeAlerts(), [SAVE_ALERT, SAVE_ALERT]);
  const errors = app.takeConsoleErrors();
  assert.equal(errors.length, 2);
  for (const error of errors) assert.match(error, /^Failed to save to localStorage .*QuotaExceededError/);
  // The whole day is done in memory, but the streak line only follows a save that worked.
  assert.equal(await app.streak(), '');
  assert.deepEqual((await app.rows()).map((r) => r.completed), [true, true]);
  assert.equal(await app.evaluate(() => undoStack.length), 2);

  await app.failStorageWrites(false);
  await app.addTask('C');
  await app.row('C').locator('input').check();
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((task) => [task.text, task.completed]),
    [['A', true], ['B', true], ['C', true]]);
  assert.equal(await app.streak(), '🔥 1 day');
});

test('storage that refuses every write still lets the page start and work, alerting per save', async (t) => {
  const app = await qiv.open(t, { failStorageWrites: true });
  await app.settle();
  assert.deepEqual(app.takeAlerts(), [SAVE_ALERT]);
  assert.equal(app.takeConsoleErrors().length, 1);
  assert.equal(await app.page.getAttribute('html', 'data-theme'), 'light');
  await app.addTask('Still works');
  assert.deepEqual(await app.rowTexts(), ['Still works']);
  await app.settle();
  assert.deepEqual(app.takeAlerts(), [SAVE_ALERT]);
  app.takeConsoleErrors();
});

test('the history keeps at most 50 snapshots, each a separate copy taken before its change', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: { '2025-01-08': { tasks: [{ id: 1, text: 'A', completed: false }] } } } });
  await app.evaluate(() => { redoStack.push({ store: {}, dateKey: 'x' }); });
  for (let i = 0; i < 51; i += 1) await app.row('A').locator('input').click();
  const history = await app.evaluate(() => ({
    length: undoStack.length,
    redo: redoStack.length,
    first: undoStack[0].store['2025-01-08'].tasks[0].completed,
    last: undoStack[49].store['2025-01-08'].tasks[0].completed,
    dateKey: undoStack[49].dateKey,
    shared: undoStack[49].store['2025-01-08'].tasks === store['2025-01-08'].tasks,
  }));
  // Change 1 (to done) fell out; snapshot 0 is from before change 2, when A was done.
  assert.deepEqual(history, { length: 50, redo: 0, first: true, last: false, dateKey: '2025-01-08', shared: false });

  // A snapshot also holds what is not written yet: a change of the same frame, a day prepared for a view.
  const sameFrame = await app.evaluate(() => {
    newTaskInput.value = 'B';
    addTask();
    document.querySelector('#task-list input').click();
    return undoStack.at(-1).store['2025-01-08'].tasks.map((task) => task.text);
  });
  assert.deepEqual(sameFrame, ['A', 'B']);
  await app.settle();
  const prepared = await app.evaluate(() => {
    ensureDateWithRecurring('2025-02-01');
    document.querySelector('#task-list input').click();
    return Object.keys(undoStack.at(-1).store);
  });
  assert.deepEqual(prepared, ['2025-01-08', '2025-02-01']);
});

test('a change reaches storage by itself right after its frame, and at once when the page is left', async (t) => {
  const rawDay = (app) => app.page.evaluate(() => JSON.parse(localStorage.getItem('qiv-store'))['2025-01-08'].tasks);
  const fixed = await qiv.open(t, { storage: { [STORE_KEY]: { '2025-01-08': { tasks: [{ id: 1, text: 'A', completed: false }] } } } });
  await fixed.row('A').locator('input').check();
  await fixed.page.waitForFunction(() => JSON.parse(localStorage.getItem('qiv-store'))['2025-01-08'].tasks[0].completed === true);

  // With the page's clock stopped no frame comes; leaving the page still writes the change.
  const stopped = await qiv.open(t, { clock: 'paused', storage: { [STORE_KEY]: { '2025-01-08': { tasks: [{ id: 1, text: 'A', completed: false }] } } } });
  await stopped.row('A').locator('input').check();
  await stopped.addTask('B');
  assert.deepEqual((await rawDay(stopped)).map((task) => task.completed), [false]);
  await stopped.page.reload();
  await stopped.page.waitForSelector('#task-list > li');
  assert.deepEqual((await rawDay(stopped)).map((task) => [task.text, task.completed]), [['A', true], ['B', false]]);
  assert.deepEqual(await stopped.rows(), [
    { id: 1, text: 'A', completed: true, badge: null },
    { id: 2, text: 'B', completed: false, badge: null },
  ]);
});

// Every way the page changes the store, each through the page's own controls. A write reads again
// only the members it was told of; one that a path forgot would be written stale, and the stored
// text would differ from the live store's. Each kind first makes what it acts on (a task, an
// occurrence, a step to redo), so that it changes the store in whatever order it comes:
// [kind, make what it acts on (or null), act].
const WRITE_KINDS = [
  ['tick', (app) => dayWithTasks(app, 1), async (app) => {
    await app.page.click('#task-list > li[data-task-id]:first-child input');
  }],
  ['add', dayView, async (app, n) => {
    await app.addTask(`Added ${n}`);
  }],
  ['add with a rule', dayView, async (app, n) => {
    await app.addTask(`Rule ${n}`, n % 2 ? 'daily' : 'weekly');
  }],
  ['delete', (app) => dayWithTasks(app, 1), async (app) => {
    await app.page.click('#task-list > li[data-task-id]:last-child .task-delete');
    await app.page.click('#confirm-delete');
  }],
  ['delete an occurrence, which marks its rule suppressed', dayWithOccurrence, async (app) => {
    await menuOnOccurrence(app, 'delete');
    await app.page.click('#confirm-delete');
  }],
  ['end a rule by "Delete all future"', dayWithOccurrence, async (app) => {
    await menuOnOccurrence(app, 'delete-recurring');
    await app.page.click('#confirm-delete');
  }],
  ['edit an occurrence, which rewrites its rule', dayWithOccurrence, async (app, n) => {
    await menuOnOccurrence(app, 'edit');
    await app.page.fill('.inline-edit', `Edited ${n}`);
    await app.page.press('.inline-edit', 'Enter');
  }],
  ['reorder by Alt+Down', async (app) => {
    await dayWithTasks(app, 2);
    // The keys go to the page, not to a field or checkbox that a change before left focused.
    await app.evaluate(() => {
      document.activeElement.blur();
      selectTask(currentTasks[0].id);
    });
  }, async (app) => {
    await app.page.keyboard.press('Alt+ArrowDown');
  }],
  ['"Mark all" and "Clear done"', async (app) => {
    await dayView(app);
    await app.addTask('Open one');
  }, async (app) => {
    await app.page.click('#mark-all-btn');
    await app.page.click('#clear-completed-btn');
    await app.page.click('#confirm-delete');
  }],
  // A rule made today that no later day holds yet: the next day or the year has it to seed.
  ['a new day, seeded with the rules', (app, n) => dayWithNewRule(app, n), async (app) => {
    await app.page.click('#nextDay');
  }],
  ['the week board seeds its days and ticks a card', async (app) => {
    await dayWithTasks(app, 1);
    await app.page.click('.view-tab[data-view="week"]');
  }, async (app) => {
    const card = await app.evaluate(() => {
      const first = document.querySelector('#week-content .kanban-task');
      return first && `.kanban-task[data-task-id="${first.dataset.taskId}"][data-date-key="${first.dataset.dateKey}"] input`;
    });
    assert.ok(card, 'the week board shows the viewed day\'s task');
    await app.page.click(card);
  }],
  ['the month view seeds its days and deletes a task', async (app) => {
    await dayWithTasks(app, 1);
    await app.page.click('.view-tab[data-view="month"]');
  }, async (app) => {
    const id = await app.evaluate(() => document.querySelector('#month-content .month-task')?.dataset.taskId);
    assert.ok(id !== undefined, 'the month view shows the viewed day\'s task');
    await app.page.click(`#month-content .month-task[data-task-id="${id}"] .task-delete`);
    await app.page.click('#confirm-delete');
  }],
  ['the year view seeds its year', (app, n) => dayWithNewRule(app, n), async (app) => {
    await app.page.click('.view-tab[data-view="year"]');
  }],
  ['import', null, async (app, n) => {
    await importBackup(app, JSON.stringify({
      '2025-01-07': { tasks: [{ id: 1, text: `Imported ${n}`, completed: true }] },
      recurring: [{ id: 'r_9', text: 'Imported rule', type: 'daily', created: '2025-01-01' }],
      '2025-01-08': { tasks: [{ id: 2, text: 'Imported today', completed: false, recurringId: 'r_9' }], suppressed: {} },
    }));
    await app.page.click('#confirm-delete');
  }],
  ['undo', withStepToUndo, async (app) => app.page.click('#undo-btn')],
  ['redo', async (app) => {
    await withStepToUndo(app);
    await app.page.click('#undo-btn');
  }, async (app) => app.page.click('#redo-btn')],
];

async function dayView(app) {
  if (await app.evaluate(() => currentView) !== 'day') await app.page.click('.view-tab[data-view="day"]');
}

async function dayWithTasks(app, count) {
  await dayView(app);
  const have = await app.evaluate(() => currentTasks.length);
  for (let i = have; i < count; i += 1) await app.addTask(`Filler ${i + 1}`);
}

async function dayWithOccurrence(app, n) {
  await dayView(app);
  if (!(await app.evaluate(() => currentTasks.some((task) => task.recurringId)))) await app.addTask(`Occurring ${n}`, 'daily');
}

async function dayWithNewRule(app, n) {
  await dayView(app);
  await app.addTask(`Every day ${n}`, 'daily');
}

async function withStepToUndo(app) {
  if (await app.evaluate(() => undoStack.length) > 0) return;
  await dayWithTasks(app, 1);
  await app.page.click('#task-list > li[data-task-id]:first-child input');
}

async function menuOnOccurrence(app, action) {
  const id = await app.evaluate(() => currentTasks.find((task) => task.recurringId).id);
  await app.page.click(`#task-list > li[data-task-id="${id}"]`, { button: 'right', position: { x: 12, y: 6 } });
  await app.page.click(`#context-menu [data-action="${action}"]`);
}

// A small generator with a fixed seed, so that a failing order can be run again.
function shuffled(list, seed) {
  const out = [...list];
  let state = seed;
  for (let i = out.length - 1; i > 0; i -= 1) {
    state = (state * 1103515245 + 12345) % 2147483648;
    const j = state % (i + 1);
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

test('each write stores exactly the live store as JSON writes it, after every kind of change in mixed order', async (t) => {
  const app = await qiv.open(t, {
    storage: {
      [STORE_KEY]: {
        '2025-01-06': { tasks: [{ id: 1, text: 'Old', completed: true }], note: 'kept' },
        recurring: [{ id: 'r_1', text: 'Water', type: 'daily', created: '2025-01-01' }],
        '2025-01-07': { tasks: [{ id: 2, text: 'Water', completed: true, recurringId: 'r_1' }], suppressed: {} },
        '2025-01-08': { tasks: [{ id: 3, text: 'Café ☕', completed: false }, { id: 4, text: 'Water', completed: false, recurringId: 'r_1' }] },
      },
    },
  });
  await hookBackupFiles(app);
  // A write forced after each change: drawing may change the store without a save of its own.
  const sameAsLive = () => app.evaluate(() => {
    saveScheduled = true;
    flushStore();
    return { stored: localStorage.getItem('qiv-store'), live: JSON.stringify(store) };
  });
  let n = 0;
  for (const seed of [7, 2025, 31337]) {
    const changed = new Set();
    for (const [kind, make, act] of shuffled(WRITE_KINDS, seed)) {
      n += 1;
      if (make) await make(app, n);
      const before = await sameAsLive();
      assert.equal(before.stored, before.live, `before "${kind}" (step ${n}, order of seed ${seed})`);
      // A kind that fails says which it was and where in the order it came.
      await act(app, n).catch((err) => {
        err.message = `"${kind}" (step ${n}, order of seed ${seed}): ${err.message}`;
        throw err;
      });
      const { stored, live } = await sameAsLive();
      assert.equal(stored, live, `after "${kind}" (step ${n}, order of seed ${seed})`);
      if (live !== before.live) changed.add(kind);
    }
    assert.deepEqual(WRITE_KINDS.map(([kind]) => kind).filter((kind) => !changed.has(kind)), [],
      `kinds that changed nothing in the order of seed ${seed}`);
  }
});
