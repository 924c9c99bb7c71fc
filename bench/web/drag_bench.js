'use strict';
// Reordering a long day: one day of 200 tasks.
//   pointer move  the document's mousemove handler during a mouse drag on a grip, at the top of the
//                 list and, scrolled down, at its bottom, where the drop target is sought through
//                 nearly every row
//   Alt+Down      the key map's handler for one move of the selected task (stored and recorded)
// Each handler is timed inside the page, from a window listener of the capture phase (before the
// page's own) to one of the bubble phase (after it), so that the time of the driver's round trip
// is left out and the style and layout work that the handler forces is counted in. Engines read
// performance.now coarsely (WebKitGTK in whole milliseconds), so the mean of many moves stands
// beside the median as the finer figure.
// Target: a pointer move within 4 ms, so that a drag keeps 60 frames a second.
//
// Over the page tests' harness and its facade (mouse, keyboard, evaluate), on each engine it drives.
// Run by hand after building the test host (target qiv_test_host), from the repository root:
//   QIV_TEST_HOST=build/tests/web/host/qiv_test_host NODE_PATH=$PWD/node_modules node bench/web/drag_bench.js [engines]
// (engines: a comma-separated list, default chromium,webkit), or `cmake --build <build> --target bench_web_drag`.

const path = require('node:path');
const { openBrowser, STORE_KEY } = require(path.join(__dirname, '..', '..', 'tests', 'web', 'support', 'page.js'));

const ENGINES = (process.argv[2] || 'chromium,webkit').split(',');
const TASKS = 200;
const MOVES = 150;
const KEY_MOVES = 60;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}

// Installs the timers for one event type (of one key, for keydown); the page keeps every
// handler's duration.
function timeHandlers(app, type, key) {
  return app.evaluate(([name, only]) => {
    window.__durations = [];
    let start = 0;
    window.addEventListener(name, () => { start = performance.now(); }, true);
    window.addEventListener(name, (event) => {
      if (!only || event.key === only) window.__durations.push(performance.now() - start);
    });
  }, [type, key]);
}

function takeDurations(app) {
  return app.evaluate(() => window.__durations.splice(0));
}

// Presses the grip of the row at `index` and sweeps the pointer over the rows shown, down and back up.
async function dragSweep(app, index) {
  const grip = await app.page.locator(`#task-list > li:nth-child(${index + 1}) .task-grip`).boundingBox();
  const x = grip.x + grip.width / 2;
  await app.page.mouse.move(x, grip.y + grip.height / 2);
  await app.page.mouse.down();
  await takeDurations(app);
  const height = await app.evaluate(() => window.innerHeight);
  for (let i = 0; i < MOVES; i += 1) {
    // A triangle wave over the window's height, so the mark changes row now and then.
    const phase = (i * 2) / MOVES;
    const y = Math.round(10 + (height - 20) * (phase <= 1 ? phase : 2 - phase));
    await app.page.mouse.move(x + 200, y);
  }
  const durations = await takeDurations(app);
  // Released where it started: the order changes by at most one place.
  await app.page.mouse.move(x, grip.y + grip.height / 2);
  await app.page.mouse.up();
  return durations;
}

function report(name, durations, target) {
  const cell = (v) => `${v.toFixed(2)} ms`.padStart(10);
  const mean = durations.reduce((sum, v) => sum + v, 0) / durations.length;
  console.log(`${name.padEnd(34)}${cell(median(durations))}${cell(mean)}${cell(percentile(durations, 0.95))}${cell(Math.max(...durations))}   ${target}`);
}

async function benchEngine(engine) {
  const browser = await openBrowser({ engine });
  try {
    const tasks = Array.from({ length: TASKS }, (_, i) => ({ id: i + 1, text: `Task number ${i + 1}`, completed: i % 3 === 0 }));
    const app = await browser.open({ storage: { [STORE_KEY]: { '2025-01-08': { tasks } } } });
    await app.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));

    await timeHandlers(app, 'mousemove');
    const top = await dragSweep(app, 0);
    await app.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    const bottom = await dragSweep(app, TASKS - 1);

    await timeHandlers(app, 'keydown', 'ArrowDown');
    await app.evaluate(() => { window.scrollTo(0, 0); selectTask(1); });
    await takeDurations(app);
    for (let i = 0; i < KEY_MOVES; i += 1) await app.page.keyboard.press('Alt+ArrowDown');
    const keys = await takeDurations(app);
    const moved = await app.evaluate(() => currentTasks.findIndex((task) => task.id === 1));
    await app.settle();
    if (moved !== KEY_MOVES) throw new Error(`${engine}: the task moved ${moved} places, not ${KEY_MOVES}`);
    app.assertNothingUnexpected();
    app.close();
    return { top, bottom, keys };
  } finally {
    await browser.close();
  }
}

async function main() {
  const results = {};
  for (const engine of ENGINES) results[engine] = await benchEngine(engine);
  console.log(`QIV drag benchmark: one day of ${TASKS} tasks; ${MOVES} pointer moves a sweep, ${KEY_MOVES} Alt+Down moves`);
  for (const engine of ENGINES) {
    const { top, bottom, keys } = results[engine];
    console.log('');
    console.log(`${engine.padEnd(34)}${['median', 'mean', '95th', 'max'].map((h) => h.padStart(10)).join('')}   target`);
    report('pointer move, top of the list', top, 'median <= 4 ms');
    report('pointer move, bottom of the list', bottom, 'median <= 4 ms');
    report('Alt+Down, key handler', keys, '');
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
