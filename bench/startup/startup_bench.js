#!/usr/bin/env node
// Start-up benchmark, run by hand (not a test):
//   cmake --build build --target qiv_probed qiv_probed_stand_in_gpu qiv_startup_floor
//   node bench/startup/startup_bench.js [--build build] [--runs 5] [--kinds qiv,floor,chrome]
//                                       [--qiv shipped,gpu] [--compositing on,off]
// Under a private Xvfb with openbox, each round starts, cold (a fresh home and profile each time):
//   qiv    QIV, its page carrying the probe (bench/startup/qiv_probe_main.cpp): as shipped, which
//          composites only where it finds a GPU, and a build that sees a stand-in GPU (a plain
//          file renderD128 in a folder of its own), which composites as on a machine with one;
//   floor  a minimal WebKitGTK program serving the same packed page from memory;
//   chrome Chromium's app mode on the same page over loopback HTTP.
// The floor runs with WebKitGTK's compositing on (its default) and off
// (WEBKIT_DISABLE_COMPOSITING_MODE=1, WebKitGTK's own switch); Chromium as it comes. QIV's probe
// prints whether it composited (without a GPU it sets that switch for itself), and each QIV run is
// set beside the floor run that draws the same way; the runs of a round alternate between them.
// The probe (probe.js), the page's first script in all three, marks the page script's first
// statement and the first drawn day list; times are from process start. Once idle, the memory of
// the whole process tree is read from /proc/<pid>/smaps_rollup: PSS (shared pages split among
// their users, so it swings with whatever else maps the same libraries) and USS (private pages
// only: Private_Clean + Private_Dirty), and the USS of the web (renderer) process alone.
// A second scenario seeds the ten-year store (bench/ten_year_store.js) before the page's script
// runs, makes 60 ticks, and reads the same figures once idle.
// The font hosts are refused at once (a proxy on loopback port 1, where nothing listens), so no
// run waits on the outside world.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { tenYearStore } = require('../ten_year_store.js');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const root = path.resolve(__dirname, '..', '..');
const build = path.resolve(option('--build', path.join(root, 'build')));
const runs = Number(option('--runs', '5'));
const kinds = option('--kinds', 'qiv,floor,chrome').split(',');
const compositing = option('--compositing', 'on,off').split(',');
const qivBuilds = option('--qiv', 'shipped,gpu').split(',');
const QIV_PROGRAMS = { shipped: 'qiv_probed', gpu: 'qiv_probed_stand_in_gpu' };
const idleMs = 3000;
const timeoutMs = 180000;
const TICKS = 60;
const REFUSING_PROXY = 'http://127.0.0.1:1';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const now = () => Number(process.hrtime.bigint()) / 1e6;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

function descendants(rootPid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone meanwhile */ }
  }
  const tree = [rootPid];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) || []));
  return tree;
}

// PSS and USS of one process in KiB; zero when it is gone.
function memoryKiB(pid) {
  try {
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)[1]);
    return { pss: field('Pss'), uss: field('Private_Clean') + field('Private_Dirty') };
  } catch {
    return { pss: 0, uss: 0 };
  }
}

function isWebProcess(pid) {
  try {
    const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    return command.includes('WebKitWebProcess') || command.includes('--type=renderer');
  } catch {
    return false;
  }
}

// The tree's PSS and USS, and the USS of its largest web process (a spare one may wait beside it).
function treeMemory(pids) {
  let pss = 0;
  let uss = 0;
  let web = 0;
  for (const pid of pids) {
    const memory = memoryKiB(pid);
    pss += memory.pss;
    uss += memory.uss;
    if (isWebProcess(pid)) web = Math.max(web, memory.uss);
  }
  return { pss: pss / 1024, uss: uss / 1024, webUss: web / 1024 };
}

async function startDisplay(work) {
  const fdFile = path.join(work, 'display');
  const out = fs.openSync(fdFile, 'w');
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', out] });
  for (let i = 0; i < 100 && !fs.readFileSync(fdFile, 'utf8').trim(); i++) await sleep(50);
  const display = ':' + fs.readFileSync(fdFile, 'utf8').trim();
  const openbox = spawn('openbox', [], { stdio: 'ignore', env: { ...process.env, DISPLAY: display } });
  await sleep(500);
  return { display, processes: [xvfb, openbox] };
}

// The page for Chromium: web/ as packed, with the probe and the seed as its first scripts.
function startPageServer(marks) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (url.pathname.startsWith('/__probe/')) {
      marks(url.pathname.slice('/__probe/'.length));
      response.end();
      return;
    }
    const file = url.pathname === '/' ? '/index.html' : url.pathname;
    let body;
    try {
      if (file === '/__probe.js') body = fs.readFileSync(path.join(__dirname, 'probe.js'));
      else if (file === '/__seed.js') body = server.seed ? fs.readFileSync(server.seed) : '';
      else body = fs.readFileSync(path.join(root, 'web', path.normalize(file)));
    } catch {
      response.statusCode = 404;
      response.end();
      return;
    }
    if (file === '/index.html') {
      body = Buffer.from(body.toString('utf8').replace('<head>',
        '<head><script src="/__probe.js"></script><script src="/__seed.js"></script>'));
    }
    response.setHeader('Content-Type', types[path.extname(file)] || 'application/octet-stream');
    response.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// One cold start of `kind`: 'qiv' with its build 'shipped' or 'gpu', 'floor' with compositing
// 'on' or 'off', or 'chrome'; with a seed file, the ten-year store and its ticks.
async function measure({ kind, setting, seed }, display, server, work, round) {
  const home = fs.mkdtempSync(path.join(work, `${kind}-${round}-`));
  const env = {
    ...process.env, DISPLAY: display, HOME: home, TZ: 'UTC',
    XDG_DATA_HOME: path.join(home, '.local/share'), XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    http_proxy: REFUSING_PROXY, https_proxy: REFUSING_PROXY,
  };
  delete env.WAYLAND_DISPLAY;
  delete env.no_proxy;
  delete env.NO_PROXY;
  delete env.WEBKIT_DISABLE_COMPOSITING_MODE;
  delete env.WEBKIT_FORCE_COMPOSITING_MODE;
  if (kind === 'floor' && setting === 'off') env.WEBKIT_DISABLE_COMPOSITING_MODE = '1';
  if (seed) env.QIV_BENCH_SEED = seed;
  server.seed = seed;
  const marks = {};
  let command;
  let commandArgs = [];
  if (kind === 'chrome') {
    const port = server.address().port;
    command = 'chromium';
    commandArgs = [`--app=http://127.0.0.1:${port}/`, `--user-data-dir=${path.join(home, 'chromium')}`,
      '--no-first-run', '--no-default-browser-check', '--no-sandbox', '--window-size=900,700',
      '--password-store=basic', `--proxy-server=${REFUSING_PROXY}`];
  } else {
    command = path.join(build, 'bench/startup', kind === 'qiv' ? QIV_PROGRAMS[setting] : 'qiv_startup_floor');
  }
  const last = seed ? 'ticks' : 'day-list';
  const started = now();
  const child = spawn(command, commandArgs, { env, stdio: ['ignore', 'pipe', 'ignore'] });
  const record = (name) => { if (!(name in marks)) marks[name] = now() - started; };
  server.onMark = kind === 'chrome' ? record : null;
  let pending = '';
  child.stdout.on('data', (chunk) => {
    pending += chunk;
    let line;
    while ((line = pending.indexOf('\n')) >= 0) {
      const text = pending.slice(0, line);
      pending = pending.slice(line + 1);
      if (text.startsWith('probe ')) record(text.slice(6));
    }
  });
  while (!(last in marks) && now() - started < timeoutMs) await sleep(5);
  await sleep(idleMs);
  const tree = descendants(child.pid);
  const memory = treeMemory(tree);
  child.kill('SIGTERM');
  await Promise.race([new Promise((resolve) => child.on('exit', resolve)), sleep(3000)]);
  for (const pid of tree) { try { process.kill(pid, 'SIGKILL'); } catch { /* ended */ } }
  await sleep(500);
  fs.rmSync(home, { recursive: true, force: true });
  const composited = 'compositing on' in marks ? 'on' : 'compositing off' in marks ? 'off' : setting;
  return { firstScript: marks['first-script'], dayList: marks['day-list'], ticks: marks.ticks, composited, ...memory };
}

async function main() {
  const loadAtStart = os.loadavg();
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qiv-startup-bench-'));
  const store = tenYearStore();
  const seed = path.join(work, 'seed.js');
  fs.writeFileSync(seed, `window.__benchTicks = ${TICKS};\nlocalStorage.setItem('qiv-store', ${JSON.stringify(store.text)});\n`);
  // What the stand-in build probes for render nodes: one that opens, so it sees a GPU.
  const standIn = path.join(build, 'bench/startup/stand-in-gpu');
  fs.mkdirSync(standIn, { recursive: true });
  fs.writeFileSync(path.join(standIn, 'renderD128'), '');
  const { display, processes } = await startDisplay(work);
  const server = await startPageServer((name) => server.onMark && server.onMark(name));
  const configurations = [];
  for (const kind of kinds) {
    const settings = { qiv: qivBuilds, floor: compositing, chrome: ['default'] }[kind];
    for (const setting of settings) configurations.push({ kind, setting });
  }
  const results = new Map();
  try {
    for (let round = 1; round <= runs; round++) {
      for (const scenario of ['empty', 'large']) {
        for (const configuration of configurations) {
          const key = `${configuration.kind} ${configuration.setting} ${scenario}`;
          const result = await measure({ ...configuration, seed: scenario === 'large' ? seed : null },
            display, server, work, round);
          if (!results.has(key)) results.set(key, []);
          results.get(key).push(result);
          console.error(`round ${round} ${key} (compositing ${result.composited}): first script ${result.firstScript?.toFixed(0)} ms, ` +
            `day list ${result.dayList?.toFixed(0)} ms, ticks ${result.ticks?.toFixed(0)} ms, ` +
            `PSS ${result.pss.toFixed(1)} MiB, USS ${result.uss.toFixed(1)} MiB, web USS ${result.webUss.toFixed(1)} MiB`);
        }
      }
    }
  } finally {
    server.close();
    for (const p of processes) p.kill('SIGTERM');
    fs.rmSync(work, { recursive: true, force: true });
  }
  const med = (key, field) => median((results.get(key) || []).map((x) => x[field] ?? NaN));
  // How a QIV build drew: the choice its probe printed in its runs.
  const drew = (key) => [...new Set((results.get(key) || []).map((x) => x.composited))].join('/');
  const label = ({ kind, setting }, scenario) => {
    if (kind === 'chrome') return 'Chromium --app';
    if (kind === 'floor') return `floor (WebKitGTK), compositing ${setting}`;
    const build = setting === 'shipped' ? 'QIV as shipped' : 'QIV, stand-in GPU';
    return `${build}, compositing ${drew(`qiv ${setting} ${scenario}`)}`;
  };
  const ms = (v) => `${v.toFixed(0).padStart(8)} ms`;
  const mib = (v) => `${v.toFixed(1).padStart(8)} MiB`;
  console.log(`medians of ${runs} cold starts; memory once idle, whole process tree unless named`);
  console.log(`${'empty store'.padEnd(38)} first script    day list   PSS tree       USS tree       USS web`);
  for (const c of configurations) {
    const key = `${c.kind} ${c.setting} empty`;
    console.log(`${label(c, 'empty').padEnd(38)} ${ms(med(key, 'firstScript'))} ${ms(med(key, 'dayList'))} ` +
      `${mib(med(key, 'pss'))} ${mib(med(key, 'uss'))} ${mib(med(key, 'webUss'))}`);
  }
  console.log(`ten-year store (${store.days} days, ${store.tasks} tasks, ${(store.text.length / 1024).toFixed(0)} KiB), ` +
    `after ${TICKS} ticks`);
  console.log(`${''.padEnd(38)}     day list  ${TICKS} ticks done   PSS tree       USS tree       USS web`);
  for (const c of configurations) {
    const key = `${c.kind} ${c.setting} large`;
    console.log(`${label(c, 'large').padEnd(38)} ${ms(med(key, 'dayList'))} ${ms(med(key, 'ticks'))} ` +
      `${mib(med(key, 'pss'))} ${mib(med(key, 'uss'))} ${mib(med(key, 'webUss'))}`);
  }
  // Each QIV build beside the floor that draws the same way, with the empty and the ten-year
  // store, and the ratios the earlier shell had (quiet machine, medians of 5), which turned
  // compositing off through the settings' hardware-acceleration policy alone.
  const earlier = {
    off: { firstScript: 1.35, dayList: 1.29, largeDayList: 1.27 },
    on: { firstScript: 0.95, dayList: 1.08 },
  };
  const beside = (value, before) => `${value.toFixed(2)}x${before ? ` (earlier ${before.toFixed(2)}x)` : ''}`;
  for (const build of qivBuilds) {
    const q = `qiv ${build} empty`;
    const f = `floor ${drew(q)} empty`;
    const c = 'chrome default empty';
    if (!results.has(q) || !results.has(f)) continue;
    const before = earlier[drew(q)] || {};
    const toFloor = (field, scenario) => med(`qiv ${build} ${scenario}`, field) / med(`floor ${drew(q)} ${scenario}`, field);
    let line = `${label({ kind: 'qiv', setting: build }, 'empty')}: QIV / floor: first script ` +
      `${beside(toFloor('firstScript', 'empty'), before.firstScript)}, day list ${beside(toFloor('dayList', 'empty'), before.dayList)}`;
    if (results.has(`qiv ${build} large`) && results.has(`floor ${drew(q)} large`)) {
      line += `; ten-year store: day list ${beside(toFloor('dayList', 'large'), before.largeDayList)}`;
    }
    line += ' (target at most 1.1x)';
    if (results.has(c)) {
      line += `; QIV / Chromium USS ${(med(q, 'uss') / med(c, 'uss')).toFixed(2)}x, PSS ${(med(q, 'pss') / med(c, 'pss')).toFixed(2)}x (target below 1)`;
    }
    console.log(line);
  }
  if (results.has('qiv shipped empty') && results.has('qiv gpu empty')) {
    const ratio = (field, scenario) => (med(`qiv shipped ${scenario}`, field) / med(`qiv gpu ${scenario}`, field)).toFixed(2);
    console.log(`QIV as shipped / stand-in GPU: day list ${ratio('dayList', 'empty')}x, USS ${ratio('uss', 'empty')}x, ` +
      `web USS ${ratio('webUss', 'empty')}x; ten-year store: ${TICKS} ticks ${ratio('ticks', 'large')}x, ` +
      `USS ${ratio('uss', 'large')}x`);
  }
  const load = (figures) => figures.map((x) => x.toFixed(2)).join(' ');
  console.log(`load average: ${load(loadAtStart)} at the start, ${load(os.loadavg())} at the end (${os.cpus().length} processors)`);
}

main().catch((error) => { console.error(error); process.exit(1); });
