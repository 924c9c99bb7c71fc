'use strict';
// The page verbs the tests use, the same on both engines, over one WebDriver window: clicks, keys
// and pointer moves go through WebDriver actions (the engine's own input events), reads and
// scripts through script execution. Actions wait, as test tools do, until their target is there,
// visible, still and on top.

const fs = require('node:fs');
const inPage = require('./in_page');
const { sleep } = require('./webdriver');

// How long a wait for the page may take before it is taken to hang: enough for a busy two-core
// machine, where a step that takes a tenth of a second alone may take some seconds. A wait for
// heavy work (a large file read and parsed) names a longer limit of its own.
const TIMEOUT_MS = 30000;
const POLL_MS = 20;
// A window asked for a size it never takes fails after this; one whose page shows no new size
// for a while is asked again.
const VIEWPORT_TIMEOUT_MS = 60000;
const RESIZE_ASK_AGAIN_MS = 5000;

// Sent with every script: the in-page helpers and the report drain.
// They sit in one object, so that a test's function sees the page's own names unshadowed.
const HELPERS = `const __qiv = (function () {
${Object.values(inPage).map((fn) => fn.toString()).join('\n')}
function drain() {
  const report = window.__qivReport;
  if (!report) return null;
  return { alerts: report.alerts.splice(0), consoleErrors: report.consoleErrors.splice(0), pageErrors: report.pageErrors.splice(0) };
}
return { ${Object.keys(inPage).join(', ')}, drain };
})();`;

const KEYS = {
  Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004', Backspace: '\uE003', Delete: '\uE017',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Home: '\uE011', End: '\uE010', PageUp: '\uE00E', PageDown: '\uE00F', Insert: '\uE016',
  Shift: '\uE008', Control: '\uE009', Alt: '\uE00A', Meta: '\uE03D', Space: ' ',
  F1: '\uE031', F2: '\uE032', F3: '\uE033', F4: '\uE034', F5: '\uE035', F6: '\uE036',
  F7: '\uE037', F8: '\uE038', F9: '\uE039', F10: '\uE03A', F11: '\uE03B', F12: '\uE03C',
};
const BUTTONS = { left: 0, middle: 1, right: 2 };

function keyValue(name) {
  if (name === 'ControlOrMeta') return KEYS.Control;
  if (KEYS[name]) return KEYS[name];
  if ([...name].length === 1) return name;
  throw new Error(`unknown key "${name}"`);
}

// 'Control+Shift+z' -> ['Control', 'Shift', 'z']; a lone '+' is the plus key.
function splitChord(chord) {
  if (chord === '+') return ['+'];
  const parts = chord.endsWith('++') ? [...chord.slice(0, -2).split('+'), '+'] : chord.split('+');
  return parts.map(keyValue);
}

const keyDown = (value) => ({ type: 'keyDown', value });
const keyUp = (value) => ({ type: 'keyUp', value });

class Report {
  constructor() {
    this.alerts = [];
    this.consoleErrors = [];
    this.pageErrors = [];
  }

  add(drained) {
    if (!drained) return;
    this.alerts.push(...drained.alerts);
    this.consoleErrors.push(...drained.consoleErrors);
    this.pageErrors.push(...drained.pageErrors);
  }
}

class Locator {
  constructor(page, chain) {
    this.page = page;
    this.chain = chain;
  }

  locator(selector, options = {}) {
    return new Locator(this.page, [...this.chain, { selector, hasText: options.hasText }]);
  }

  click(options) { return this.page.pointerAt(this.chain, options); }

  dblclick(options = {}) { return this.page.pointerAt(this.chain, { ...options, clickCount: 2 }); }

  hover() { return this.page.pointerAt(this.chain, { move: true }); }

  check() { return this.page.checkChain(this.chain); }

  focus() { return this.page.onElement(this.chain, (element) => { element.focus(); }); }

  blur() { return this.page.onElement(this.chain, (element) => { element.blur(); }); }

  textContent() { return this.page.onElement(this.chain, (element) => element.textContent); }

  // The box where the element comes to rest: an animation of it still to end is waited out.
  async boundingBox() {
    const state = await this.page.poll(`the box of ${this.chain.map((s) => s.selector).join(' >> ')}`, () => this.page.script(`
      const target = __qiv.single(arguments[0]);
      if (!target.element) return target;
      if (__qiv.animating(target.element)) return { wait: target.name + ' is still animating' };
      const { x, y, width, height } = target.element.getBoundingClientRect();
      return { box: { x, y, width, height } };`, [this.chain]));
    return state.box;
  }

  evaluate(fn, arg) { return this.page.onElement(this.chain, fn, arg); }
}

const chainOf = (selector) => [{ selector }];

class Page {
  constructor(session, handle, report) {
    this.session = session;
    this.handle = handle;
    this.report = report;
    this.pointer = { x: 0, y: 0 };
    // A function run in the page before each pointer action on an element: the page's own reason
    // to wait (text), or null. The page's helpers set it.
    this.pointerHold = null;
    this.keyboard = {
      press: (key) => this.pressKey(key),
      down: (key) => this.keyActions([keyDown(keyValue(key))]),
      up: (key) => this.keyActions([keyUp(keyValue(key))]),
      type: (text) => this.keyActions([...text].flatMap((ch) => [keyDown(ch), keyUp(ch)])),
    };
    this.mouse = {
      move: (x, y, options = {}) => this.moveMouse(x, y, options.steps || 1),
      down: (options = {}) => this.pointerActions([{ type: 'pointerDown', button: BUTTONS[options.button || 'left'] }]),
      up: async (options = {}) => {
        const button = BUTTONS[options.button || 'left'];
        if (button === BUTTONS.left) return this.pointerActions([{ type: 'pointerUp', button }]);
        // As in pointerAt: only a release of all input lets go of another button cleanly.
        await this.focusWindow();
        await this.session.command('DELETE', '/actions');
        return this.collect();
      },
      click: async (x, y, options = {}) => {
        await this.moveMouse(x, y, 1);
        await this.mouse.down(options);
        await this.mouse.up(options);
      },
    };
    this.clock = {
      runFor: (ms) => this.script(`
        if (!window.__qivClock) throw new Error('the page clock is not paused (open the page with clock: "paused")');
        return window.__qivClock.runFor(arguments[0]);`, [ms]),
    };
  }

  // --- plumbing ---

  async focusWindow() {
    if (this.session.currentHandle === this.handle) return;
    await this.session.post('/window', { handle: this.handle });
    this.session.currentHandle = this.handle;
  }

  // Runs a function body in the page (`arguments` holds args) and collects what the page reported.
  async script(body, args = []) {
    await this.focusWindow();
    const wrapped = `${HELPERS}
      const __qivResult = await (async function () { ${body} }).apply(null, Array.from(arguments, (a) => __qiv.decode(a)));
      return { value: __qiv.encode(__qivResult), report: __qiv.drain() };`;
    const answer = await this.session.execute(`return (async function () { ${wrapped} }).apply(null, arguments);`, args.map(inPage.encode));
    this.report.add(answer.report);
    return inPage.decode(answer.value);
  }

  collect() {
    return this.script('return null;');
  }

  async poll(what, check, timeout = TIMEOUT_MS) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const state = await check();
      if (state.fail) throw new Error(state.fail);
      if (!state.wait) return state;
      if (Date.now() > deadline) throw new Error(`${what}: timed out after ${timeout} ms: ${state.wait}`);
      await sleep(POLL_MS);
    }
  }

  // Runs fn(element, arg) in the page once the chain names exactly one element.
  async onElement(chain, fn, arg) {
    const state = await this.poll(`${chain.map((s) => s.selector).join(' >> ')}`, () => this.script(`
      const target = __qiv.single(arguments[0]);
      if (!target.element) return target;
      return { done: true, value: (${fn.toString()})(target.element, arguments[1]) };`, [chain, arg]));
    return state.value;
  }

  async pointerActions(steps) {
    await this.focusWindow();
    await this.session.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: steps }]);
    await this.collect();
  }

  async keyActions(steps) {
    await this.focusWindow();
    const releases = steps.filter((step) => step.type === 'keyUp').length;
    const before = releases ? await this.inputCount('keyUps') : null;
    await this.session.actions([{ type: 'key', id: 'keyboard', actions: steps }]);
    if (releases) await this.waitForInput('keyUps', before, releases);
    await this.collect();
  }

  // How many releases of this kind the page has taken in; null on a page without the test script.
  inputCount(kind) {
    return this.script('return window.__qivInput ? window.__qivInput[arguments[0]] : null;', [kind]);
  }

  // Waits until the page has taken in `count` more releases than `before`. A page that has gone
  // meanwhile (a new document counts from nought) or has no count waits for nothing.
  async waitForInput(kind, before, count) {
    if (before === null) return;
    await this.poll(`the page taking in ${count} ${kind}`, async () => {
      const now = await this.inputCount(kind);
      return now === null || now < before || now >= before + count ? {} : { wait: `${now - before} of ${count} taken in` };
    });
  }

  // WebDriver keeps the pointer inside the viewport, where test tools let it leave: a move past an
  // edge ends on that edge, which is outside every element of the page but the root.
  clampToViewport(x, y) {
    const { width, height } = (this.session.viewports && this.session.viewports.get(this.handle)) || { width: Infinity, height: Infinity };
    return { x: Math.min(Math.max(x, 0), width - 1), y: Math.min(Math.max(y, 0), height - 1) };
  }

  async moveMouse(toX, toY, steps) {
    const { x, y } = this.clampToViewport(toX, toY);
    const from = this.pointer;
    const moves = [];
    for (let i = 1; i <= steps; i += 1) {
      moves.push({
        type: 'pointerMove', origin: 'viewport', duration: 0,
        x: Math.round(from.x + ((x - from.x) * i) / steps), y: Math.round(from.y + ((y - from.y) * i) / steps),
      });
    }
    this.pointer = { x, y };
    await this.pointerActions(moves);
  }

  // Moves to, and unless `move` clicks, the chain's element: options { button, modifiers,
  // clickCount, position, move }.
  async pointerAt(chain, options = {}) {
    const last = this.session.lastClick;
    const avoid = this.session.multiClickMs && !options.move && last && Date.now() < last.at + this.session.multiClickMs + 20
      ? { x: last.x, y: last.y } : null;
    const hold = this.pointerHold ? this.pointerHold.toString() : 'null';
    const point = await this.poll('pointer action', () => this.script(
      `return __qiv.actionPoint(arguments[0], arguments[1], arguments[2], arguments[3], ${hold});`, [chain, options.position || null, !options.move, avoid],
    ));
    const x = Math.round(point.x);
    const y = Math.round(point.y);
    this.pointer = { x, y };
    const modifiers = (options.modifiers || []).map(keyValue);
    const button = BUTTONS[options.button || 'left'];
    const pointer = [{ type: 'pointerMove', origin: 'viewport', x, y, duration: 0 }];
    if (!options.move) {
      for (let i = 0; i < (options.clickCount || 1); i += 1) {
        pointer.push({ type: 'pointerDown', button }, { type: 'pointerUp', button });
      }
    }
    await this.waitOutMultiClick(x, y, options);
    const pause = { type: 'pause', duration: 0 };
    const sources = [{
      type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [...modifiers.map(() => pause), ...pointer, ...modifiers.map(() => pause)],
    }];
    if (modifiers.length) {
      sources.push({
        type: 'key', id: 'keyboard',
        actions: [...modifiers.map(keyDown), ...pointer.map(() => pause), ...modifiers.map(keyUp)],
      });
    }
    await this.focusWindow();
    if (button === BUTTONS.left || options.move) {
      const clicks = options.move ? 0 : (options.clickCount || 1);
      const before = clicks ? await this.inputCount('mouseUps') : null;
      await this.session.actions(sources);
      if (clicks) await this.waitForInput('mouseUps', before, clicks);
    } else {
      // WebKitWebDriver lets go of any other button as if it were the left one, with a click; a
      // release of all input lets it go without either. Chromium does the same with it.
      const held = sources.map((source) => ({ ...source, actions: source.actions.filter((a) => a.type !== 'pointerUp' && a.type !== 'keyUp') }));
      await this.session.actions(held);
      await this.session.command('DELETE', '/actions');
    }
    if (!options.move) this.session.lastClick = { x, y, at: Date.now() };
    await this.collect();
  }

  // Separate clicks at one spot must not become one multiple click where the engine counts them
  // together (see session.multiClickMs); a click that could not move away from the last one waits
  // until the engine no longer counts them together.
  async waitOutMultiClick(x, y, options) {
    const wait = this.session.multiClickMs;
    const last = this.session.lastClick;
    if (!wait || options.move || !last || Math.abs(last.x - x) > 5 || Math.abs(last.y - y) > 5) return;
    const left = last.at + wait + 20 - Date.now();
    if (left > 0) await sleep(left);
  }

  async pressKey(chord) {
    const keys = splitChord(chord);
    await this.keyActions([...keys.map(keyDown), ...[...keys].reverse().map(keyUp)]);
  }

  async checkChain(chain) {
    const state = await this.onElement(chain, (element) => {
      if (!(element instanceof HTMLInputElement) || !['checkbox', 'radio'].includes(element.type)) return 'not a checkbox';
      return element.checked;
    });
    if (state === 'not a checkbox') throw new Error('check: the element is not a checkbox or radio button');
    if (state) return;
    await this.pointerAt(chain);
    const after = await this.onElement(chain, (element) => element.checked);
    if (!after) throw new Error('check: clicking did not check the element');
  }

  // --- the verbs ---

  locator(selector, options = {}) { return new Locator(this, [{ selector, hasText: options.hasText }]); }

  click(selector, options) { return this.pointerAt(chainOf(selector), options); }

  dblclick(selector, options = {}) { return this.pointerAt(chainOf(selector), { ...options, clickCount: 2 }); }

  hover(selector) { return this.pointerAt(chainOf(selector), { move: true }); }

  check(selector) { return this.checkChain(chainOf(selector)); }

  focus(selector) { return this.onElement(chainOf(selector), (element) => { element.focus(); }); }

  // Replaces the field's text as typing or pasting would: one input event, no key events.
  fill(selector, text) {
    return this.onElement(chainOf(selector), (element, value) => {
      element.focus();
      if (typeof element.select === 'function') element.select();
      const done = value === '' ? document.execCommand('delete') : document.execCommand('insertText', false, value);
      if (!done || element.value !== value) {
        element.value = value;
        element.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: value }));
      }
    }, text);
  }

  async press(selector, key) {
    await this.focus(selector);
    await this.pressKey(key);
  }

  // Chooses the option with this value (or else this label), as a user's choice does: input, change.
  async selectOption(selector, value) {
    const chosen = await this.onElement(chainOf(selector), (element, wanted) => {
      const option = [...element.options].find((o) => o.value === wanted) || [...element.options].find((o) => o.label === wanted);
      if (!option) return null;
      element.value = option.value;
      element.dispatchEvent(new Event('input', { bubbles: true }));
      element.dispatchEvent(new Event('change', { bubbles: true }));
      return option.value;
    }, value);
    if (chosen === null) throw new Error(`selectOption: ${selector} has no option "${value}"`);
    return [chosen];
  }

  textContent(selector) { return this.onElement(chainOf(selector), (element) => element.textContent); }

  getAttribute(selector, name) { return this.onElement(chainOf(selector), (element, n) => element.getAttribute(n), name); }

  inputValue(selector) { return this.onElement(chainOf(selector), (element) => element.value); }

  isVisible(selector) {
    return this.script('return __qiv.isVisible(document.querySelector(arguments[0]));', [selector]);
  }

  async isHidden(selector) { return !(await this.isVisible(selector)); }

  $eval(selector, fn, arg) {
    return this.script(`
      const element = document.querySelector(arguments[0]);
      if (!element) throw new Error('no element matches ' + arguments[0]);
      return (${fn.toString()})(element, arguments[1]);`, [selector, arg]);
  }

  $$eval(selector, fn, arg) {
    return this.script(`return (${fn.toString()})([...document.querySelectorAll(arguments[0])], arguments[1]);`, [selector, arg]);
  }

  evaluate(fn, arg) {
    const source = typeof fn === 'function' ? fn.toString() : `() => (${fn})`;
    return this.script(`return (${source})(...arguments);`, arg === undefined ? [] : [arg]);
  }

  // options: state 'visible' (the default), 'hidden', 'attached' or 'detached'; timeout (ms).
  async waitForSelector(selector, options = {}) {
    const state = options.state || 'visible';
    await this.poll(`waitForSelector ${selector} (${state})`, () => this.script(`
      const element = document.querySelector(arguments[0]);
      const met = { attached: !!element, detached: !element, visible: __qiv.isVisible(element), hidden: !__qiv.isVisible(element) }[arguments[1]];
      return met ? {} : { wait: 'not yet ' + arguments[1] };`, [selector, state]), options.timeout);
  }

  // options: timeout (ms).
  async waitForFunction(fn, arg, options = {}) {
    const source = typeof fn === 'function' ? fn.toString() : `() => (${fn})`;
    const state = await this.poll('waitForFunction', () => this.script(`
      const value = await (${source})(...arguments);
      return value ? { value } : { wait: 'the function is still false' };`, arg === undefined ? [] : [arg]), options.timeout);
    return state.value;
  }

  async title() {
    await this.focusWindow();
    return this.session.get('/title');
  }

  async goto(url) {
    await this.collect().catch(() => {});
    await this.focusWindow();
    await this.session.post('/url', { url });
  }

  async reload() {
    await this.collect().catch(() => {});
    await this.focusWindow();
    await this.session.post('/refresh');
  }

  // Sizes the window so that the page's viewport is width x height CSS pixels.
  async setViewportSize({ width, height }) {
    await this.focusWindow();
    if (!this.session.viewports) this.session.viewports = new Map();
    const now = this.session.viewports.get(this.handle);
    if (now && now.width === width && now.height === height) return;
    // The window's frame around the page is learnt from the first answer and measured anew
    // whenever the page settles on another size than the one asked for: under load a window may
    // take its size late, or in steps.
    let frame = this.session.frameDelta || { width: 0, height: 0 };
    const innerSize = () => this.session.execute('return [innerWidth, innerHeight];');
    const deadline = Date.now() + VIEWPORT_TIMEOUT_MS;
    let inner = await innerSize();
    for (;;) {
      const before = inner;
      const rect = { width: width + frame.width, height: height + frame.height };
      await this.session.post('/window/rect', rect);
      // The page learns its new size a little after the window has it. A size other than before
      // counts once it holds over two frames; one that never changes is asked for again.
      const askAgainBy = Date.now() + RESIZE_ASK_AGAIN_MS;
      let settled = false;
      for (;;) {
        inner = await innerSize();
        if (inner[0] === width && inner[1] === height) break;
        if (inner[0] !== before[0] || inner[1] !== before[1]) {
          const next = await this.session.execute(`
            const frame = (window.__qivReal && window.__qivReal.requestAnimationFrame) || requestAnimationFrame;
            return new Promise((resolve) => frame(() => frame(() => resolve([innerWidth, innerHeight]))));`);
          settled = next[0] === inner[0] && next[1] === inner[1];
          inner = next;
          if (settled || (inner[0] === width && inner[1] === height)) break;
        }
        if (Date.now() > askAgainBy || Date.now() > deadline) break;
        await sleep(POLL_MS);
      }
      if (inner[0] === width && inner[1] === height) {
        this.session.frameDelta = frame;
        break;
      }
      if (Date.now() > deadline) throw new Error(`setViewportSize: the viewport is ${inner[0]}x${inner[1]}, not ${width}x${height}`);
      if (settled) frame = { width: rect.width - inner[0], height: rect.height - inner[1] };
    }
    this.session.viewports.set(this.handle, { width, height });
  }

  // The viewport as PNG; animations: 'disabled' ends finite animations and stops endless ones first.
  async screenshot(options = {}) {
    if (!this.session.screenshots) throw new Error('screenshot: this file\'s sessions cannot take screenshots; open them with useQiv({ screenshots: true })');
    if (options.animations === 'disabled') {
      await this.script(`
        for (const animation of document.getAnimations()) {
          const { endTime } = animation.effect.getComputedTiming();
          if (Number.isFinite(endTime)) animation.finish(); else animation.cancel();
        }
        await new Promise((resolve) => ((window.__qivReal && window.__qivReal.requestAnimationFrame) || requestAnimationFrame)(() => resolve()));
        return null;`);
    }
    await this.focusWindow();
    const png = Buffer.from(await this.session.get('/screenshot'), 'base64');
    if (options.path) fs.writeFileSync(options.path, png);
    return png;
  }
}

module.exports = { Page, Report };
