'use strict';
// Backup export and import with the ten-year store (bench/ten_year_store.js), over the page
// tests' facade, so it runs on whichever engine the harness drives:
//   export  the Export button's click to the download handed on (the link's click)
//   import  the file chosen to the confirmation shown (reading and checks), plus the confirming
//           click to the first frame after the view is drawn; the user's pause between is left out
// Target: each within 500 ms. Beside them, the same two import steps for a 50 MB file, which
// no part of the page may stall for more than a second.
//
// Run by hand after building the test host (target qiv_test_host), from the repository root:
//   QIV_TEST_HOST=build/tests/web/host/qiv_test_host NODE_PATH=$PWD/node_modules \
//     node --test bench/web/backup_bench.js
// QIV_BENCH_ROUNDS sets the number of rounds (default 10).

const { test } = require('node:test');
const path = require('node:path');
const support = path.join(__dirname, '..', '..', 'tests', 'web', 'support');
const { useQiv, STORE_KEY } = require(path.join(support, 'page.js'));
const { hookBackupFiles } = require(path.join(support, 'backup_files.js'));
const { largeStore, median } = require('./bench_support');

const ROUNDS = Number(process.env.QIV_BENCH_ROUNDS) || 10;
const TARGET_MS = 500;
const qiv = useQiv();

// Marks, in the page's clock, the moments that the measures run between.
function installMarks(app) {
  return app.evaluate(() => {
    window.__qivMarks = {};
    const marks = window.__qivMarks;
    // Capture listeners on the window run before the buttons' own handlers.
    window.addEventListener('click', (event) => {
      if (event.target.id === 'export-btn') marks.exportClick = performance.now();
      if (event.target.id === 'confirm-delete') {
        marks.confirmClick = performance.now();
        requestAnimationFrame(() => setTimeout(() => { marks.drawn = performance.now(); }, 0));
      }
    }, true);
    new MutationObserver(() => {
      if (!document.getElementById('confirm-overlay').hidden) marks.asked = performance.now();
    }).observe(document.getElementById('confirm-overlay'), { attributes: true, attributeFilter: ['hidden'] });
  });
}

async function exportOnce(app) {
  await app.page.click('#export-btn');
  return app.evaluate(async () => {
    const download = window.__qivBackup.downloads.splice(0).pop();
    return { ms: download.at - window.__qivMarks.exportClick, text: await download.blob.text() };
  });
}

// `choose` runs in the page and chooses the file; the page's clock starts just before.
async function importOnce(app, choose, arg) {
  await app.page.click('#import-btn');
  await app.evaluate(choose, arg);
  await app.page.waitForSelector('#confirm-overlay', { state: 'visible' });
  await app.page.click('#confirm-delete');
  await app.page.waitForFunction(() => window.__qivMarks.drawn > window.__qivMarks.confirmClick);
  return app.evaluate(() => {
    const m = window.__qivMarks;
    return { read: m.asked - m.chosen, replace: m.drawn - m.confirmClick };
  });
}

test('export and import with ten years of tasks', async (t) => {
  const large = largeStore();
  const now = new Date().toISOString().slice(0, 16);
  const app = await qiv.open(t, { now, storage: { [STORE_KEY]: large.text } });
  await hookBackupFiles(app);
  await installMarks(app);

  const exports = [];
  let backup = '';
  for (let i = 0; i < ROUNDS; i += 1) {
    const { ms, text } = await exportOnce(app);
    exports.push(ms);
    backup = text;
  }
  const reads = [];
  const replaces = [];
  const totals = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    const { read, replace } = await importOnce(app, (text) => {
      window.__qivMarks.chosen = performance.now();
      window.__qivBackup.choose([text]);
    }, backup);
    reads.push(read);
    replaces.push(replace);
    totals.push(read + replace);
  }
  await app.settle();

  const row = (name, values) => `${name.padEnd(30)} ${median(values).toFixed(1).padStart(8)} ms  (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)})`;
  console.log(`ten-year store: ${large.days} days, ${large.tasks} tasks; backup ${(Buffer.byteLength(backup) / 1024).toFixed(0)} KiB; medians of ${ROUNDS}`);
  console.log(row('export, click to download', exports));
  console.log(row('import, chosen to confirmation', reads));
  console.log(row('import, confirm to view drawn', replaces));
  console.log(row('import, both', totals));
  console.log(`target: each within ${TARGET_MS} ms: export ${median(exports) <= TARGET_MS ? 'met' : 'MISSED'}, import ${median(totals) <= TARGET_MS ? 'met' : 'MISSED'}`);
});

test('import of a 50 MB file', async (t) => {
  const app = await qiv.open(t, { now: new Date().toISOString().slice(0, 16) });
  await hookBackupFiles(app);
  await installMarks(app);
  const { read, replace } = await importOnce(app, () => {
    const tasks = [];
    for (let id = 1; id <= 600000; id += 1) tasks.push(`{"id":${id},"text":"Task number ${id} with a text long enough to fill","completed":false}`);
    const text = `{"2025-01-01":{"tasks":[${tasks.join(',')}]}}`;
    window.__qivMarks.chosen = performance.now();
    window.__qivBackup.choose([text]);
  });
  await app.settle();
  // Too large for the storage: the save says so, as it should.
  app.takeAlerts();
  app.takeConsoleErrors();
  const row = (name, ms) => `${name.padEnd(30)} ${ms.toFixed(1).padStart(8)} ms`;
  console.log('50 MB file, 600,000 tasks on one day:');
  console.log(row('import, chosen to confirmation', read));
  console.log(row('import, confirm to view drawn', replace));
});
