'use strict';
// Export: the backup file's exact bytes, its name and type, and that exporting changes nothing.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY } = require('./support/page');
const { hookBackupFiles, exportBackup, importBackup, pageState } = require('./support/backup_files');

const qiv = useQiv();

// Odd text for a task: JSON's own escapes, other control characters, a NUL, a lone surrogate
// half, and characters outside ASCII, which are written as themselves.
// Stored compact, the text reads the same in the backup.
const ODD = String.raw`q\" b\\ \b\t\n\f\r \u0001\u001f \u0000 \ud800 é 😀 ` + '\u2028';

// Members that only an import brings (a note on a task, a day's extra member, a key that is no
// day), a day left empty by viewing, a rule and a suppressed occurrence.
const SEEDED = `{"2025-01-06":{"tasks":[{"id":3,"text":"${ODD}","completed":true,"recurringId":"r_1","note":{"from":"import","tags":[]}}],"suppressed":{"r_1":true}},`
  + '"2025-01-07":{"tasks":[]},"not-a-day":{"tasks":[],"extra":{}},'
  + '"recurring":[{"id":"r_1","text":"Daily","type":"daily","created":"2025-01-06"}]}';

const EXPECTED = [
  '{',
  '  "version": 2,',
  '  "globalTaskIdCounter": 4,',
  '  "store": {',
  '    "2025-01-06": {',
  '      "tasks": [',
  '        {',
  '          "id": 3,',
  `          "text": "${ODD}",`,
  '          "completed": true,',
  '          "recurringId": "r_1",',
  '          "note": {',
  '            "from": "import",',
  '            "tags": []',
  '          }',
  '        }',
  '      ],',
  '      "suppressed": {',
  '        "r_1": true',
  '      }',
  '    },',
  '    "2025-01-07": {',
  '      "tasks": []',
  '    },',
  '    "not-a-day": {',
  '      "tasks": [],',
  '      "extra": {}',
  '    },',
  '    "recurring": [',
  '      {',
  '        "id": "r_1",',
  '        "text": "Daily",',
  '        "type": "daily",',
  '        "created": "2025-01-06"',
  '      }',
  '    ],',
  '    "2025-01-08": {',
  '      "tasks": [',
  '        {',
  '          "id": 4,',
  '          "text": "Daily",',
  '          "completed": false,',
  '          "recurringId": "r_1"',
  '        }',
  '      ]',
  '    }',
  '  }',
  '}',
].join('\n');

test('the backup holds the whole store byte for byte, as UTF-8 JSON, and exporting changes nothing', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: SEEDED } });
  await hookBackupFiles(app);
  const before = await pageState(app);

  const file = await exportBackup(app);
  assert.equal(file.name, 'qiv-backup-2025-01-08.json');
  assert.equal(file.type, 'application/json');
  assert.equal(Buffer.from(file.bytes).toString('utf8'), EXPECTED);
  // Byte for byte: no byte-order mark, the surrogate half escaped, é and the emoji as UTF-8.
  assert.deepEqual(Buffer.from(file.bytes), Buffer.from(EXPECTED, 'utf8'));
  // The link is never put into the page, and its object URL goes right after the click.
  assert.equal(file.inDocument, false);
  assert.deepEqual(file.events, ['create', 'click', 'revoke']);

  assert.deepEqual(await pageState(app), before);
});

test('the file is named for the present local day, whichever day or view is shown', async (t) => {
  const cases = [
    // Just after local midnight in New York, where UTC is five hours ahead.
    { timeZone: 'America/New_York', now: '2025-03-07T00:05', moves: ['#prevDay'], name: 'qiv-backup-2025-03-07.json' },
    { timeZone: 'Europe/Berlin', now: '2025-03-07T23:55', moves: ['.view-tab[data-view="year"]', '#prevDay'], name: 'qiv-backup-2025-03-07.json' },
    { timeZone: 'UTC', now: '2025-12-31T12:00', moves: ['.view-tab[data-view="month"]', '#nextDay'], name: 'qiv-backup-2025-12-31.json' },
  ];
  for (const { timeZone, now, moves, name } of cases) {
    const app = await qiv.open(t, { timeZone, now });
    await hookBackupFiles(app);
    for (const selector of moves) await app.page.click(selector);
    assert.notEqual(await app.viewedDateKey(), name.slice(11, 21), name);
    const file = await exportBackup(app);
    assert.equal(file.name, name, `${timeZone} ${now}`);
    // Moving between days and views leaves one download per click.
    assert.deepEqual(file.events, ['create', 'click', 'revoke'], `${timeZone} ${now}`);
  }
});

test('a backup imported again gives back the same store and counter: the next export is the same bytes', async (t) => {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: SEEDED } });
  await hookBackupFiles(app);
  const first = await exportBackup(app);

  const other = await qiv.open(t, { now: '2025-01-08T15:00', storage: { [STORE_KEY]: '{"2025-01-08":{"tasks":[{"id":90,"text":"Other","completed":false}]}}' } });
  await hookBackupFiles(other);
  await importBackup(other, first.bytes);
  await other.page.click('#confirm-delete');
  const second = await exportBackup(other);
  assert.deepEqual(Buffer.from(second.bytes).toString('utf8'), Buffer.from(first.bytes).toString('utf8'));
  assert.equal(await other.storageText(STORE_KEY), JSON.stringify(JSON.parse(EXPECTED).store));
});

test('every store that start-up takes exports to a file that imports back with the same days, texts, ticks, order and rules', async (t) => {
  const task = (id, text, completed, more = {}) => ({ id, text, completed, ...more });
  const rule = (id, text, type, created) => ({ id, text, type, created });
  // [case, the stored store, today's rows as [text, ticked, badge], the file's store (what the page
  // shows, in the form the import reads), the next day's rows after the import]
  const CASES = [
    ['task texts that are no string, shown as their rows show them',
      { '2025-01-08': { tasks: [task(1, 5, false), task(2, null, true), { id: 3, completed: false }, task(4, ['a', 'b'], false), task(5, 'Plain', false)] } },
      [['5', false, null], ['', true, null], ['', false, null], ['a,b', false, null], ['Plain', false, null]],
      { '2025-01-08': { tasks: [task(1, '5', false), task(2, '', true), task(3, '', false), task(4, 'a,b', false), task(5, 'Plain', false)] } },
      []],
    ['ticks that are no boolean, shown as their checkboxes show them',
      { '2025-01-08': { tasks: [task(1, 'Yes', 'yes'), task(2, 'One', 1), task(3, 'Null', null), { id: 4, text: 'None' }, task(5, 'Done', true)] } },
      [['Yes', false, null], ['One', false, null], ['Null', false, null], ['None', false, null], ['Done', true, null]],
      { '2025-01-08': { tasks: [task(1, 'Yes', false), task(2, 'One', false), task(3, 'Null', false), task(4, 'None', false), task(5, 'Done', true)] } },
      []],
    ['days without a list, an empty list in its place or after the other members',
      { '2025-01-06': { tasks: null, note: 'kept' }, '2025-01-07': { suppressed: { r_9: true } }, '2025-01-08': { tasks: [task(1, 'Today', false)] } },
      [['Today', false, null]],
      { '2025-01-06': { tasks: [], note: 'kept' }, '2025-01-07': { suppressed: { r_9: true }, tasks: [] }, '2025-01-08': { tasks: [task(1, 'Today', false)] } },
      []],
    ['rule texts that are no string, as the tasks they seed show them',
      { '2025-01-08': { tasks: [] }, recurring: [rule('r_1', 7, 'daily', '2025-01-08'), rule('r_2', null, 'weekly', '2025-01-01')] },
      [['7', false, 'DAILY'], ['', false, 'WEEKLY']],
      { '2025-01-08': { tasks: [task(1, '7', false, { recurringId: 'r_1' }), task(2, '', false, { recurringId: 'r_2' })] },
        recurring: [rule('r_1', '7', 'daily', '2025-01-08'), rule('r_2', '', 'weekly', '2025-01-01')] },
      [['7', false, 'DAILY']]],
    ['first days that the page reads but that lack the four-digit form',
      { '2025-01-08': { tasks: [] }, recurring: [rule('r_1', 'Unpadded', 'daily', '2025-1-8'), rule('r_2', 'Year 999', 'yearly', '999-01-08')] },
      [['Unpadded', false, 'DAILY'], ['Year 999', false, 'YEARLY']],
      { '2025-01-08': { tasks: [task(1, 'Unpadded', false, { recurringId: 'r_1' }), task(2, 'Year 999', false, { recurringId: 'r_2' })] },
        recurring: [rule('r_1', 'Unpadded', 'daily', '2025-01-08'), rule('r_2', 'Year 999', 'yearly', '0999-01-08')] },
      [['Unpadded', false, 'DAILY']]],
    // They stay stored; the file, which could not be imported with them, leaves them out.
    ['rules that fall on no day: an id that is no text, an unknown type, an unreadable or missing first day',
      { '2025-01-08': { tasks: [task(1, 'Own', false)] },
        recurring: [rule(5, 'Number id', 'daily', '2025-01-01'), rule('r_2', 'Hourly', 'hourly', '2025-01-01'), rule('r_3', 'No day', 'daily', '2025-01'),
          { id: 'r_4', text: 'Missing day', type: 'daily' }, rule('r_5', 'Kept', 'weekly', '2025-01-08')] },
      [['Own', false, null], ['Kept', false, 'WEEKLY']],
      { '2025-01-08': { tasks: [task(1, 'Own', false), task(2, 'Kept', false, { recurringId: 'r_5' })] }, recurring: [rule('r_5', 'Kept', 'weekly', '2025-01-08')] },
      []],
    ['a list of rules that is null, an empty list in its place',
      { recurring: null, '2025-01-08': { tasks: [task(1, 'Today', false)] } },
      [['Today', false, null]],
      { recurring: [], '2025-01-08': { tasks: [task(1, 'Today', false)] } },
      []],
  ];
  const shown = async (app) => (await app.rows()).map((r) => [r.text, r.completed, r.badge]);
  for (const [label, stored, rows, fileStore, nextRows] of CASES) {
    await t.test(label, async (st) => {
      const app = await qiv.open(st, { storage: { [STORE_KEY]: stored } });
      await hookBackupFiles(app);
      assert.deepEqual(await shown(app), rows, `${label}: shown after start-up`);
      const storedText = await app.storageText(STORE_KEY);

      const file = await exportBackup(app);
      const backup = JSON.parse(Buffer.from(file.bytes).toString('utf8'));
      assert.deepEqual(backup.store, fileStore, `${label}: the file`);
      assert.equal(await app.storageText(STORE_KEY), storedText, `${label}: the stored data is left as it was`);

      await importBackup(app, file.bytes);
      assert.deepEqual(app.takeAlerts(), [], `${label}: the file is taken`);
      await app.page.click('#confirm-delete');
      assert.deepEqual(await shown(app), rows, `${label}: shown after the import`);
      assert.deepEqual(await app.readStore(), fileStore, `${label}: stored after the import`);
      // What the import took goes out again as it came in.
      assert.deepEqual((await exportBackup(app)).bytes, file.bytes, `${label}: exported again`);
      await app.page.click('#nextDay');
      assert.deepEqual(await shown(app), nextRows, `${label}: the rules on the next day`);
    });
  }
});
