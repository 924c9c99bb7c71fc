'use strict';
// Starts a browser session on one engine: Chromium through chromedriver (headless), or WebKitGTK's
// MiniBrowser through WebKitWebDriver on an Xvfb display of the session's own. The time zone and
// language are the browser's process environment, so each zone gets its own driver and session.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Session, startDriver, track, stopChild, killLeftovers, guarded, CLOSE_MS } = require('./webdriver');

const ENGINES = ['chromium', 'webkit'];
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const DOUBLE_CLICK_MS = 200;

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-extensions',
  '--lang=en-US',
  // Playwright's headless defaults, which the tests were written against: no scrollbars, and a
  // screen large enough for any viewport a test asks for.
  '--hide-scrollbars',
  '--window-size=1920,1200',
];

function engineName() {
  const name = process.env.QIV_ENGINE || 'chromium';
  if (!ENGINES.includes(name)) throw new Error(`QIV_ENGINE must be one of ${ENGINES.join(', ')}, not "${name}"`);
  return name;
}

// An X server for one WebKitGTK session, on a display it picks itself: sessions that run side by
// side must not take the keyboard focus from each other's windows (a window that loses it blurs
// the page's focused field).
function startXvfb() {
  return new Promise((resolve, reject) => {
    const child = track(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    }));
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr = (stderr + chunk).slice(-2000); });
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}: ${stderr}`)));
    let text = '';
    child.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (!text.includes('\n')) return;
      child.removeAllListeners('exit');
      resolve({
        display: `:${text.trim()}`,
        close: () => stopChild(child),
      });
    });
  });
}

// MiniBrowser's own GTK settings, in a folder of this process: its toolbar shrunk, so that its
// window may be as narrow as the narrowest viewport a test asks for (the page is not styled by
// GTK), and a short double-click time, so that clicks of separate commands do not count as one
// multiple click.
function gtkConfigHome(shared) {
  if (!shared.configHome) {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'qiv-minibrowser-'));
    fs.mkdirSync(path.join(home, 'gtk-3.0'));
    fs.writeFileSync(path.join(home, 'gtk-3.0', 'settings.ini'), `[Settings]\ngtk-double-click-time=${DOUBLE_CLICK_MS}\n`);
    fs.writeFileSync(path.join(home, 'gtk-3.0', 'gtk.css'),
      'window > box > box * { font-size: 1px; min-width: 0; min-height: 0; padding: 0; margin: 0; border-width: 0; }\n');
    shared.configHome = home;
  }
  return shared.configHome;
}

function baseEnv(timeZone) {
  const env = { ...process.env, TZ: timeZone, LANG: 'en_US.UTF-8', LANGUAGE: 'en_US' };
  delete env.LC_ALL;
  delete env.LC_MESSAGES;
  return env;
}

// Resolves to a session with its own front server (session.front). Without `screenshots`, WebKitGTK
// draws the page without compositing: Xvfb has no GPU, and composited drawing through a software
// GL costs its web process several times the processor time; but WebKitWebDriver then cannot take
// a screenshot.
async function launch(engine, server, timeZone, shared, { screenshots }) {
  const front = await server.addFront();
  let started;
  try {
    started = await startBrowser(engine, front, timeZone, shared, { screenshots });
  } catch (err) {
    await front.close();
    throw err;
  }
  const { session, driver, xvfb } = started;
  // A benchmark's measuring loop runs in one script; the drivers' default of 30 s is too short for it.
  await session.post('/timeouts', { script: 300000 });
  session.front = front;
  session.engine = engine;
  // WebKitGTK counts clicks at one spot within the double-click time as one multiple click, even
  // across commands; chromedriver starts each command's clicks afresh.
  session.multiClickMs = engine === 'webkit' ? DOUBLE_CLICK_MS : 0;
  session.display = xvfb ? xvfb.display : null;
  session.timeZone = timeZone;
  session.screenshots = engine === 'chromium' || screenshots;
  session.close = async () => {
    await session.delete();
    await driver.close();
    await front.close();
    if (xvfb) await xvfb.close();
  };
  return session;
}

// A browser that has not opened its session by then is taken to hang while starting.
const NEW_SESSION_MS = 90000;
const BROWSER_STARTS = 3;

// Starts the engine's driver and, for WebKitGTK, the X server under it, into `started`; gives back
// the capabilities of the session to open on it.
async function startDriverFor(engine, front, timeZone, shared, { screenshots }, started) {
  if (engine === 'chromium') {
    started.driver = await startDriver('chromedriver', [], baseEnv(timeZone));
    return {
      browserName: 'chrome',
      unhandledPromptBehavior: 'accept',
      'goog:chromeOptions': {
        binary: '/usr/bin/chromium',
        args: [...CHROMIUM_ARGS, `--host-resolver-rules=${front.hostResolverRules}`],
      },
    };
  }
  started.xvfb = await startXvfb();
  started.driver = await startDriver('WebKitWebDriver', [], {
    ...baseEnv(timeZone),
    DISPLAY: started.xvfb.display,
    XDG_CONFIG_HOME: gtkConfigHome(shared),
    ...(screenshots ? {} : { WEBKIT_DISABLE_COMPOSITING_MODE: '1' }),
  });
  return {
    browserName: 'MiniBrowser',
    unhandledPromptBehavior: 'accept',
    proxy: { proxyType: 'manual', httpProxy: front.proxy, sslProxy: front.proxy },
    'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
  };
}

// Starts the driver, its browser and, for WebKitGTK, the X server under them. A browser that hangs
// or fails while starting, before any test has seen it, is ended with all it started and started
// again, up to BROWSER_STARTS times; each failure is told on stderr.
async function startBrowser(engine, front, timeZone, shared, options) {
  for (let attempt = 1; ; attempt += 1) {
    const started = { driver: null, xvfb: null };
    try {
      const capabilities = await startDriverFor(engine, front, timeZone, shared, options, started);
      started.session = await Session.create(started.driver, capabilities, NEW_SESSION_MS);
      return started;
    } catch (err) {
      if (started.driver) await started.driver.close();
      if (started.xvfb) await started.xvfb.close();
      if (attempt >= BROWSER_STARTS) throw err;
      process.stderr.write(`${engine} browser start ${attempt} of ${BROWSER_STARTS} failed, starting again: ${err.message}\n`);
    }
  }
}

// Sessions of one engine: a test takes one of its time zone that no other test holds (a new one if
// none is free) and gives it back when it ends, so that tests may run side by side. Once two or
// more sessions of a zone are all held (a test that opens the page again and again), one more is
// started ahead, so that the next open need not wait for a browser to start; a browser's start
// costs some seconds of processor time, so none is started ahead for a zone's first two.
function sessionPool(engine, server, { screenshots = true } = {}) {
  const shared = {};
  const all = [];
  const free = [];
  const ahead = new Map();
  const start = (timeZone) => {
    const launching = launch(engine, server, timeZone, shared, { screenshots });
    all.push(launching);
    launching.timeZone = timeZone;
    // A session started ahead may never be taken; its failure is told to whoever takes it.
    launching.catch(() => {});
    return launching;
  };
  return {
    async take(timeZone) {
      const index = free.findIndex((session) => session.timeZone === timeZone);
      if (index >= 0) return free.splice(index, 1)[0];
      const started = ahead.get(timeZone);
      ahead.delete(timeZone);
      if (started || all.filter((launching) => launching.timeZone === timeZone).length >= 2) ahead.set(timeZone, start(timeZone));
      return started || start(timeZone);
    },
    give(session) {
      free.push(session);
    },
    // A browser that hangs, starting or closing, must not keep the test file from ending: each
    // wait is guarded, and what is still running after them is killed.
    async close() {
      const launched = await Promise.allSettled(all.map((launching) => guarded(launching, 6 * CLOSE_MS, null)));
      await Promise.all(launched.filter((l) => l.status === 'fulfilled' && l.value).map((l) => guarded(l.value.close(), 3 * CLOSE_MS)));
      killLeftovers();
      all.length = 0;
      free.length = 0;
      ahead.clear();
      if (shared.configHome) fs.rmSync(shared.configHome, { recursive: true, force: true });
    },
  };
}

module.exports = { ENGINES, engineName, sessionPool };
