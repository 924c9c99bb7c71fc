'use strict';
// Real pointer input through the X server of a WebKitGTK session (MiniBrowser), as a user's mouse
// gives it: the engine hit-tests it and makes of it what it makes of a user's, with its own
// follow-up events (a multiple click's count, the click that another button's release turns into).
// The driver's input does not always show these.
//
//   const pointer = await xPointer(app);    // finds where the viewport lies on the screen
//   pointer('mousemove', ...pointer.at(x, y), 'mousedown', 1);   // x, y in viewport coordinates

const { execFileSync } = require('node:child_process');

const X_BUTTONS = { left: 1, middle: 2, right: 3 };
// Between the clicks of a multiple click: well inside the engine's double-click time.
const REPEAT_DELAY_MS = 30;

async function xPointer(app) {
  const xdotool = (...args) => execFileSync('xdotool', args.map(String), { env: { ...process.env, DISPLAY: app.page.session.display } });
  await app.evaluate(() => {
    window.__qivScreen = null;
    window.addEventListener('mousemove', (e) => { window.__qivScreen = [e.screenX - e.clientX, e.screenY - e.clientY]; }, true);
  });
  // Where the viewport lies on the screen, from a move of the pointer over it; moves in screen
  // coordinates from here on, since a click after a move relative to the window can be lost.
  xdotool('mousemove', 401, 401);
  xdotool('mousemove', 400, 400);
  const [dx, dy] = await app.page.waitForFunction(() => window.__qivScreen);
  xdotool.at = (x, y) => [Math.round(x + dx), Math.round(y + dy)];
  return xdotool;
}

// Clicks `selector` (at `position` in it, or its middle) `count` times in a row with `button`, and
// waits until the page has taken in the last release. Gives back the viewport point clicked and
// the count of each press as the page saw it (event.detail).
async function serverClick(app, selector, { button = 'left', position = null, count = 1 } = {}) {
  // The end of a press: a click for the left button, an auxclick for another.
  const end = button === 'left' ? 'click' : 'auxclick';
  await app.evaluate((endType) => {
    // Each call counts into its own record: an earlier call's listeners stay, but not on this one.
    const seen = { released: 0, presses: [] };
    window.__qivServer = seen;
    window.addEventListener('mousedown', (e) => { seen.presses.push(e.detail); }, true);
    window.addEventListener(endType, () => { seen.released += 1; }, true);
  }, end);
  const xdotool = await xPointer(app);
  const box = await app.page.locator(selector).boundingBox();
  const at = position || { x: box.width / 2, y: box.height / 2 };
  const point = { x: Math.round(box.x + at.x), y: Math.round(box.y + at.y) };
  xdotool('mousemove', ...xdotool.at(point.x, point.y), 'click', '--repeat', count, '--delay', REPEAT_DELAY_MS, X_BUTTONS[button]);
  await app.page.waitForFunction((n) => window.__qivServer.released >= n, count);
  return { point, presses: await app.evaluate(() => window.__qivServer.presses) };
}

module.exports = { xPointer, serverClick };
