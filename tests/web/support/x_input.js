'use strict';
// Real pointer input through the X server of a WebKitGTK session, as a user's mouse gives it: the
// engine hit-tests it and sends its own follow-up events, which WebDriver's input does not always.
//
//   const pointer = await xPointer(app);    // finds where the viewport lies on the screen
//   pointer('mousemove', ...pointer.at(x, y), 'mousedown', 1);   // x, y in viewport coordinates
const { execFileSync } = require('node:child_process');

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

module.exports = { xPointer };
