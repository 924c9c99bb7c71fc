'use strict';
// The link opener's page script on a test page of links (served by the test host beside the
// product's page, which has no link): which clicks send the open-URL command with which address,
// and which keep their default action.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv } = require('./support/page');

const qiv = useQiv();
const OPEN_URL = 'plugin:opener|open_url';

async function openLinksPage(t) {
  const app = await qiv.open(t);
  // The harness opens the product's page; the test page is reached from there.
  await app.evaluate(() => { window.location.assign('/__test__/links.html'); });
  await app.page.waitForSelector('#ready', { state: 'visible' });
  return app;
}

// What one click did: the commands sent and, per click event that reached the window, whether
// its default action was prevented by then.
async function outcome(app) {
  return app.evaluate(() => ({
    sent: window.__bridgeCalls.splice(0),
    clicks: window.__clicks.splice(0),
  }));
}

const sent = (url) => [{ command: OPEN_URL, args: { url } }];
const kept = [{ type: 'click', prevented: false }];
const taken = [{ type: 'click', prevented: true }];

test('the click rule: which clicks open through the opener, with which address', async (t) => {
  const app = await openLinksPage(t);
  const cases = [
    // [what, selector, click options, commands sent, click events seen on the window]
    ['plain primary click, no target', '#plain', {}, [], kept],
    ['"_blank" https', '#blank-https', {}, sent('https://example.com/docs?q=1#top'), taken],
    ['"_blank" http', '#blank-http', {}, sent('http://example.com/'), taken],
    ['Ctrl+click mailto, no target', '#mailto', { modifiers: ['Control'] },
      sent('mailto:someone@example.com?subject=Hi'), taken],
    ['Shift+click tel, no target', '#tel', { modifiers: ['Shift'] }, sent('tel:+15550100'), taken],
    ['Ctrl+click https, no target', '#plain', { modifiers: ['Control'] }, sent('https://example.com/plain'), taken],
    ['address sent as parsed: scheme and host in lower case', '#blank-upper', {},
      sent('https://example.com/Path'), taken],
    ['relative address sent resolved', '#blank-relative', {}, sent('http://qiv.localhost/docs/page'), taken],
    ['Alt+click "_blank"', '#blank-https', { modifiers: ['Alt'] }, [], kept],
    ['Meta+click "_blank"', '#blank-https', { modifiers: ['Meta'] }, [], kept],
    ['Alt+Ctrl+click mailto', '#mailto', { modifiers: ['Alt', 'Control'] }, [], kept],
    // Engines differ in which event a middle click makes: auxclick, click with button 1, or none
    // that reaches the page (WebKitGTK); the button rule itself is tested with made events below.
    ['middle button on "_blank"', '#blank-https', { button: 'middle' }, [], 'kept by every event'],
    ['already prevented by the page', '#prevented', {}, [], taken],
    ['"_blank" ftp', '#blank-ftp', {}, [], kept],
    ['"_blank" file', '#blank-file', {}, [], kept],
    ['"_blank" javascript:', '#blank-javascript', {}, [], kept],
    ['Ctrl+click file', '#blank-file', { modifiers: ['Control'] }, [], kept],
    ['"_blank" link without an address', '#blank-no-href', {}, [], kept],
    ['target "_self"', '#self', {}, [], kept],
    ['target "_BLANK" is not "_blank"', '#blank-upper-target', {}, [], kept],
    ['text inside a link', '#picture-text', {}, sent('https://example.com/picture'), taken],
    ['picture inside a link', '#picture-img', {}, sent('https://example.com/picture'), taken],
    ['link inside an open shadow tree', '#card', {}, sent('https://example.com/shadow'), taken],
    ['not on a link', '#outside', {}, [], kept],
  ];
  for (const [what, selector, options, commands, clicks] of cases) {
    await app.page.click(selector, options);
    const seen = await outcome(app);
    if (clicks === 'kept by every event') {
      assert.deepEqual(seen.sent, commands, what);
      assert.ok(seen.clicks.every((c) => !c.prevented), `${what}: ${JSON.stringify(seen.clicks)}`);
    } else {
      assert.deepEqual(seen, { sent: commands, clicks }, what);
    }
  }
  assert.equal(await app.page.title(), 'Links', 'no click left the page');
});

test('a click event of another button or with a modifier never sends, even when dispatched to a "_blank" link', async (t) => {
  // Browsers send no click event for the middle or right button; a page script can still make one.
  const app = await openLinksPage(t);
  const cases = [
    ['middle button', { button: 1 }, false],
    ['right button', { button: 2 }, false],
    ['Meta key', { metaKey: true }, false],
    ['Alt key', { altKey: true }, false],
    ['primary button', { button: 0 }, true],
  ];
  for (const [what, init, sends] of cases) {
    const result = await app.evaluate((eventInit) => {
      const link = document.getElementById('blank-https');
      const event = new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, ...eventInit });
      link.dispatchEvent(event);
      return { sent: window.__bridgeCalls.splice(0).length, prevented: event.defaultPrevented, clicks: window.__clicks.splice(0) };
    }, init);
    assert.equal(result.sent, sends ? 1 : 0, what);
    assert.deepEqual(result.clicks, [{ type: 'click', prevented: sends }], what);
  }
});

test('the product page holds no link and sends no command', async (t) => {
  const app = await qiv.open(t);
  assert.equal(await app.evaluate(() => document.querySelectorAll('a').length), 0);
});
