#!/usr/bin/env node
// Start-up benchmark, run by hand (not a test):
//   cmake --build build --target qiv_probed qiv_startup_floor
//   node bench/startup/startup_bench.js [--build build] [--runs 5]
// Under a private Xvfb with openbox, each round starts, cold (a fresh home and profile each time):
//   qiv    QIV as shipped, its page carrying the probe (bench/startup/qiv_probe_main.cpp);
//   floor  a minimal WebKitGTK program serving the same packed page from memory;
//   chrome Chromium's app mode on the same page over loopback HTTP.
// The probe (probe.js), the page's first script in all three, marks the page script's first
// statement and the first drawn day list; times are from process start. Once idle, the PSS of
// the whole process tree is summed from /proc/<pid>/smaps_rollup. Medians are printed side by side.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const root = path.resolve(__dirname, '..', '..');
const build = path.resolve(option('--build', path.join(root, 'build')));
const runs = Number(option('--runs', '5'));
const idleMs = 3000;
const timeoutMs = 30000;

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

function pssKiB(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      total += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)[1]);
    } catch { /* gone meanwhile */ }
  }
  return total;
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

// The page for Chromium: web/ as packed, with the probe as its first script.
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
      body = file === '/__probe.js' ? fs.readFileSync(path.join(__dirname, 'probe.js'))
        : fs.readFileSync(path.join(root, 'web', path.normalize(file)));
    } catch {
      response.statusCode = 404;
      response.end();
      return;
    }
    if (file === '/index.html') {
      body = Buffer.from(body.toString('utf8').replace('<head>', '<head><script src="/__probe.js"></script>'));
    }
    response.setHeader('Content-Type', types[path.extname(file)] || 'application/octet-stream');
    response.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function measure(kind, display, server, work, round) {
  const home = fs.mkdtempSync(path.join(work, `${kind}-${round}-`));
  const env = {
    ...process.env, DISPLAY: display, HOME: home,
    XDG_DATA_HOME: path.join(home, '.local/share'), XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
  };
  delete env.WAYLAND_DISPLAY;
  const marks = {};
  let command;
  let commandArgs = [];
  if (kind === 'chrome') {
    const port = server.address().port;
    command = 'chromium';
    commandArgs = [`--app=http://127.0.0.1:${port}/`, `--user-data-dir=${path.join(home, 'chromium')}`,
      '--no-first-run', '--no-default-browser-check', '--no-sandbox', '--window-size=900,700',
      '--password-store=basic'];
  } else {
    command = path.join(build, 'bench/startup', kind === 'qiv' ? 'qiv_probed' : 'qiv_startup_floor');
  }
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
  while (!('day-list' in marks) && now() - started < timeoutMs) await sleep(5);
  await sleep(idleMs);
  const tree = descendants(child.pid);
  const pss = pssKiB(tree);
  child.kill('SIGTERM');
  await Promise.race([new Promise((resolve) => child.on('exit', resolve)), sleep(3000)]);
  for (const pid of tree) { try { process.kill(pid, 'SIGKILL'); } catch { /* ended */ } }
  await sleep(500);
  fs.rmSync(home, { recursive: true, force: true });
  return { firstScript: marks['first-script'], dayList: marks['day-list'], pssMiB: pss / 1024 };
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qiv-startup-bench-'));
  const { display, processes } = await startDisplay(work);
  const server = await startPageServer((name) => server.onMark && server.onMark(name));
  const kinds = ['qiv', 'floor', 'chrome'];
  const results = Object.fromEntries(kinds.map((kind) => [kind, []]));
  try {
    for (let round = 1; round <= runs; round++) {
      for (const kind of kinds) {
        const result = await measure(kind, display, server, work, round);
        results[kind].push(result);
        console.error(`round ${round} ${kind}: first script ${result.firstScript?.toFixed(0)} ms, ` +
          `day list ${result.dayList?.toFixed(0)} ms, PSS ${result.pssMiB.toFixed(1)} MiB`);
      }
    }
  } finally {
    server.close();
    for (const p of processes) p.kill('SIGTERM');
    fs.rmSync(work, { recursive: true, force: true });
  }
  const row = (kind) => {
    const r = results[kind];
    return {
      firstScript: median(r.map((x) => x.firstScript ?? NaN)),
      dayList: median(r.map((x) => x.dayList ?? NaN)),
      pss: median(r.map((x) => x.pssMiB)),
    };
  };
  const q = row('qiv'), f = row('floor'), c = row('chrome');
  console.log(`medians of ${runs} cold starts   first script   day list drawn   PSS idle (all processes)`);
  for (const [name, r] of [['QIV', q], ['floor (WebKitGTK)', f], ['Chromium --app', c]]) {
    console.log(`${name.padEnd(30)} ${r.firstScript.toFixed(0).padStart(9)} ms ${r.dayList.toFixed(0).padStart(12)} ms ` +
      `${r.pss.toFixed(1).padStart(12)} MiB`);
  }
  console.log(`QIV / floor: first script ${(q.firstScript / f.firstScript).toFixed(2)}x, ` +
    `day list ${(q.dayList / f.dayList).toFixed(2)}x (target 1.1x); ` +
    `QIV / Chromium PSS ${(q.pss / c.pss).toFixed(2)}x (target below 1)`);
}

main().catch((error) => { console.error(error); process.exit(1); });
