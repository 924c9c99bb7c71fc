'use strict';
// The script that runs first in every test page, on both engines: it fixes the clock, records
// alerts, console errors and page errors for the driver to collect, and can make storage refuse
// every write. The driver reads window.__qivReport and moves a paused clock by __qivClock.runFor.

/* eslint-disable no-restricted-globals */
function inPage(settings) {
  // The page's own markup stays as served.
  if (document.currentScript) document.currentScript.remove();
  const report = { alerts: [], consoleErrors: [], pageErrors: [] };
  const real = {
    Date,
    setTimeout: window.setTimeout.bind(window),
    clearTimeout: window.clearTimeout.bind(window),
    requestAnimationFrame: window.requestAnimationFrame.bind(window),
    performanceNow: performance.now.bind(performance),
  };
  Object.defineProperty(window, '__qivReport', { value: report });
  // Input the page has taken in: a driver's action may return before the engine has handed the
  // page its events, so the driver waits for these counts before it reads the page.
  // `presses` holds each press's count of clicks (event.detail).
  const input = { mouseUps: 0, keyUps: 0, presses: [] };
  Object.defineProperty(window, '__qivInput', { value: input });
  window.addEventListener('mousedown', (e) => { input.presses.push(e.detail); }, true);
  window.addEventListener('mouseup', () => { input.mouseUps += 1; }, true);
  window.addEventListener('keyup', () => { input.keyUps += 1; }, true);
  Object.defineProperty(window, '__qivReal', { value: real });

  const describe = (value) => {
    if (value instanceof Error || (typeof DOMException === 'function' && value instanceof DOMException)) {
      return `${value.name}: ${value.message}`;
    }
    if (typeof value === 'string') return value;
    try {
      const text = JSON.stringify(value);
      return text === undefined ? String(value) : text;
    } catch {
      return String(value);
    }
  };
  // The page's dialogs are answered at once, as a user clicking OK would.
  window.alert = (message) => { report.alerts.push(String(message)); };
  window.confirm = (message) => { report.alerts.push(String(message)); return true; };
  const realError = console.error.bind(console);
  console.error = (...args) => {
    report.consoleErrors.push(args.map(describe).join(' '));
    realError(...args);
  };
  window.addEventListener('error', (event) => {
    const { error } = event;
    report.pageErrors.push(error && error.stack ? `${describe(error)}\n${error.stack}` : String(event.message));
  });
  window.addEventListener('unhandledrejection', (event) => {
    report.pageErrors.push(`unhandled rejection: ${describe(event.reason)}`);
  });

  if (settings.failStorageWrites) {
    Storage.prototype.setItem = function setItem() {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  }

  if (settings.now === undefined) return;
  let now = settings.now;
  function FakeDate(...args) {
    if (!new.target) return new real.Date(now).toString();
    return args.length ? new real.Date(...args) : new real.Date(now);
  }
  FakeDate.prototype = real.Date.prototype;
  FakeDate.now = () => now;
  FakeDate.parse = real.Date.parse;
  FakeDate.UTC = real.Date.UTC;
  window.Date = FakeDate;
  // A date format asked for "now" (no date given) reads the same clock.
  const formats = Intl.DateTimeFormat.prototype;
  const realFormat = Object.getOwnPropertyDescriptor(formats, 'format').get;
  Object.defineProperty(formats, 'format', {
    configurable: true,
    get() {
      const format = realFormat.call(this);
      return (date) => format(date === undefined ? now : date);
    },
  });
  const realParts = formats.formatToParts;
  formats.formatToParts = function formatToParts(date) { return realParts.call(this, date === undefined ? now : date); };
  if (settings.clock !== 'paused') return;

  // A paused clock: Date, timers and frames move only when the driver runs the clock on.
  const startedAt = now;
  const startedPerf = real.performanceNow();
  const timers = new Map();
  let nextId = 1;
  const schedule = (fn, delay, args, interval) => {
    const id = nextId;
    nextId += 1;
    const wait = Math.max(0, Number(delay) || 0);
    timers.set(id, { id, fn, args, at: now + wait, interval: interval ? Math.max(1, wait) : 0 });
    return id;
  };
  window.setTimeout = (fn, delay, ...args) => schedule(fn, delay, args, false);
  window.setInterval = (fn, delay, ...args) => schedule(fn, delay, args, true);
  window.clearTimeout = (id) => { timers.delete(id); };
  window.clearInterval = window.clearTimeout;
  // Frames come every 16 ms of the clock's time, as the paused clocks of test tools do.
  window.requestAnimationFrame = (fn) => {
    const at = Math.ceil((now - startedAt + 1) / 16) * 16 + startedAt;
    return schedule(() => fn(startedPerf + (now - startedAt)), at - now, [], false);
  };
  window.cancelAnimationFrame = window.clearTimeout;
  performance.now = () => startedPerf + (now - startedAt);

  Object.defineProperty(window, '__qivClock', {
    value: {
      async runFor(ms) {
        const end = now + ms;
        for (;;) {
          let due = null;
          for (const timer of timers.values()) {
            if (timer.at <= end && (!due || timer.at < due.at || (timer.at === due.at && timer.id < due.id))) due = timer;
          }
          if (!due) break;
          now = Math.max(now, due.at);
          if (due.interval) due.at += due.interval;
          else timers.delete(due.id);
          try {
            if (typeof due.fn === 'function') due.fn(...due.args);
          } catch (error) {
            report.pageErrors.push(error && error.stack ? `${describe(error)}\n${error.stack}` : describe(error));
          }
          // Promise callbacks queued by this timer run before the next one, as in a real loop.
          await null;
        }
        now = end;
      },
    },
  });
}

// The script's text for a page with these settings: { now (ms), clock ('fixed' | 'paused'),
// failStorageWrites, initScript (a function's source, run last) }. Without `now` the clock is the
// machine's.
function testScript(settings) {
  const { initScript, ...rest } = settings;
  return `(${inPage.toString()})(${JSON.stringify(rest)});\n${initScript ? `(${initScript})();\n` : ''}`;
}

module.exports = { testScript };
