'use strict';
// Undo and redo with the large store (ten years of tasks), in one Chromium run:
//   undo, redo   a click on the toolbar button: its handler, and the start of the frame showing it
//   mark all     the same for "Mark all" on a day with one open task
//   edit         Enter in an inline edit field that holds a new text
//   history      the JavaScript heap that 60 ticks add (each a step of the history), after a full
//                collection, beside the stored text's size
// Target: each operation within 16 ms (one frame) apart from its deferred write; the history of
// 50 steps within 10 MiB beyond the store itself.
//
// Run by hand after building the test host (target qiv_test_host), from the repository root:
//   QIV_TEST_HOST=build/tests/web/host/qiv_test_host node bench/web/undo_bench.js [rounds]
// or `cmake --build <build> --target bench_web_undo`. Against an older page (a host built from
// it) only the history figure is taken when the page has no undo of its own.

const path = require('node:path');
const { chromium } = require('playwright-core');
const { startServer } = require(path.join(__dirname, '..', '..', 'tests', 'web', 'support', 'server.js'));
const { largeStore, median, seededPage } = require('./bench_support');

const ROUNDS = Number(process.argv[2]) || 20;
const TICKS = 60;

// The heap figures need a collection on demand and exact sizes.
function launch(server) {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--js-flags=--expose-gc', '--enable-precise-memory-info',
      `--host-resolver-rules=${server.hostResolverRules}`],
  });
}

// Runs in the page: `n` times, waits for the last write, runs `act` (which returns a function that
// starts the operation) and times it from its start to the end of its handler and to its frame.
async function timeOperation(page, op, n) {
  return page.evaluate(async ({ name, count }) => {
    const frameDone = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    // Until the page's own write is done, and one frame more.
    const settled = async () => {
      do await frameDone(); while (saveScheduled);
      await frameDone();
    };
    const firstBox = () => document.querySelector('#task-list input[type="checkbox"]');
    const prepare = {
      undo: () => () => document.getElementById('undo-btn').click(),
      redo: () => () => document.getElementById('redo-btn').click(),
      'mark all': async () => {
        firstBox().click();
        await settled();
        return () => document.getElementById('mark-all-btn').click();
      },
      edit: (i) => {
        editTaskInline(currentTasks[0].id);
        const field = document.querySelector('.inline-edit');
        field.value = `Edited ${i}`;
        return () => field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      },
    }[name];
    const times = { handler: [], frame: [] };
    for (let i = 0; i < count; i += 1) {
      await settled();
      const start = await prepare(i);
      const begin = performance.now();
      const framed = new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
      start();
      times.handler.push(performance.now() - begin);
      times.frame.push((await framed) - begin);
    }
    await settled();
    return times;
  }, { name: op, count: n });
}

async function heapAfterCollection(page) {
  return page.evaluate(async () => {
    await new Promise((resolve) => setTimeout(resolve, 50));
    gc();
    gc();
    return performance.memory.usedJSHeapSize;
  });
}

// Ticks the first task `n` times, one step each, letting every write happen as a user's would.
async function tick(page, n) {
  await page.evaluate(async (count) => {
    const settled = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    for (let i = 0; i < count; i += 1) {
      document.querySelector('#task-list input[type="checkbox"]').click();
      await settled();
    }
  }, n);
}

function row(name, value, target) {
  console.log(`${name.padEnd(40)}${value.padStart(14)}   ${target}`);
}

async function main() {
  const large = largeStore();
  const server = await startServer();
  const browser = await launch(server);
  try {
    const { context, page } = await seededPage(browser, server, large.text);
    await page.goto(`${server.origin}/`);
    await page.waitForSelector('#task-list > li');
    const hasUndo = await page.evaluate(() => typeof undo === 'function');
    console.log(`large store: ${large.days} days, ${large.tasks} tasks, ${(large.text.length / 1024).toFixed(0)} KiB stored\n`);

    const before = await heapAfterCollection(page);
    await tick(page, TICKS);
    const after = await heapAfterCollection(page);
    const steps = await page.evaluate(() => (typeof undoStack === 'undefined' ? 0 : undoStack.length));
    row(`history: heap added by ${TICKS} ticks`, `${((after - before) / 1048576).toFixed(1)} MiB`, `${steps} steps kept; target <= 10 MiB`);
    row('stored text', `${(large.text.length / 1048576).toFixed(2)} MiB`, '');

    if (hasUndo) {
      const results = {};
      results.undo = await timeOperation(page, 'undo', ROUNDS);
      results.redo = await timeOperation(page, 'redo', ROUNDS);
      results['mark all'] = await timeOperation(page, 'mark all', ROUNDS);
      results.edit = await timeOperation(page, 'edit', ROUNDS);
      console.log(`\nmedians of ${ROUNDS}, large store:`);
      for (const [name, times] of Object.entries(results)) {
        row(`${name}, handler`, `${median(times.handler).toFixed(2)} ms`, 'target <= 16 ms');
        row(`${name}, to its frame`, `${median(times.frame).toFixed(2)} ms`, '');
      }
    } else {
      console.log('\nthis page has no undo of its own: only the history figure is taken');
    }
    await context.close();
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
