'use strict';
// The page's speed with a large store beside an empty one, on Chromium and on WebKitGTK in one run:
//   start-up  navigation start to the first frame after the day list is drawn
//   tick      one checkbox change: its handler, the start of the frame showing it, its write
//   add       one Enter in the task field: the same three
// The large store is ten years of days, five tasks a day (three of them occurrences of three
// daily rules), every day done, so each save's streak walk goes all the way back.
//   write     one tick's write alone (the store's text put together and stored, the streak redrawn)
//   memory    WebKitGTK's web process over 60 ticks, 5 runs, compositing on and off: against its settled
//             start, right after the last write and once settled again (the engine collects on timers)
// Targets: tick and add within 16 ms (one frame) with the large store; start-up with the large
// store within 1.5x of the empty one; a tick's write within 3 ms; the web process within 10 MiB of
// its start after 60 ticks in every run. Start-up, the write and memory are each measured beside
// the earlier page's paths (bench/web/earlier_paths.js) in the same run.
// Then, on each engine, the largest store text that localStorage takes before a save fails, in
// bytes and in years of such days, and whether the page's save failure (its alert, the change
// kept on screen) happens at that real limit.
//
// Run by hand after building the test host (target qiv_test_host), from the repository root:
//   QIV_TEST_HOST=build/tests/web/host/qiv_test_host node bench/web/page_bench.js [rounds] [engines]
// (engines: a comma-separated list, default chromium,webkit), or `cmake --build <build> --target bench_web`.

const os = require('node:os');
const path = require('node:path');
const { openBrowser, zonedTime, STORE_KEY } = require(path.join(__dirname, '..', '..', 'tests', 'web', 'support', 'page.js'));
const { largeStore, median, YEARS } = require('./bench_support');
const { putBackEarlierPaths, earlierStartUp } = require('./earlier_paths');
const { webProcessMemory } = require('./web_process');

const ROUNDS = Number(process.argv[2]) || 15;
const ENGINES = (process.argv[3] || 'chromium,webkit').split(',');
const OPERATIONS = 40;
const NOW = '2025-01-08T10:00';

// The script runs at the end of the body, so the first frame after DOMContentLoaded shows its list.
function startUpProbe() {
  document.addEventListener('DOMContentLoaded', () => {
    window.__scriptDoneAt = performance.now();
    requestAnimationFrame(() => setTimeout(() => { window.__drawnAt = performance.now(); }, 0));
  });
}

// The probe with the earlier start-up's extra work before the first frame put back.
const earlierStartUpProbe = { toString: () => `() => { (${earlierStartUp})(); (${startUpProbe})(); }` };

async function openPage(browser, storeText, initScript = startUpProbe) {
  const app = await browser.open({ now: NOW, storage: storeText ? { [STORE_KEY]: storeText } : undefined, initScript });
  await app.page.waitForFunction(() => window.__drawnAt !== undefined);
  return app;
}

async function measureStartUp(browser, storeText, initScript) {
  const app = await openPage(browser, storeText, initScript);
  const result = await app.evaluate(() => ({ script: window.__scriptDoneAt, drawn: window.__drawnAt }));
  app.close();
  return result;
}

// Runs one operation many times inside the page, measuring each time from the event to: the end
// of its handler; the start of the frame that shows it; the moment its write to storage is done
// (the page writes in a task queued from that frame, ahead of the one queued here).
async function measureOperation(app, operation, count) {
  return app.evaluate(async ({ op, n }) => {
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

async function measureEdits(browser, storeText) {
  const app = await openPage(browser, storeText);
  // An empty store has nothing to tick until one task is there.
  await app.evaluate(() => {
    if (!document.querySelector('#task-list input')) {
      newTaskInput.value = 'First';
      addTask();
    }
  });
  const tick = await measureOperation(app, 'tick', OPERATIONS);
  const add = await measureOperation(app, 'add', OPERATIONS);
  const storedBytes = await app.evaluate(() => localStorage.getItem('qiv-store').length);
  app.assertNothingUnexpected();
  app.close();
  return { tick, add, storedBytes };
}

// One tick's write on its own, timed from the write's start to its end (the streak line redrawn
// with it), TICKS times; `earlier` puts back the write of every member and the date-walking streak.
async function measureWrites(browser, storeText, earlier) {
  const app = await openPage(browser, storeText);
  if (earlier) await app.evaluate(putBackEarlierPaths);
  const times = await app.evaluate(async (n) => {
    const settled = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const out = [];
    for (let i = 0; i < n; i += 1) {
      await settled();
      document.querySelector('#task-list input[type="checkbox"]').click();
      const start = performance.now();
      flushStore();
      out.push(performance.now() - start);
    }
    return out;
  }, OPERATIONS);
  app.assertNothingUnexpected();
  app.close();
  return times;
}

// The longest text the key takes beside the page's other keys, found by halving (the quota, in
// characters); `keep` leaves the key that long.
function fillToQuota(app, key, keep) {
  return app.evaluate(({ name, stay }) => {
    const fits = (n) => {
      try {
        localStorage.setItem(name, 'x'.repeat(n));
        return true;
      } catch {
        return false;
      }
    };
    let low = 0;
    let high = 1;
    while (fits(high)) { low = high; high *= 2; }
    while (high - low > 1) {
      const mid = Math.floor((low + high) / 2);
      if (fits(mid)) low = mid; else high = mid;
    }
    if (stay) fits(low); else localStorage.removeItem(name);
    return { chars: low, otherChars: JSON.stringify(localStorage).length - (stay ? low : 0) };
  }, { name: key, stay: keep });
}

// Fills storage until the store has no room to grow, then adds a task: the save must fail with
// the page's alert and keep the task on screen, and the next save that fits (after the filler is
// gone) must write it.
async function checkFailureAtQuota(browser) {
  const app = await openPage(browser, null);
  const filled = (await fillToQuota(app, 'qiv-filler', true)).chars;
  await app.addTask('Over the limit');
  await app.settle();
  const alerts = app.takeAlerts();
  const errors = app.takeConsoleErrors();
  const shown = await app.rowTexts();
  await app.evaluate(() => localStorage.removeItem('qiv-filler'));
  await app.addTask('After the filler went');
  const stored = (await app.readStore())['2025-01-08'].tasks.map((t) => t.text);
  app.assertNothingUnexpected();
  app.close();
  const ok = alerts.length === 1 && alerts[0] === 'Failed to save data. Your storage may be full.'
    && errors.length === 1 && /QuotaExceededError/.test(errors[0])
    && shown.includes('Over the limit')
    && stored.includes('Over the limit') && stored.includes('After the filler went');
  return { ok, filled, alerts, errors, shown, stored };
}

// WebKitGTK's web process over TICKS ticks with the large store, each tick waited for until written:
// its private memory at the start of each run and after it, for MEMORY_RUNS runs, with the page as
// it is and with the earlier writes put back, compositing on (the runtime's default) and off.
const TICKS = 60;
const MEMORY_RUNS = 5;

// The page's web process: the largest one of ours.
function pageProcess() {
  const all = webProcessMemory();
  const pid = Object.keys(all).sort((a, b) => all[b] - all[a])[0];
  return pid || null;
}

// The process's private KiB once it has stopped changing by more than half a MiB over a second,
// or after SETTLE_MS: the engine collects garbage and hands memory back on timers of its own.
const SETTLE_MS = 15000;
async function settledKiB(pid) {
  const read = () => webProcessMemory()[pid];
  const deadline = Date.now() + SETTLE_MS;
  let last = read();
  for (;;) {
    await new Promise((resolve) => { setTimeout(resolve, 1000); });
    const now = read();
    if (now === undefined || Math.abs(now - last) < 512 || Date.now() > deadline) return now;
    last = now;
  }
}

// MiB against the settled start: right after the last tick's write, and once settled again.
async function memoryRun(browser, storeText, earlier) {
  const app = await openPage(browser, storeText);
  if (earlier) await app.evaluate(putBackEarlierPaths);
  await app.settle();
  const pid = pageProcess();
  const before = pid ? await settledKiB(pid) : undefined;
  await app.evaluate(async (n) => {
    const frameDone = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    for (let i = 0; i < n; i += 1) {
      document.querySelector('#task-list input[type="checkbox"]').click();
      do await frameDone(); while (saveScheduled);
    }
  }, TICKS);
  const after = pid ? webProcessMemory()[pid] : undefined;
  const settled = pid ? await settledKiB(pid) : undefined;
  app.assertNothingUnexpected();
  app.close();
  const mib = (kib) => (before !== undefined && kib !== undefined ? (kib - before) / 1024 : NaN);
  return { atOnce: mib(after), settled: mib(settled) };
}

async function measureMemory(storeText) {
  const results = {};
  for (const compositing of ['on', 'off']) {
    if (compositing === 'off') process.env.WEBKIT_DISABLE_COMPOSITING_MODE = '1';
    else delete process.env.WEBKIT_DISABLE_COMPOSITING_MODE;
    const browser = await openBrowser({ engine: 'webkit' });
    try {
      const runs = { earlier: [], now: [] };
      for (let i = 0; i < MEMORY_RUNS; i += 1) {
        runs.earlier.push(await memoryRun(browser, storeText, true));
        runs.now.push(await memoryRun(browser, storeText, false));
      }
      results[compositing] = runs;
    } finally {
      await browser.close();
      delete process.env.WEBKIT_DISABLE_COMPOSITING_MODE;
    }
  }
  return results;
}

function row(name, cells, target) {
  const cell = (v) => (typeof v === 'number' ? `${v.toFixed(2)} ms` : String(v)).padStart(16);
  console.log(`${name.padEnd(30)}${cells.map(cell).join('')}   ${target}`);
}

async function benchEngine(engine, large) {
  const browser = await openBrowser({ engine });
  try {
    const startUp = { empty: [], large: [], earlier: [] };
    await measureStartUp(browser, null);
    for (let i = 0; i < ROUNDS; i += 1) {
      startUp.empty.push(await measureStartUp(browser, null));
      startUp.large.push(await measureStartUp(browser, large.text));
      startUp.earlier.push(await measureStartUp(browser, large.text, earlierStartUpProbe));
    }
    const writes = { earlier: await measureWrites(browser, large.text, true), now: await measureWrites(browser, large.text, false) };
    const editsEmpty = await measureEdits(browser, null);
    const editsLarge = await measureEdits(browser, large.text);
    const quotaPage = await openPage(browser, null);
    const quota = await fillToQuota(quotaPage, 'qiv-quota-probe', false);
    quotaPage.close();
    const failure = await checkFailureAtQuota(browser);
    return { startUp, writes, editsEmpty, editsLarge, quota, failure };
  } finally {
    await browser.close();
  }
}

async function main() {
  const large = largeStore(zonedTime(NOW, 'UTC'));
  const results = {};
  const loadAtStart = os.loadavg();
  for (const engine of ENGINES) results[engine] = await benchEngine(engine, large);
  const memory = ENGINES.includes('webkit') && process.platform === 'linux' ? await measureMemory(large.text) : null;
  const loadAtEnd = os.loadavg();

  console.log(`QIV page benchmark: ${ROUNDS} start-ups each, ${OPERATIONS} ticks and ${OPERATIONS} adds each; medians`);
  console.log(`large store: ${large.days} days, ${large.tasks} tasks, 3 daily rules, ${(large.text.length / 1024).toFixed(0)} KiB stored`);
  console.log('');
  row('', ENGINES.flatMap((e) => [`${e} empty`, `${e} large`]), 'target');
  const each = (fn) => ENGINES.flatMap((e) => fn(results[e]));
  const drawn = (r, which) => median(r.startUp[which].map((s) => s.drawn));
  row('start-up: script done', each((r) => ['empty', 'large'].map((w) => median(r.startUp[w].map((s) => s.script)))), '');
  row('start-up: day list drawn', each((r) => [drawn(r, 'empty'), drawn(r, 'large')]),
    `large within 1.5x of empty: ${ENGINES.map((e) => `${e} ${(drawn(results[e], 'large') / drawn(results[e], 'empty')).toFixed(2)}x`).join(', ')}`);
  row('  earlier start-up', each((r) => ['', drawn(r, 'earlier')]),
    `before: ${ENGINES.map((e) => `${e} ${(drawn(results[e], 'earlier') / drawn(results[e], 'empty')).toFixed(2)}x`).join(', ')}`);
  row('tick: its write alone', each((r) => ['', median(r.writes.now)]),
    `<= 3 ms; before (every member written anew): ${ENGINES.map((e) => `${e} ${median(results[e].writes.earlier).toFixed(2)} ms`).join(', ')}`);
  for (const op of ['tick', 'add']) {
    row(`${op}: handler`, each((r) => [median(r.editsEmpty[op].handler), median(r.editsLarge[op].handler)]), '<= 16 ms');
    row(`${op}: to its frame`, each((r) => [median(r.editsEmpty[op].frame), median(r.editsLarge[op].frame)]), '');
    row(`${op}: written to storage`, each((r) => [median(r.editsEmpty[op].saved), median(r.editsLarge[op].saved)]), '(after its frame)');
  }
  if (memory) {
    console.log('');
    const mib = (list) => list.map((v) => `${v >= 0 ? '+' : ''}${v.toFixed(1)}`).join(' ');
    for (const compositing of ['on', 'off']) {
      console.log(`webkit, compositing ${compositing}: web process private memory after ${TICKS} ticks, MiB against its settled start, ${MEMORY_RUNS} runs`);
      for (const [when, label] of [['atOnce', 'right after the last write'], ['settled', 'once settled again']]) {
        const now = memory[compositing].now.map((r) => r[when]);
        const earlier = memory[compositing].earlier.map((r) => r[when]);
        console.log(`  ${label}`);
        console.log(`    now     ${mib(now)}   (target: each within 10 MiB: ${now.every((v) => Math.abs(v) <= 10) ? 'met' : 'MISSED'})`);
        console.log(`    before  ${mib(earlier)}   (every member written anew, the date-walking streak)`);
      }
    }
  }
  console.log('');
  const load = (l) => l.map((v) => v.toFixed(2)).join(' ');
  console.log(`load averages (1, 5, 15 min): at start ${load(loadAtStart)}, at end ${load(loadAtEnd)}, on ${os.cpus().length} cores`);
  const bytesPerYear = (large.text.length / large.days) * 365.25;
  for (const engine of ENGINES) {
    const { quota, failure } = results[engine];
    console.log(`${engine}: localStorage takes a store text of up to ${quota.chars} characters `
      + `(${(quota.chars / 1024 / 1024).toFixed(2)} MiB of ASCII, beside ${quota.otherChars} characters of other keys), `
      + `about ${(quota.chars / bytesPerYear).toFixed(1)} years of five tasks a day with three daily rules`);
    console.log(`${engine}: a save over the real limit ${failure.ok ? 'alerts and keeps the change on screen; the next save that fits writes it' : `did NOT fail as it should: ${JSON.stringify(failure)}`}`);
  }
  if (ENGINES.some((e) => !results[e].failure.ok)) process.exitCode = 1;
}

// The undo benchmark reuses the large store.
module.exports = { largeStore, median, NOW };

if (require.main === module) {
  main().catch((err) => {
    console.error(err);
    process.exit(1);
  });
}
