'use strict';
// Undo and redo with the large store (ten years of tasks), on each engine:
//   undo, redo   a click on the toolbar button: its handler, and the start of the frame showing it
//   mark all     the same for "Mark all" on a day with one open task
//   edit         Enter in an inline edit field that holds a new text
//   history      what 60 ticks leave the history holding beyond the live store: the text of the
//                members that differ from the live ones (each distinct text once; a step of a page
//                that keeps whole copies counts its whole text) and the slots of its lists
// Target: each operation within 16 ms (one frame) to its frame, apart from its deferred write; the
// history of 50 steps within 10 MiB beyond the store itself. Each figure beside the earlier page's
// (bench/web/earlier_paths.js) in the same run; WebKitGTK with compositing on and off.
//
// Run by hand after building the test host (target qiv_test_host), from the repository root:
//   QIV_TEST_HOST=build/tests/web/host/qiv_test_host node bench/web/undo_bench.js [rounds] [engines]
// (engines: a comma-separated list, default chromium,webkit), or `cmake --build <build> --target bench_web_undo`.

const path = require('node:path');
const { openBrowser, zonedTime, STORE_KEY } = require(path.join(__dirname, '..', '..', 'tests', 'web', 'support', 'page.js'));
const os = require('node:os');
const { largeStore, median, NOW } = require('./page_bench');
const { putBackEarlierPaths } = require('./earlier_paths');

const ROUNDS = Number(process.argv[2]) || 20;
const ENGINES = (process.argv[3] || 'chromium,webkit').split(',');
// Each engine as it runs by default (WebKitGTK composited, as the shell runs it where it finds a
// GPU); WebKitGTK also with compositing off, as the shell runs it without one.
const CONFIGS = ENGINES.flatMap((engine) => (engine === 'webkit'
  ? [{ name: 'webkit', engine }, { name: 'webkit, no compositing', engine, env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' } }]
  : [{ name: engine, engine }]));
const OPS = ['undo', 'redo', 'mark all', 'edit'];
const TICKS = 60;

// Runs in the page once: waits for the last write, prepares the operation and times it from its
// start to the end of its handler and to the start of its frame. One round a call keeps each call short.
function timeOnce(app, op, round) {
  return app.evaluate(async ({ name, i }) => {
    const frameDone = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    // Until the page's own write is done, and one frame more.
    const settled = async () => {
      do await frameDone(); while (saveScheduled);
      await frameDone();
    };
    const prepare = {
      undo: () => () => document.getElementById('undo-btn').click(),
      redo: () => () => document.getElementById('redo-btn').click(),
      'mark all': async () => {
        document.querySelector('#task-list input[type="checkbox"]').click();
        await settled();
        return () => document.getElementById('mark-all-btn').click();
      },
      edit: () => {
        editTaskInline(currentTasks[0].id);
        const field = document.querySelector('.inline-edit');
        field.value = `Edited ${i}`;
        return () => field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      },
    }[name];
    await settled();
    const start = await prepare();
    const begin = performance.now();
    const framed = new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
    start();
    const handler = performance.now() - begin;
    const frame = (await framed) - begin;
    await settled();
    return { handler, frame };
  }, { name: op, i: round });
}

async function timeOperation(app, op, count) {
  const times = { handler: [], frame: [] };
  for (let i = 0; i < count; i += 1) {
    const { handler, frame } = await timeOnce(app, op, i);
    times.handler.push(handler);
    times.frame.push(frame);
  }
  return times;
}

// Ticks the first task once, a step, and waits for its write on the page's own time.
function tickOnce(app) {
  return app.evaluate(async () => {
    const frameDone = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    document.querySelector('#task-list input[type="checkbox"]').click();
    do await frameDone(); while (saveScheduled);
  });
}

// What the history holds beyond the live store.
function weighHistory(app) {
  return app.evaluate(() => {
    const steps = [...undoStack, ...redoStack];
    if (typeof takeMembers !== 'function') {
      return { steps: steps.length, textBytes: steps.reduce((sum, step) => sum + JSON.stringify(step.store).length, 0), slots: 0 };
    }
    const live = takeMembers();
    const liveText = new Map(live.keys.map((key, i) => [key, live.texts[i]]));
    const held = new Map();
    const lists = new Set();
    for (const { members } of steps) {
      lists.add(members.keys);
      lists.add(members.texts);
      members.keys.forEach((key, i) => {
        const text = members.texts[i];
        if (liveText.get(key) !== text) held.set(`${key}\u0000${text}`, text.length);
      });
    }
    let textBytes = 0;
    for (const length of held.values()) textBytes += length;
    let slots = 0;
    for (const list of lists) if (list !== live.keys && list !== live.texts) slots += list.length;
    return { steps: steps.length, textBytes, slots };
  });
}

// One page as it is and one with the earlier paths put back (bench/web/earlier_paths.js), in turn.
async function benchConfig({ engine, env = {} }, large) {
  Object.assign(process.env, env);
  const browser = await openBrowser({ engine });
  try {
    const result = { times: {}, earlier: {} };
    for (const earlier of [false, true]) {
      const app = await browser.open({ now: NOW, storage: { [STORE_KEY]: large.text } });
      if (earlier) await app.evaluate(putBackEarlierPaths);
      for (let i = 0; i < TICKS; i += 1) await tickOnce(app);
      if (!earlier) result.history = await weighHistory(app);
      const times = earlier ? result.earlier : result.times;
      for (const op of OPS) times[op] = await timeOperation(app, op, ROUNDS);
      app.assertNothingUnexpected();
      app.close();
    }
    return result;
  } finally {
    await browser.close();
    for (const key of Object.keys(env)) delete process.env[key];
  }
}

function row(name, cells, target) {
  console.log(`${name.padEnd(28)}${cells.map((v) => String(v).padStart(24)).join('')}   ${target}`);
}

async function main() {
  const large = largeStore(zonedTime(NOW, 'UTC'));
  const loadAtStart = os.loadavg();
  const results = {};
  for (const config of CONFIGS) results[config.name] = await benchConfig(config, large);
  const loadAtEnd = os.loadavg();
  const names = CONFIGS.map((c) => c.name);
  console.log(`QIV undo benchmark: medians of ${ROUNDS}; large store: ${large.days} days, ${large.tasks} tasks, ${(large.text.length / 1024).toFixed(0)} KiB stored`);
  console.log('before: the same page with every member written anew');
  console.log('');
  row('', names, 'target');
  const mib = (bytes) => `${(bytes / 1048576).toFixed(2)} MiB`;
  row(`history after ${TICKS} ticks`, names.map((n) => `${results[n].history.steps} steps`), '');
  // A list slot is one reference: 8 bytes.
  row('  held beyond the store', names.map((n) => mib(results[n].history.textBytes + 8 * results[n].history.slots)), '<= 10 MiB');
  const ms = (list) => `${median(list).toFixed(2)} ms`;
  for (const op of OPS) {
    row(`${op}: handler`, names.map((n) => ms(results[n].times[op].handler)), '<= 16 ms');
    row(`${op}: to its frame`, names.map((n) => ms(results[n].times[op].frame)), '<= 16 ms');
    row('  before: to its frame', names.map((n) => ms(results[n].earlier[op].frame)), '');
  }
  const load = (l) => l.map((v) => v.toFixed(2)).join(' ');
  console.log('');
  console.log(`load averages (1, 5, 15 min): at start ${load(loadAtStart)}, at end ${load(loadAtEnd)}, on ${os.cpus().length} cores`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
