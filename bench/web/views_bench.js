'use strict';
// The week, month and year views with a large store, in one Chromium run:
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
//   QIV_TEST_HOST=build/tests/web/host/qiv_test_host node bench/web/views_bench.js [rounds]

const path = require('node:path');
const { startServer } = require(path.join(__dirname, '..', '..', 'tests', 'web', 'support', 'server.js'));
const { largeStore, median, launchChromium, seededPage } = require('./bench_support');

const ROUNDS = Number(process.argv[2]) || 7;
const REPEATS = 20;

// The page with the large store, started and settled; `evaluate` is all the measuring needs.
async function openPage(browser, server, storeText) {
  const { context, page } = await seededPage(browser, server, storeText, { viewport: { width: 1000, height: 800 } });
  await page.goto(`${server.origin}/`);
  await page.waitForSelector('#task-list > li');
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => { flushStore(); resolve(); }, 0))));
  return { evaluate: (fn, arg) => page.evaluate(fn, arg), close: () => context.close() };
}

// Runs in the page: the first drawing of `view` in a year that no view has drawn, its write, then
// redrawings and steps.
async function measureView({ view, repeats }) {
  const settled = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const timed = async (action) => {
    await settled();
    if (saveScheduled) flushStore();
    const start = performance.now();
    const framed = new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
    action();
    const handler = performance.now() - start;
    return { handler, frame: (await framed) - start };
  };
  const entriesBefore = Object.keys(store).length;
  currentDate = new Date(new Date().getFullYear() + 1, 5, 15);
  syncDateKey();
  const first = await timed(() => switchView(view));
  const seededDays = Object.keys(store).length - entriesBefore;
  const writeStart = performance.now();
  flushStore();
  const write = performance.now() - writeStart;
  const storedBytes = localStorage.getItem('qiv-store').length;

  // Both periods of the steps drawn once, so that the steps measure drawing, not first seeding.
  changePeriod('next');
  changePeriod('prev');
  const redraw = [];
  const step = [];
  for (let i = 0; i < repeats; i += 1) {
    redraw.push(await timed(() => switchView(view)));
    step.push(await timed(() => changePeriod(i % 2 === 0 ? 'next' : 'prev')));
  }
  return { first, seededDays, write, storedBytes, redraw, step };
}

function row(name, values, target) {
  console.log(`${name.padEnd(30)}${values.map((v) => (typeof v === 'number' ? `${v.toFixed(2)} ms` : v).padStart(14)).join('')}   ${target}`);
}

async function main() {
  const large = largeStore();
  const server = await startServer();
  const browser = await launchChromium(server);
  try {
    const results = {};
    for (const view of ['week', 'month', 'year']) {
      results[view] = [];
      for (let i = 0; i < ROUNDS; i += 1) {
        const page = await openPage(browser, server, large.text);
        results[view].push(await page.evaluate(measureView, { view, repeats: REPEATS }));
        await page.close();
      }
    }
    console.log(`QIV views benchmark (Chromium): ${ROUNDS} fresh pages a view, ${REPEATS} redrawings and steps each; medians`);
    console.log(`large store: ${large.days} days, ${large.tasks} tasks, 3 daily rules, ${(large.text.length / 1024).toFixed(0)} KiB stored`);
    console.log('');
    row('', ['week', 'month', 'year'], 'target');
    const views = ['week', 'month', 'year'];
    const of = (pick) => views.map((v) => median(results[v].map(pick)));
    const ofRepeats = (pick) => views.map((v) => median(results[v].flatMap(pick)));
    row('days seeded by the first', of((r) => r.seededDays).map(String), '');
    row('first drawing: handler', of((r) => r.first.handler), 'week, month <= 16 ms; year <= 100 ms');
    row('first drawing: to its frame', of((r) => r.first.frame), '');
    row('its write of the store', of((r) => r.write), '(after its frame)');
    row('store written', of((r) => r.storedBytes).map((b) => `${(b / 1024).toFixed(0)} KiB`), '');
    row('redrawing: handler', ofRepeats((r) => r.redraw.map((x) => x.handler)), '<= 16 ms');
    row('redrawing: to its frame', ofRepeats((r) => r.redraw.map((x) => x.frame)), '');
    row('period step: handler', ofRepeats((r) => r.step.map((x) => x.handler)), 'week, month <= 16 ms');
    row('period step: to its frame', ofRepeats((r) => r.step.map((x) => x.frame)), '');
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
