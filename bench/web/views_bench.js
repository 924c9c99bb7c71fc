'use strict';
// The week, month and year views with a large store, on Chromium and on WebKitGTK in one run:
//   first     the first drawing of the view in a year never drawn before (its days seeded with
//             three daily rules: 7, 28-31 or 365-366 days)
//   redraw    the same view drawn again (nothing left to seed)
//   step      one period step forward or back between periods already drawn
//   write     the deferred write of the grown store after the first drawing
// Each is timed inside the page: the handler alone, and to the start of the frame that shows it.
// The large store is ten years of days up to today, five tasks a day, three of them occurrences of
// three daily rules. Targets: week and month drawings and steps within 16 ms; the year's first
// drawing within 100 ms and its redrawing within 16 ms.
//
// Run by hand after building the test host (target qiv_test_host), from the repository root:
//   QIV_TEST_HOST=build/tests/web/host/qiv_test_host node bench/web/views_bench.js [rounds] [engines]
// (engines: a comma-separated list, default chromium,webkit), or `cmake --build <build> --target bench_web_views`.

const path = require('node:path');
const { openBrowser, zonedTime, STORE_KEY } = require(path.join(__dirname, '..', '..', 'tests', 'web', 'support', 'page.js'));
const { largeStore, median } = require('./bench_support');

const ROUNDS = Number(process.argv[2]) || 7;
const ENGINES = (process.argv[3] || 'chromium,webkit').split(',');
const REPEATS = 20;
const NOW = '2025-01-08T10:00';
const VIEWS = ['week', 'month', 'year'];

// Runs in the page, in short calls (each within the driver's script time limit): `first` is the
// first drawing of `name` in a year that no view has drawn and the write of what it seeded;
// otherwise one redrawing of the view and one step, forward when `next`. Each action is timed from
// its start to the end of its handler and to the start of the frame that shows it, after the
// frames and writes before it have settled.
async function measureInPage({ name, first, next }) {
  const settled = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const time = async (action) => {
    await settled();
    if (saveScheduled) flushStore();
    const start = performance.now();
    const framed = new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
    action();
    const handler = performance.now() - start;
    return { handler, frame: (await framed) - start };
  };
  if (!first) {
    const redraw = await time(() => switchView(name));
    const step = await time(() => changePeriod(next ? 'next' : 'prev'));
    return { redraw, step };
  }
  const entriesBefore = Object.keys(store).length;
  currentDate = new Date(new Date().getFullYear() + 1, 5, 15);
  syncDateKey();
  const drawn = await time(() => switchView(name));
  const seededDays = Object.keys(store).length - entriesBefore;
  const writeStart = performance.now();
  flushStore();
  const write = performance.now() - writeStart;
  // Both periods of the steps drawn once, so that the steps measure drawing, not first seeding.
  changePeriod('next');
  changePeriod('prev');
  flushStore();
  return { first: drawn, seededDays, write, storedBytes: localStorage.getItem('qiv-store').length };
}

function row(name, cells, target) {
  const cell = (v) => (typeof v === 'number' ? `${v.toFixed(2)} ms` : String(v)).padStart(15);
  console.log(`${name.padEnd(30)}${cells.map(cell).join('')}   ${target}`);
}

async function benchEngine(engine, large) {
  const browser = await openBrowser({ engine });
  try {
    const results = {};
    for (const view of VIEWS) {
      results[view] = [];
      for (let i = 0; i < ROUNDS; i += 1) {
        const app = await browser.open({ now: NOW, storage: { [STORE_KEY]: large.text }, viewport: { width: 1000, height: 800 } });
        await app.settle();
        const result = { ...(await app.evaluate(measureInPage, { name: view, first: true })), redraw: [], step: [] };
        for (let r = 0; r < REPEATS; r += 1) {
          const { redraw, step } = await app.evaluate(measureInPage, { name: view, first: false, next: r % 2 === 0 });
          result.redraw.push(redraw);
          result.step.push(step);
        }
        results[view].push(result);
        app.assertNothingUnexpected();
        app.close();
      }
    }
    return results;
  } finally {
    await browser.close();
  }
}

async function main() {
  const large = largeStore(zonedTime(NOW, 'UTC'));
  const results = {};
  for (const engine of ENGINES) results[engine] = await benchEngine(engine, large);

  console.log(`QIV views benchmark: ${ROUNDS} fresh pages a view, ${REPEATS} redrawings and steps each; medians`);
  console.log(`large store: ${large.days} days, ${large.tasks} tasks, 3 daily rules, ${(large.text.length / 1024).toFixed(0)} KiB stored`);
  console.log('');
  row('', ENGINES.flatMap((e) => VIEWS.map((v) => `${e} ${v}`)), 'target');
  const each = (pick) => ENGINES.flatMap((e) => VIEWS.map((v) => median(results[e][v].map(pick))));
  const eachRepeat = (pick) => ENGINES.flatMap((e) => VIEWS.map((v) => median(results[e][v].flatMap(pick))));
  row('days seeded by the first', each((r) => r.seededDays).map(String), '');
  row('first drawing: handler', each((r) => r.first.handler), 'week, month <= 16 ms; year <= 100 ms');
  row('first drawing: to its frame', each((r) => r.first.frame), '');
  row('its write of the store', each((r) => r.write), '(after its frame)');
  row('store written', each((r) => r.storedBytes).map((b) => `${(b / 1024).toFixed(0)} KiB`), '');
  row('redrawing: handler', eachRepeat((r) => r.redraw.map((x) => x.handler)), '<= 16 ms');
  row('redrawing: to its frame', eachRepeat((r) => r.redraw.map((x) => x.frame)), '');
  row('period step: handler', eachRepeat((r) => r.step.map((x) => x.handler)), 'week, month <= 16 ms');
  row('period step: to its frame', eachRepeat((r) => r.step.map((x) => x.frame)), '');
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
