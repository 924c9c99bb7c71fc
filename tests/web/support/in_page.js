'use strict';
// Functions the driver runs inside the page (sent as source text with each command): finding
// locator targets, checking that a target can take a pointer action, and carrying values that
// JSON alone would lose (undefined, NaN, infinities, -0, dates) both ways.

/* eslint-disable no-restricted-globals */

function encode(value) {
  if (value === undefined) return { __qiv: 'undefined' };
  if (typeof value === 'number') {
    if (Number.isNaN(value)) return { __qiv: 'NaN' };
    if (value === Infinity) return { __qiv: 'Infinity' };
    if (value === -Infinity) return { __qiv: '-Infinity' };
    if (Object.is(value, -0)) return { __qiv: '-0' };
    return value;
  }
  if (value === null || typeof value !== 'object') return typeof value === 'function' ? { __qiv: 'undefined' } : value;
  if (value instanceof Date) return { __qiv: 'date', time: value.getTime() };
  if (typeof Node === 'function' && value instanceof Node) return {};
  if (Array.isArray(value)) return value.map(encode);
  const out = {};
  for (const [key, item] of Object.entries(value)) {
    if (typeof item !== 'function') out[key] = encode(item);
  }
  return out;
}

function decode(value) {
  if (value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) return value.map(decode);
  if (typeof value.__qiv === 'string') {
    switch (value.__qiv) {
      case 'undefined': return undefined;
      case 'NaN': return NaN;
      case 'Infinity': return Infinity;
      case '-Infinity': return -Infinity;
      case '-0': return -0;
      case 'date': return new Date(value.time);
      default: break;
    }
  }
  const out = {};
  for (const [key, item] of Object.entries(value)) out[key] = decode(item);
  return out;
}

// Every element a locator chain ([{ selector, hasText }]) matches, in document order.
function resolveAll(chain) {
  const squash = (text) => String(text).replace(/\s+/g, ' ').trim().toLowerCase();
  let scope = [document];
  for (const step of chain) {
    const found = [];
    for (const root of scope) {
      for (const element of root.querySelectorAll(step.selector)) {
        if (!found.includes(element)) found.push(element);
      }
    }
    const wanted = step.hasText === undefined ? null : squash(step.hasText);
    scope = wanted === null ? found : found.filter((element) => squash(element.textContent).includes(wanted));
  }
  return scope;
}

function isVisible(element) {
  if (!element || !element.isConnected) return false;
  const style = getComputedStyle(element);
  if (style.visibility !== 'visible') return false;
  const box = element.getBoundingClientRect();
  return box.width > 0 && box.height > 0;
}

// The one element of a chain, or the reason there is none yet ({ wait }) or never will be ({ fail }).
function single(chain) {
  const found = resolveAll(chain);
  const name = chain.map((step) => step.selector + (step.hasText === undefined ? '' : ` (text "${step.hasText}")`)).join(' >> ');
  if (found.length === 0) return { wait: `no element matches ${name}` };
  if (found.length > 1) return { fail: `${found.length} elements match ${name}; a locator must name one` };
  return { element: found[0], name };
}

// Whether the element, or what holds it, has an animation with an end still to come. A row's
// entrance waits out its delay in its start pose, still over two frames, and moves after.
function animating(element) {
  for (let el = element; el; el = el.parentElement) {
    const coming = el.getAnimations().some((a) => (a.playState === 'running' || a.pending)
      && Number.isFinite(a.effect.getComputedTiming().endTime));
    if (coming) return true;
  }
  return false;
}

// Where a pointer action on the chain's element lands, once the element is visible, still over two
// frames, enabled (if asked) and the topmost element at that point: { x, y } or { wait } / { fail }.
// `avoid` is the spot of a click that the engine may still count together with this one: a click
// at the middle near it moves, where it can, to a spot of the same target far enough away.
// `hold(element)`, where given, is the page's own reason to wait before an action, or null.
async function actionPoint(chain, position, needEnabled, avoid, hold) {
  const target = single(chain);
  if (!target.element) return target;
  const { element, name } = target;
  if (!isVisible(element)) return { wait: `${name} is not visible` };
  if (needEnabled && element.closest('button, input, select, textarea') && element.closest('button, input, select, textarea').disabled) {
    return { wait: `${name} is disabled` };
  }
  const frame = (window.__qivReal && window.__qivReal.requestAnimationFrame) || requestAnimationFrame;
  const box = () => element.getBoundingClientRect();
  let rect = box();
  if (rect.top < 0 || rect.left < 0 || rect.bottom > innerHeight || rect.right > innerWidth) {
    element.scrollIntoView({ block: 'center', inline: 'center' });
  }
  await new Promise((resolve) => frame(() => frame(resolve)));
  const before = rect;
  rect = box();
  const moved = ['top', 'left', 'width', 'height'].some((side) => Math.abs(before[side] - rect[side]) > 0.5);
  const x = rect.left + (position ? position.x : rect.width / 2);
  const y = rect.top + (position ? position.y : rect.height / 2);
  if (moved) return { wait: `${name} is still moving` };
  if (animating(element)) return { wait: `${name} is still animating` };
  const held = hold ? hold(element) : null;
  if (held) return { wait: held };
  const hit = document.elementFromPoint(x, y);
  if (!hit || !(hit === element || element.contains(hit))) {
    const what = hit ? `<${hit.tagName.toLowerCase()}${hit.id ? `#${hit.id}` : ''}${hit.className && typeof hit.className === 'string' ? `.${hit.className.trim().split(/\s+/).join('.')}` : ''}>` : 'nothing';
    return { wait: `${what} would take the pointer instead of ${name}` };
  }
  const near = (px, py) => avoid && Math.abs(avoid.x - Math.round(px)) <= 5 && Math.abs(avoid.y - Math.round(py)) <= 5;
  if (!position && near(x, y)) {
    for (const [dx, dy] of [[7, 0], [-7, 0], [0, 7], [0, -7], [7, 7], [-7, -7], [7, -7], [-7, 7]]) {
      const px = x + dx;
      const py = y + dy;
      const inside = px > rect.left + 1 && px < rect.right - 1 && py > rect.top + 1 && py < rect.bottom - 1
        && px > 0 && py > 0 && px < innerWidth - 1 && py < innerHeight - 1;
      if (inside && !near(px, py) && document.elementFromPoint(px, py) === hit) return { x: px, y: py };
    }
  }
  return { x, y };
}

module.exports = { encode, decode, resolveAll, isVisible, single, animating, actionPoint };
