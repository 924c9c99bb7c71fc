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
