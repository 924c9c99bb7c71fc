'use strict';
// A small W3C WebDriver client over node's fetch: sessions, commands and driver processes. Both
// engines are driven through it (chromedriver and WebKitWebDriver), so they get the same verbs.

const { spawn } = require('node:child_process');
const net = require('node:net');

class WebDriverError extends Error {
  constructor(command, value) {
    super(`${command}: ${value.error}${value.message ? `: ${value.message}` : ''}`);
    this.code = value.error;
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

const DRIVER_START_MS = 60000;

// A guard on every command, far above what any command takes on a loaded machine: a driver or
// browser that stops answering fails the test with the command's name instead of hanging it.
// A script may run up to the session's script timeout (launch sets 300 s), so its guard is longer.
const COMMAND_MS = 120000;
const SCRIPT_COMMAND_MS = 330000;

// Every driver and X server this process started and that is still running: closing may hang
// on a browser that no longer answers, and whatever is left then is killed (killLeftovers).
const running = new Set();
const CLOSE_MS = 10000;

function track(child) {
  running.add(child);
  child.once('exit', () => running.delete(child));
  return child;
}

// Ends a child: SIGTERM, and SIGKILL if it is still there after CLOSE_MS.
function stopChild(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    const kill = setTimeout(() => child.kill('SIGKILL'), CLOSE_MS);
    child.once('exit', () => { clearTimeout(kill); resolve(); });
    return child.kill('SIGTERM');
  });
}

function killLeftovers() {
  for (const child of running) child.kill('SIGKILL');
}

// Resolves with the promise's value, or with `fallback` once `ms` have passed: a guard for steps
// of closing that wait on a browser.
function guarded(promise, ms, fallback) {
  let timer;
  return Promise.race([promise, new Promise((resolve) => { timer = setTimeout(() => resolve(fallback), ms); })])
    .finally(() => clearTimeout(timer));
}

// Starts a driver binary on a free port and resolves once it answers /status.
async function startDriver(binary, args, env) {
  const port = await freePort();
  const child = track(spawn(binary, [`--port=${port}`, ...args], { stdio: ['ignore', 'ignore', 'pipe'], env }));
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr = (stderr + chunk).slice(-4000); });
  const base = `http://127.0.0.1:${port}`;
  // A driver starts in a fraction of a second, but may take many seconds on a loaded machine.
  const deadline = Date.now() + DRIVER_START_MS;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`${binary} exited with ${child.exitCode}: ${stderr}`);
    try {
      const res = await fetch(`${base}/status`);
      if (res.ok) break;
    } catch { /* not listening yet */ }
    if (Date.now() > deadline) {
      child.kill('SIGTERM');
      throw new Error(`${binary} did not answer on port ${port} within ${DRIVER_START_MS} ms: ${stderr}`);
    }
    await sleep(25);
  }
  return {
    base,
    // The tail of what the driver and its browser wrote, for the message of a command that fails.
    stderr: () => stderr,
    close: () => stopChild(child),
  };
}

// fetch and the answer's text, with a guard of `ms`; a request that gets no whole answer in time
// fails naming `name`.
async function guardedFetch(name, url, init, ms, driverStderr) {
  try {
    const res = await fetch(url, { ...init, signal: AbortSignal.timeout(ms) });
    return { res, text: await res.text() };
  } catch (err) {
    if (err.name !== 'TimeoutError') throw err;
    const tail = driverStderr ? driverStderr().trim() : '';
    throw new Error(`${name}: no answer from the driver within ${ms} ms${tail ? `; the driver wrote:\n${tail}` : ''}`);
  }
}

class Session {
  constructor(driver, id, capabilities) {
    this.driver = driver;
    this.base = driver.base;
    this.id = id;
    this.capabilities = capabilities;
  }

  static async create(driver, capabilities, ms = COMMAND_MS) {
    const { res, text } = await guardedFetch('new session', `${driver.base}/session`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ capabilities: { alwaysMatch: capabilities } }),
    }, ms, driver.stderr);
    const body = JSON.parse(text);
    if (!res.ok || body.value.error) throw new WebDriverError('new session', body.value);
    return new Session(driver, body.value.sessionId, body.value.capabilities);
  }

  async command(method, path, body) {
    const ms = path.startsWith('/execute/') ? SCRIPT_COMMAND_MS : COMMAND_MS;
    const { res, text } = await guardedFetch(`${method} ${path}`, `${this.base}/session/${this.id}${path}`, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    }, ms, this.driver.stderr);
    const parsed = text ? JSON.parse(text) : { value: null };
    if (!res.ok || (parsed.value && parsed.value.error)) throw new WebDriverError(`${method} ${path}`, parsed.value);
    return parsed.value;
  }

  get(path) { return this.command('GET', path); }

  post(path, body = {}) { return this.command('POST', path, body); }

  // Runs `source` (a function body) in the page; a returned promise is waited for.
  execute(source, args = []) {
    return this.post('/execute/sync', { script: source, args });
  }

  actions(sources) {
    return this.post('/actions', { actions: sources });
  }

  async delete() {
    await fetch(`${this.base}/session/${this.id}`, { method: 'DELETE', signal: AbortSignal.timeout(CLOSE_MS) }).catch(() => {});
  }
}

module.exports = { Session, startDriver, freePort, sleep, WebDriverError, track, stopChild, killLeftovers, guarded, CLOSE_MS };
