'use strict';
// The page's speed with a large store beside an empty one, in one Chromium run:
//   start-up  navigation start to the first frame after the day list is drawn
//   tick      one checkbox change: its handler, the start of the frame showing it, its write
//   add       one Enter in the task field: the same three
// The large store is ten years of days, five tasks a day (three of them occurrences of three
// daily rules), every day done, so each save's streak walk goes all the way back.
// Targets: tick and add within 16 ms (one frame) with the large store; start-up with the large
// store within 2x of the empty one.
//
// Run by hand after building the test host (target qiv_test_host), from the repository root:
//   QIV_TEST_HOST=build/tests/web/host/qiv_test_host node bench/web/page_bench.js [rounds]
// or `cmake --build <build> --target bench_web`.

const path = require('node:path');
const { startServer } = require(path.join(__dirname, '..', '..', 'tests', 'web', 'support', 'server.js'));
const { largeStore, median, launchChromium, seededPage } = require('./bench_support');

const ROUNDS = Number(process.argv[2]) || 15;
const OPERATIONS = 40;

async function newPage(browser, server, storeText) {
  const { context, page } = await seededPage(browser, server, storeText);
  // The script runs at the end of the body, so the first frame after DOMContentLoaded shows its list.
  await page.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => {
      window.__scriptDoneAt = performance.now();
      requestAnimationFrame(() => setTimeout(() => { window.__drawnAt = performance.now(); }, 0));
    });
  });
  return { context, page };
}

async function measureStartUp(browser, server, storeText) {
  const { context, page } = await newPage(browser, server, storeText);
  await page.goto(`${server.origin}/`);
  await page.waitForFunction(() => window.__drawnAt !== undefined);
  const result = await page.evaluate(() => ({ script: window.__scriptDoneAt, drawn: window.__drawnAt }));
  await context.close();
  return result;
}

// Runs one operation many times inside the page, measuring each time from the event to: the end
// of its handler; the start of the frame that shows it; the moment its write to storage is done
// (the page writes in a task queued from that frame, ahead of the one queued here).
async function measureOperation(page, operation, count) {
  return page.evaluate(async ({ op, n }) => {
    const settled = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const times = { handler: [], frame: [], saved: [] };
    for (let i = 0; i < n; i += 1) {
      await settled();
      const start = performance.now();
      const framed = new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
      if (op === 'tick') {
        document.querySelector('#task-list input[type="checkbox"]').click();
      } else {
        newTaskInput.value = `Added ${i}`;
        newTaskInput.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      }
      times.handler.push(performance.now() - start);
      times.frame.push((await framed) - start);
      await settled();
      if (saveScheduled) throw new Error('the change was not written yet');
      times.saved.push(performance.now() - start);
    }
    return times;
  }, { op: operation, n: count });
}

async function measureEdits(browser, server, storeText) {
  const { context, page } = await newPage(browser, server, storeText);
  await page.goto(`${server.origin}/`);
  await page.waitForFunction(() => window.__drawnAt !== undefined);
  // An empty store has nothing to tick until one task is there.
  await page.evaluate(() => {
    if (!document.querySelector('#task-list input')) {
      newTaskInput.value = 'First';
      addTask();
    }
  });
  const tick = await measureOperation(page, 'tick', OPERATIONS);
  const add = await measureOperation(page, 'add', OPERATIONS);
  const storedBytes = await page.evaluate(() => localStorage.getItem('qiv-store').length);
  await context.close();
  return { tick, add, storedBytes };
}

function row(name, empty, large, target) {
  const cell = (v) => (typeof v === 'number' ? `${v.toFixed(2)} ms` : v).padStart(12);
  console.log(`${name.padEnd(34)}${cell(empty)}${cell(large)}   ${target}`);
}

async function main() {
  const large = largeStore();
  const server = await startServer();
  const browser = await launchChromium(server);
  try {
    const startUp = { empty: [], large: [] };
    await measureStartUp(browser, server, null);
    for (let i = 0; i < ROUNDS; i += 1) {
      startUp.empty.push(await measureStartUp(browser, server, null));
      startUp.large.push(await measureStartUp(browser, server, large.text));
    }
    const editsEmpty = await measureEdits(browser, server, null);
    const editsLarge = await measureEdits(browser, server, large.text);

    console.log(`QIV page benchmark: ${ROUNDS} start-ups each, ${OPERATIONS} ticks and ${OPERATIONS} adds each; medians`);
    console.log(`large store: ${large.days} days, ${large.tasks} tasks, 3 daily rules, ${(large.text.length / 1024).toFixed(0)} KiB stored`);
    console.log('');
    row('', 'empty store', 'large store', 'target');
    const emptyDrawn = median(startUp.empty.map((s) => s.drawn));
    const largeDrawn = median(startUp.large.map((s) => s.drawn));
    row('start-up: script done', median(startUp.empty.map((s) => s.script)), median(startUp.large.map((s) => s.script)), '');
    row('start-up: day list drawn', emptyDrawn, largeDrawn, `large within 2x of empty: ${(largeDrawn / emptyDrawn).toFixed(2)}x`);
    for (const op of ['tick', 'add']) {
      row(`${op}: handler`, median(editsEmpty[op].handler), median(editsLarge[op].handler), '<= 16 ms');
      row(`${op}: to its frame`, median(editsEmpty[op].frame), median(editsLarge[op].frame), '');
      row(`${op}: written to storage`, median(editsEmpty[op].saved), median(editsLarge[op].saved), '(after its frame)');
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
