'use strict';
// Import: the files it refuses and why, the two forms and their counters, decoding, the
// confirmation, the replacement as one step of the history, and failures along the way.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY } = require('./support/page');
const { hookBackupFiles, importBackup, waitForRead, pageState } = require('./support/backup_files');

const qiv = useQiv();

const CONFIRM = 'Replace all data with the imported backup?';
const SAVE_ALERT = 'Failed to save data. Your storage may be full.';
const RULE_REASON = 'Invalid recurring entry: each needs id (string), text (string), type (daily/weekly/monthly/yearly), created (YYYY-MM-DD)';
const DAY_REASON = 'Invalid date entry: missing tasks array';
const taskReason = (key) => `Invalid task in ${key}: each task needs id (number), text (string), completed (boolean)`;

// The data in place before each import: a done day, the viewed day with one open task.
const BEFORE = '{"2025-01-07":{"tasks":[{"id":1,"text":"Stretch","completed":true}]},"2025-01-08":{"tasks":[{"id":2,"text":"Read","completed":false}]}}';
const rule = (fields) => JSON.stringify({ id: 'r_1', text: 'Walk', type: 'daily', created: '2025-01-01', ...fields });
const day = (tasks) => `{"tasks":${tasks}}`;
const task = (fields) => JSON.stringify({ id: 5, text: 'Plan', completed: false, ...fields });

async function openWithData(t, options = {}) {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: BEFORE }, ...options });
  await hookBackupFiles(app);
  return app;
}

// The engine's own words for text that is not JSON.
function parseMessage(app, text) {
  return app.evaluate((bad) => { try { JSON.parse(bad); return null; } catch (err) { return err.message; } }, text);
}

test('every refused file shows its one reason and leaves storage, page and history as they were', async (t) => {
  const deep = 200000;
  const cases = [
    ['', 'parse'],
    ['{"2025-01-01":{"tasks":[]}', 'parse'],
    ['not json', 'parse'],
    // A raw NUL inside a string is not JSON.
    [`{"2025-01-01":{"tasks":[{"id":1,"text":"a\u0000b","completed":false}]}}`, 'parse'],
    ['"a string"', 'Not a valid object'],
    ['42', 'Not a valid object'],
    ['true', 'Not a valid object'],
    ['false', 'Not a valid object'],
    ['null', 'Not a valid object'],
    ['[]', 'Invalid store data'],
    ['[{"tasks":[]}]', 'Invalid store data'],
    ['{"version":2}', 'Invalid store data'],
    ['{"version":2.0,"store":null}', 'Invalid store data'],
    ['{"version":2,"store":[]}', 'Invalid store data'],
    ['{"version":2,"store":"{}"}', 'Invalid store data'],
    ['{"recurring":null}', 'recurring must be an array'],
    ['{"recurring":{}}', 'recurring must be an array'],
    ['{"version":2,"store":{"recurring":"daily"}}', 'recurring must be an array'],
    ['{"recurring":[null]}', RULE_REASON],
    [`{"recurring":[${rule({})},${rule({ created: '2025-1-07' })}]}`, RULE_REASON],
    [`{"recurring":[${rule({ created: '2025-01-7' })}]}`, RULE_REASON],
    [`{"recurring":[${rule({ created: ' 2025-01-07' })}]}`, RULE_REASON],
    [`{"recurring":[${rule({ created: '2025-01-07\n' })}]}`, RULE_REASON],
    [`{"recurring":[${rule({ created: '２０２５-01-07' })}]}`, RULE_REASON],
    [`{"recurring":[${rule({ type: 'hourly' })}]}`, RULE_REASON],
    [`{"recurring":[${rule({ type: 'Daily' })}]}`, RULE_REASON],
    [`{"recurring":[${rule({ id: 1 })}]}`, RULE_REASON],
    [`{"recurring":[${rule({ text: null })}]}`, RULE_REASON],
    // Other versions, and a version written as text, are the bare form: "version" is a day.
    ['{"version":1,"store":{}}', DAY_REASON],
    ['{"version":3,"store":{}}', DAY_REASON],
    ['{"version":"2","store":{}}', DAY_REASON],
    ['{"2025-01-01":null}', DAY_REASON],
    ['{"2025-01-01":[]}', DAY_REASON],
    ['{"2025-01-01":{}}', DAY_REASON],
    ['{"2025-01-01":{"tasks":{}}}', DAY_REASON],
    ['{"2025-01-01":{"tasks":null}}', DAY_REASON],
    [`{"2025-01-01":${day(`[${task({ completed: 0 })}]`)}}`, taskReason('2025-01-01')],
    [`{"2025-01-01":${day(`[${task({ completed: 1 })}]`)}}`, taskReason('2025-01-01')],
    [`{"2025-01-01":${day(`[${task({ completed: 'true' })}]`)}}`, taskReason('2025-01-01')],
    [`{"2025-01-01":${day(`[${task({ id: '5' })}]`)}}`, taskReason('2025-01-01')],
    [`{"2025-01-01":${day(`[${task({ text: 5 })}]`)}}`, taskReason('2025-01-01')],
    [`{"2025-01-01":${day(`[${task({})},null]`)}}`, taskReason('2025-01-01')],
    [`{"version":2,"store":{"some day":${day('[7]')}}}`, taskReason('some day')],
    // Only the first fault in check order: the rules before any day, then the days in order.
    [`{"2025-01-01":null,"recurring":[${rule({ type: 'hourly' })}]}`, RULE_REASON],
    [`{"2025-01-02":${day(`[${task({ id: 'x' })}]`)},"2025-01-01":null}`, taskReason('2025-01-02')],
    [`{"2025-01-02":${day('[]')},"2025-01-01":null,"2025-01-03":${day('[7]')}}`, DAY_REASON],
    // Nesting that takes the engine seconds to read and to write again, or more than it can.
    [`{"2025-01-01":{"tasks":[],"deep":${'['.repeat(deep)}${']'.repeat(deep)}}}`, 'nested more than 100 levels deep'],
    [`{"2025-01-01":{"tasks":[],"deep":${'{"a":'.repeat(99)}0${'}'.repeat(99)}}}`, 'nested more than 100 levels deep'],
    // Brackets inside strings do not nest; the fault here is the task's flag.
    [`{"2025-01-01":{"tasks":[{"id":1,"text":"${'[{\\\"'.repeat(150)}","completed":null}]}}`, taskReason('2025-01-01')],
  ];
  const app = await openWithData(t);
  const before = await pageState(app);
  for (const [text, reason] of cases) {
    const label = text.slice(0, 80);
    await importBackup(app, text);
    const alerts = app.takeAlerts();
    assert.equal(alerts.length, 1, label);
    if (reason === 'parse') assert.equal(alerts[0], `Invalid backup file: ${await parseMessage(app, text)}`, label);
    else assert.equal(alerts[0], `Invalid backup file: ${reason}`, label);
    assert.deepEqual(await pageState(app), before, label);
  }
});

test('a file that cannot be read is reported and changes nothing', async (t) => {
  const app = await openWithData(t);
  const before = await pageState(app);
  // A read error cannot be caused from outside the page: the reader is made to fail as a
  // file that vanished after it was chosen does.
  await app.evaluate(() => {
    FileReader.prototype.readAsText = function readAsText() {
      setTimeout(() => {
        this.dispatchEvent(new ProgressEvent('error'));
        window.__qivBackup.reads += 1;
      }, 0);
    };
  });
  await importBackup(app, '{}');
  assert.deepEqual(app.takeAlerts(), ['Failed to read the backup file.']);
  assert.deepEqual(await pageState(app), before);
});

test('each click makes a new detached file input for JSON files, and choosing nothing does nothing', async (t) => {
  const app = await openWithData(t);
  const before = await pageState(app);
  await importBackup(app, null);
  await importBackup(app, null);
  const inputs = await app.evaluate(() => {
    const [first, second] = window.__qivBackup.inputs;
    return { distinct: first !== second, count: window.__qivBackup.inputs.length, accept: [first.accept, second.accept], types: [first.type, second.type], connected: [first.isConnected, second.isConnected] };
  });
  assert.deepEqual(inputs, { distinct: true, count: 2, accept: ['.json,application/json', '.json,application/json'], types: ['file', 'file'], connected: [false, false] });
  assert.deepEqual(await pageState(app), before);
});

test('a confirmed import replaces the data, keeps the viewed day and view, and seeds the day from the new rules', async (t) => {
  const app = await openWithData(t);
  const backup = JSON.stringify({
    version: 2,
    globalTaskIdCounter: 30,
    store: {
      '2025-01-06': { tasks: [{ id: 20, text: 'Old done', completed: true }], note: 'kept' },
      recurring: [{ id: 'r_9', text: 'Walk <b>', type: 'daily', created: '2025-01-01', extra: 1 }],
      '2025-01-08': { tasks: [{ id: 21, text: 'Imported', completed: true, recurringId: 'r_gone' }] },
      '2025-01-07': { tasks: [{ id: 22, text: 'Yesterday', completed: true }] },
    },
  });
  await importBackup(app, backup);
  assert.equal(await app.page.textContent('#confirm-message'), CONFIRM);
  assert.equal(await app.page.textContent('#confirm-title'), 'Delete this task?');
  // Nothing is written or drawn before the answer.
  assert.equal(await app.storageText(STORE_KEY), BEFORE);
  assert.deepEqual(await app.rowTexts(), ['Read']);

  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.rows(), [
    { id: 21, text: 'Imported', completed: true, badge: null },
    { id: 31, text: 'Walk <b>', completed: false, badge: 'DAILY' },
  ]);
  assert.deepEqual(await app.dateLine(), { text: 'Wednesday, January 8, 2025', datetime: '2025-01-08' });
  assert.equal(await app.viewedDateKey(), '2025-01-08');
  const stored = JSON.parse(await app.storageText(STORE_KEY));
  assert.deepEqual(Object.keys(stored), ['2025-01-06', 'recurring', '2025-01-08', '2025-01-07']);
  assert.equal(stored['2025-01-06'].note, 'kept');
  assert.equal(stored.recurring[0].extra, 1);
  // The viewed day's new occurrence left the day open, so the streak is gone.
  assert.equal(await app.streak(), '');
  assert.deepEqual(app.takeAlerts(), []);
});

test('the counter: from the file, raised to its ids when it lies below them, worked out for the bare form', async (t) => {
  const store = (ids) => ({ '2025-01-05': { tasks: ids.map((id) => ({ id, text: `t${id}`, completed: false })) } });
  const cases = [
    { label: 'bare, largest id 41', file: store([3, 41, 7]), next: 42 },
    { label: 'bare, ids all 0 or below', file: store([0, -4]), next: 1 },
    { label: 'bare, empty', file: {}, next: 1 },
    { label: 'counter above its ids', file: { version: 2, globalTaskIdCounter: 100, store: store([5]) }, next: 101 },
    { label: 'counter below its ids', file: { version: 2, globalTaskIdCounter: 3, store: store([9, 5]) }, next: 10 },
    { label: 'counter as text', file: { version: 2, globalTaskIdCounter: '100', store: store([5]) }, next: 6 },
    { label: 'counter missing', file: { version: 2, store: store([]) }, next: 1 },
    { label: 'counter too large to count on', file: { version: 2, globalTaskIdCounter: 1e300, store: store([5]) }, next: 6 },
  ];
  for (const { label, file, next } of cases) {
    // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
    await t.test(label, async (st) => {
      const app = await openWithData(st);
      await importBackup(app, JSON.stringify(file));
      await app.page.click('#confirm-delete');
      await app.addTask('New');
      const rows = await app.rows();
      assert.equal(rows.at(-1).id, next, label);
      if (label === 'bare, empty') {
        assert.deepEqual(await app.readStore(), { '2025-01-08': { tasks: [{ id: 1, text: 'New', completed: false }] } });
      }
    });
  }
});

test('repeated ids and ids too large to count on get ids of their own, so screen and store agree', async (t) => {
  const app = await openWithData(t);
  const big = '9007199254740993';
  const text = `{"2025-01-07":{"tasks":[{"id":4,"text":"a","completed":false}]},"2025-01-08":{"tasks":[`
    + `{"id":4,"text":"b","completed":false},{"id":4,"text":"c","completed":false},{"id":${big},"text":"d","completed":false},{"id":2,"text":"e","completed":false}]}}`;
  await importBackup(app, text);
  await app.page.click('#confirm-delete');
  assert.deepEqual((await app.rows()).map((r) => [r.id, r.text]), [[5, 'b'], [6, 'c'], [7, 'd'], [2, 'e']]);
  assert.deepEqual((await app.readStore())['2025-01-07'].tasks.map((r) => r.id), [4]);

  await app.row('c').locator('.task-delete').click();
  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.rowTexts(), ['b', 'd', 'e']);
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((r) => r.text), ['b', 'd', 'e']);
  await app.row('d').locator('input[type="checkbox"]').click();
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((r) => r.completed), [false, true, false]);
  await app.addTask('f');
  assert.equal((await app.rows()).at(-1).id, 8);
});

test('a byte-order mark names the encoding and is dropped; undecodable bytes become replacement characters', async (t) => {
  const json = '{"2025-01-08":{"tasks":[{"id":1,"text":"Café ☕","completed":false}]}}';
  const utf16be = (s) => Buffer.from(s, 'utf16le').swap16();
  const cases = [
    ['UTF-8', [...Buffer.from(json, 'utf8')], 'Café ☕'],
    ['UTF-8 with its mark', [0xef, 0xbb, 0xbf, ...Buffer.from(json, 'utf8')], 'Café ☕'],
    ['UTF-16LE with its mark', [0xff, 0xfe, ...Buffer.from(json, 'utf16le')], 'Café ☕'],
    ['UTF-16BE with its mark', [0xfe, 0xff, ...utf16be(json)], 'Café ☕'],
    // Latin-1 é, and a surrogate half encoded as if it were a character.
    ['bytes that are not UTF-8', [...Buffer.from('{"2025-01-08":{"tasks":[{"id":1,"text":"Caf'), 0xe9, 0x20, 0xed, 0xa0, 0x80, ...Buffer.from('","completed":false}]}}')], 'Caf\ufffd \ufffd\ufffd\ufffd'],
  ];
  for (const [label, bytes, shown] of cases) {
    // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
    await t.test(label, async (st) => {
      const app = await openWithData(st);
      await importBackup(app, bytes);
      assert.deepEqual(app.takeAlerts(), [], label);
      await app.page.click('#confirm-delete');
      assert.deepEqual(await app.rowTexts(), [shown], label);
      assert.equal((await app.readStore())['2025-01-08'].tasks[0].text, shown, label);
    });
  }
});

test('Cancel, Escape and the backdrop drop the import with no step in the history', async (t) => {
  const ways = [
    ['Cancel', (app) => app.page.click('#confirm-cancel')],
    ['Escape', (app) => app.page.keyboard.press('Escape')],
    ['Enter on the focused Cancel', (app) => app.page.keyboard.press('Enter')],
    ['backdrop', (app) => app.page.click('#confirm-overlay', { position: { x: 5, y: 5 } })],
  ];
  for (const [label, answer] of ways) {
    // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
    await t.test(label, async (st) => {
      const app = await openWithData(st);
      const before = await pageState(app);
      await importBackup(app, '{"2025-01-08":{"tasks":[{"id":9,"text":"Imported","completed":false}]}}');
      assert.equal(await app.page.isVisible('#confirm-overlay'), true, label);
      await answer(app);
      assert.equal(await app.page.isHidden('#confirm-overlay'), true, label);
      assert.deepEqual(await pageState(app), before, label);
    });
  }
});

test('the import is one step of the history: its snapshot holds the data and day from before', async (t) => {
  const app = await openWithData(t);
  await app.page.click('#prevDay');
  await app.addTask('Earlier');
  const beforeImport = await app.readStore();
  const undoDepth = await app.evaluate(() => undoStack.length);
  await importBackup(app, '{"2025-01-07":{"tasks":[{"id":9,"text":"Imported","completed":true}]}}');
  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.rowTexts(), ['Imported']);
  const history = await app.evaluate(() => ({
    undo: undoStack.length,
    redo: redoStack.length,
    last: { store: undoStack.at(-1).store, dateKey: undoStack.at(-1).dateKey },
  }));
  assert.equal(history.undo, undoDepth + 1);
  assert.equal(history.redo, 0);
  assert.deepEqual(history.last, { store: beforeImport, dateKey: '2025-01-07' });
  // The streak is worked out from the new data: 7 January alone is done.
  assert.equal(await app.streak(), '\u{1F525} 1 day');
});

test('a failed write during the import keeps the new data on screen and the old data stored, until a later save', async (t) => {
  const app = await openWithData(t);
  await app.failStorageWrites(true);
  // The viewed day is missing from the file, so the import saves and then saves its new entry.
  await importBackup(app, '{"2025-01-06":{"tasks":[{"id":9,"text":"Imported","completed":false}]},"recurring":[{"id":"r_1","text":"Walk","type":"daily","created":"2025-01-01"}]}');
  await app.page.click('#confirm-delete');
  await app.settle();
  assert.deepEqual(await app.rowTexts(), ['Walk']);
  assert.deepEqual(app.takeAlerts(), [SAVE_ALERT]);
  assert.equal(app.takeConsoleErrors().length, 1);
  assert.equal(await app.storageText(STORE_KEY), BEFORE);

  await app.failStorageWrites(false);
  await app.addTask('After');
  assert.deepEqual(Object.keys(await app.readStore()), ['2025-01-06', 'recurring', '2025-01-08']);
  assert.deepEqual((await app.readStore())['2025-01-08'].tasks.map((x) => x.text), ['Walk', 'After']);
});

test('a file that passes while another confirmation is open is dropped; that dialog keeps its own action', async (t) => {
  const app = await openWithData(t);
  await app.page.click('#import-btn');
  await app.row('Read').locator('.task-delete').click();
  assert.equal(await app.page.textContent('#confirm-message'), 'Delete this task?');
  await app.evaluate(() => window.__qivBackup.choose(['{"2025-01-08":{"tasks":[{"id":9,"text":"Imported","completed":false}]}}']));
  await waitForRead(app);
  assert.equal(await app.page.textContent('#confirm-message'), 'Delete this task?');
  await app.page.click('#confirm-delete');
  assert.equal(await app.page.isHidden('#confirm-overlay'), true);
  assert.deepEqual(await app.readStore(), JSON.parse(BEFORE.replace('{"id":2,"text":"Read","completed":false}', '')));
  assert.deepEqual(await app.rowTexts(), []);
});

test('rules made in the years 0 to 99 fall on their own weekdays, not on those of the 1900s', async (t) => {
  const app = await openWithData(t);
  // 8 January 2025 is a Wednesday, as were 5 January of the year 50 and 4 January 1950.
  await importBackup(app, JSON.stringify({ recurring: [
    { id: 'r_50', text: 'Year 50 Wednesday', type: 'weekly', created: '0050-01-05' },
    { id: 'r_1950', text: 'Year 1950 Wednesday', type: 'weekly', created: '0050-01-04' },
  ] }));
  await app.page.click('#confirm-delete');
  assert.deepEqual(await app.rowTexts(), ['Year 50 Wednesday']);
});

test('a 50 MB file is taken over whole; the storage refuses it once, and the stored data stays', async (t) => {
  const app = await openWithData(t);
  await app.page.click('#import-btn');
  // Made in the page: sending 50 MB into it would only slow the test.
  const size = await app.evaluate(() => {
    const tasks = [];
    for (let id = 1; id <= 600000; id += 1) tasks.push(`{"id":${id},"text":"Task number ${id} with a text long enough to fill","completed":${id % 2 === 0}}`);
    const text = `{"2025-01-01":{"tasks":[${tasks.join(',')}]}}`;
    window.__qivBackup.choose([text], 'big.json');
    return text.length;
  });
  assert.ok(size > 50e6, String(size));
  await waitForRead(app, { large: true });
  await app.page.click('#confirm-delete');
  await app.settle();
  assert.deepEqual(app.takeAlerts(), [SAVE_ALERT]);
  assert.equal(app.takeConsoleErrors().length, 1);
  assert.equal(await app.storageText(STORE_KEY), BEFORE);
  assert.deepEqual(await app.evaluate(() => ({
    days: Object.keys(store),
    tasks: store['2025-01-01'].tasks.length,
    done: getDayCompletion('2025-01-01'),
    counter: globalTaskIdCounter,
  })), { days: ['2025-01-01', '2025-01-08'], tasks: 600000, done: 0.5, counter: 600000 });
  assert.equal(await app.page.textContent('#task-list'), 'No tasks for this day.');
});

test('an import confirmed in the week, month or year view draws that view anew from the new data', async (t) => {
  // Before: 7 January done ("Stretch"), 8 January open ("Read"). The file opens 7 January again.
  const file = '{"2025-01-07":{"tasks":[{"id":9,"text":"Imported","completed":false}]},"2025-01-08":{"tasks":[{"id":10,"text":"Also","completed":true}]}}';
  const shown = {
    week: (app) => app.page.$$eval('#week-content .kanban-task', (cards) => cards.map((c) => [c.querySelector('label').textContent, c.classList.contains('completed')])),
    month: (app) => app.page.$eval('#month-content', (el) => ({
      rows: [...el.querySelectorAll('.month-task label')].map((l) => l.textContent),
      dot: el.querySelector('.month-cell[data-date-key="2025-01-07"] .month-dot').className,
    })),
    year: (app) => app.page.$eval('.year-cell[data-date-key="2025-01-07"]', (cell) => cell.className),
  };
  const cases = [
    ['week', [['Stretch', true], ['Read', false]], [['Imported', false], ['Also', true]]],
    ['month', { rows: ['Read'], dot: 'month-dot cell-full' }, { rows: ['Also'], dot: 'month-dot cell-incomplete' }],
    ['year', 'year-cell cell-past-done', 'year-cell cell-past-missed'],
  ];
  for (const [view, before, after] of cases) {
    // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
    await t.test(view, async (st) => {
      const app = await openWithData(st);
      await app.page.click(`.view-tab[data-view="${view}"]`);
      assert.deepEqual(await shown[view](app), before, view);
      await importBackup(app, file);
      await app.page.click('#confirm-delete');
      assert.equal(await app.page.isVisible(`#view-${view}`), true, view);
      assert.deepEqual(await shown[view](app), after, view);
    });
  }
});

test('ids that rise in store order stay as they are; the first that does not sends every id through the full check', async (t) => {
  const days = (...lists) => `{${lists.map((ids, i) => `"2025-01-0${i + 6}":{"tasks":[${ids.map((id) => `{"id":${id},"text":"t${id}","completed":false}`).join(',')}]}`).join(',')}}`;
  // [case, file, stored ids per day, next id handed out]
  const cases = [
    ['rising over days', days([1, 2], [3], [7]), [[1, 2], [3], [7]], 8],
    ['rising, one day empty', days([2], [], [5]), [[2], [], [5]], 6],
    ['rising with a fraction', days([1.5], [2]), [[1.5], [2]], 3],
    ['a repeat on the next day', days([1, 4], [4, 6]), [[1, 4], [7, 6]], 8],
    ['falling', days([9], [3]), [[9], [3]], 10],
    ['rising to an id too large to count on', days([1], [9007199254740992]), [[1], [2]], 3],
  ];
  for (const [label, text, ids, next] of cases) {
    // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
    await t.test(label, async (st) => {
      const app = await openWithData(st);
      await importBackup(app, text);
      await app.page.click('#confirm-delete');
      const stored = await app.readStore();
      assert.deepEqual(ids.map((_, i) => stored[`2025-01-0${i + 6}`].tasks.map((task) => task.id)), ids, label);
      await app.addTask('New');
      assert.equal((await app.rows()).at(-1).id, next, label);
    });
  }
});

test('a string ends at a quote after an even run of backslashes, so the brackets after it nest', async (t) => {
  const deep = `${'['.repeat(101)}${']'.repeat(101)}`;
  const cases = [
    ['two backslashes end the string', `{"2025-01-01":{"tasks":[],"a":"x\\\\","deep":${deep}}}`, 'nested more than 100 levels deep'],
    ['three keep it open', `{"2025-01-01":{"tasks":[],"a":"x\\\\\\"${deep}"},"2025-01-02":null}`, DAY_REASON],
    ['a string of backslashes alone', `{"2025-01-01":{"tasks":[],"a":"\\\\\\\\","deep":${deep}}}`, 'nested more than 100 levels deep'],
  ];
  const app = await openWithData(t);
  for (const [label, text, reason] of cases) {
    await importBackup(app, text);
    assert.deepEqual(app.takeAlerts(), [`Invalid backup file: ${reason}`], label);
  }
});

test('the file input of an import outlives a garbage collection while its picker is open, and takes the file chosen', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: BEFORE } });
  // The picker stands open: the input is held by nothing of the test's, only watched.
  await app.evaluate(() => {
    const realClick = HTMLInputElement.prototype.click;
    HTMLInputElement.prototype.click = function click() {
      if (this.type !== 'file') return realClick.call(this);
      window.__qivPickerInput = new WeakRef(this);
      return undefined;
    };
  });
  await app.page.click('#import-btn');
  // Objects held only weakly are gone once a collection has run; the engine runs them as the
  // page allocates.
  const after = await app.evaluate(async () => {
    const probes = Array.from({ length: 50 }, () => new WeakRef({}));
    for (let round = 0; round < 400 && probes.some((p) => p.deref() !== undefined); round += 1) {
      let junk = [];
      for (let i = 0; i < 100000; i += 1) junk.push({ i, text: `junk ${i}` });
      junk = null;
      await new Promise((resolve) => { setTimeout(resolve, 5); });
    }
    return { collected: probes.filter((p) => p.deref() === undefined).length, inputKept: window.__qivPickerInput.deref() !== undefined };
  });
  assert.ok(after.collected > 0, 'no collection ran');
  assert.equal(after.inputKept, true, 'the import\'s file input was collected while its picker was open');
  await app.evaluate((text) => {
    const input = window.__qivPickerInput.deref();
    const files = new DataTransfer();
    files.items.add(new File([text], 'backup.json', { type: 'application/json' }));
    input.files = files.files;
    input.dispatchEvent(new Event('change'));
  }, '{"2025-01-08":{"tasks":[{"id":9,"text":"Chosen","completed":false}]}}');
  await app.page.waitForSelector('#confirm-overlay', { state: 'visible' });
  assert.equal(await app.page.textContent('#confirm-message'), CONFIRM);
  await app.page.click('#confirm-delete');
  assert.deepEqual((await app.rows()).map((r) => r.text), ['Chosen']);
});
