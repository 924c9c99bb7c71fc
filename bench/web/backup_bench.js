'use strict';
// Backup export and import with the ten-year store (bench/ten_year_store.js), over the page
// tests' facade, so it runs on whichever engine the harness drives:
//   export  the Export button's click to the download handed on (the link's click)
//   import  the file chosen to the confirmation shown (reading and checks), plus the confirming
//           click to the first frame after the view is drawn; the user's pause between is left out
// Target: each within 500 ms. Beside them, the same two import steps for a 50 MB file picked from
// disk, with the longest gap between frames from its choice to the confirmation (target 700 ms),
// beside the earlier id check in the same run.
//
// Run by hand after building the test host (target qiv_test_host), from the repository root:
//   QIV_TEST_HOST=build/tests/web/host/qiv_test_host NODE_PATH=$PWD/node_modules \
//     node --test bench/web/backup_bench.js
// QIV_BENCH_ROUNDS sets the number of rounds (default 10).

const { test } = require('node:test');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const support = path.join(__dirname, '..', '..', 'tests', 'web', 'support');
const { useQiv, openBrowser, STORE_KEY } = require(path.join(support, 'page.js'));
const { hookBackupFiles } = require(path.join(support, 'backup_files.js'));
const { largeStore, median } = require('./bench_support');
const { putBackEarlierPaths } = require('./earlier_paths');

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

// The 50 MB file: 600,000 tasks on one day, ids rising, written to disk and picked through the
// file input as a user's choice would be (WebDriver's file upload), so that the engine reads it.
function write50MbFile() {
  const tasks = [];
  for (let id = 1; id <= 600000; id += 1) tasks.push(`{"id":${id},"text":"Task number ${id} with a text long enough to fill","completed":false}`);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'qiv-backup-bench-')), 'backup-50mb.json');
  fs.writeFileSync(file, `{"2025-01-01":{"tasks":[${tasks.join(',')}]}}`);
  return file;
}

// From the file's choice to the confirmation: the time and the longest gap between two frames,
// each frame's start taken by requestAnimationFrame; confirmed afterwards, the view drawn.
async function import50Mb(app, file, earlier) {
  if (earlier) await app.evaluate(putBackEarlierPaths);
  await app.page.click('#import-btn');
  await app.evaluate(() => {
    const input = window.__qivBackup.inputs.at(-1);
    input.id = 'qiv-bench-file';
    document.body.append(input);
    const marks = window.__qivMarks;
    marks.gap = 0;
    let last = performance.now();
    // The clock read in the callback: a frame's own time stamp may date from before a stall.
    const frame = () => {
      const now = performance.now();
      marks.gap = Math.max(marks.gap, now - last);
      last = now;
      if (marks.asked === undefined || marks.asked < marks.chosen) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    input.addEventListener('change', () => { marks.chosen = performance.now(); }, { once: true, capture: true });
  });
  const { session } = app.page;
  const element = Object.values(await session.post('/element', { using: 'css selector', value: '#qiv-bench-file' }))[0];
  await session.post(`/element/${element}/value`, { text: file });
  await app.page.waitForSelector('#confirm-overlay', { state: 'visible' });
  // The frame after the confirmation has come, so the gap up to it is taken.
  await app.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  const read = await app.evaluate(() => {
    const m = window.__qivMarks;
    document.getElementById('qiv-bench-file').remove();
    return { read: m.asked - m.chosen, gap: m.gap };
  });
  await app.page.click('#confirm-delete');
  await app.page.waitForFunction(() => window.__qivMarks.drawn > window.__qivMarks.confirmClick);
  const replace = await app.evaluate(() => window.__qivMarks.drawn - window.__qivMarks.confirmClick);
  await app.settle();
  // Too large for the storage: the save says so, as it should.
  app.takeAlerts();
  app.takeConsoleErrors();
  return { ...read, replace };
}

test('import of a 50 MB file picked from disk, on both engines', async (t) => {
  const file = write50MbFile();
  t.after(() => fs.rmSync(path.dirname(file), { recursive: true, force: true }));
  const results = {};
  for (const engine of ['chromium', 'webkit']) {
    const browser = await openBrowser({ engine });
    try {
      results[engine] = {};
      for (const which of ['earlier', 'now']) {
        const app = await browser.open({ now: new Date().toISOString().slice(0, 16) });
        await hookBackupFiles(app);
        await installMarks(app);
        results[engine][which] = await import50Mb(app, file, which === 'earlier');
        app.assertNothingUnexpected();
        app.close();
      }
    } finally {
      await browser.close();
    }
  }
  console.log(`50 MB file (${(fs.statSync(file).size / 1048576).toFixed(1)} MiB), 600,000 tasks on one day, picked from disk; before: the id check's two passes put back`);
  for (const [engine, r] of Object.entries(results)) {
    const row = (name, key) => `${engine.padEnd(9)}${name.padEnd(34)} ${r.now[key].toFixed(1).padStart(8)} ms   before ${r.earlier[key].toFixed(1).padStart(8)} ms`;
    console.log(row('import, chosen to confirmation', 'read'));
    console.log(`${row('  longest gap between frames', 'gap')}   (target <= 700 ms: ${r.now.gap <= 700 ? 'met' : 'MISSED'})`);
    console.log(row('import, confirm to view drawn', 'replace'));
  }
  const load = os.loadavg().map((v) => v.toFixed(2)).join(' ');
  console.log(`load averages (1, 5, 15 min): ${load}, on ${os.cpus().length} cores`);
});
