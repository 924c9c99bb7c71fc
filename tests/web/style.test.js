'use strict';
// The style sheet where the look carries behaviour: the palette, hiding, the dialog's cover,
// the breakpoints, the focus ring, row states and the entrance and tick animations.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { isDeepStrictEqual } = require('node:util');
const { test } = require('./support/tests');
const { useQiv } = require('./support/page');
const { readPng } = require('./support/png');

const qiv = useQiv({ screenshots: true });

const TODAY = '2025-01-08';

// Ends every running transition and animation, so computed styles show where they settle.
function settle(app) {
  return app.evaluate(() => {
    for (const animation of document.getAnimations()) animation.finish();
  });
}

// Computed values of `props` (CSS names) for the first element matching `selector`.
function computed(app, selector, props, pseudo = null) {
  return app.evaluate(([sel, names, pseudoElt]) => {
    const el = document.querySelector(sel);
    if (!el) throw new Error(`no element ${sel}`);
    const style = getComputedStyle(el, pseudoElt);
    return Object.fromEntries(names.map((name) => [name, style.getPropertyValue(name)]));
  }, [selector, props, pseudo]);
}

// A colour as the engine writes computed colours ("rgb(…)" / "rgba(…)").
function resolveColour(app, colour) {
  return app.evaluate((value) => {
    const probe = document.createElement('span');
    probe.style.color = value;
    document.body.append(probe);
    const result = getComputedStyle(probe).color;
    probe.remove();
    return result;
  }, colour);
}

function storeWithTasks(tasks) {
  return { 'qiv-store': { [TODAY]: { tasks }, recurring: [] } };
}

function task(id, text, completed = false) {
  return { id, text, completed };
}

const PALETTE = [
  ['--color-bg', '#f7f3ee', '#1a1817'],
  ['--color-surface', '#ffffff', '#252220'],
  ['--color-text', '#1a1a2e', '#e8e3dd'],
  ['--color-text-muted', '#9a9aae', '#8a857e'],
  ['--color-accent', '#c44545', '#d94f4f'],
  ['--color-accent-hover', '#a83a3a', '#bf4444'],
  ['--color-complete', '#2d6a4f', '#3d8a5f'],
  ['--color-border', '#e8e3dd', '#353230'],
  ['--color-task-hover', '#faf8f5', '#2e2b28'],
  ['--color-focus', 'rgba(196, 69, 69, 0.18)', 'rgba(217, 79, 79, 0.35)'],
  ['--color-cell-incomplete', '#d4bfb4', '#3a3735'],
  ['--color-cell-partial', '#e88d3f', '#a66a2e'],
  ['--color-cell-today', '#e8b831', '#b89828'],
  ['--color-overlay', 'rgba(26, 26, 46, 0.3)', 'rgba(0, 0, 0, 0.5)'],
];

const SHARED_TOKENS = {
  '--font-heading': "'DM Serif Display', Georgia, serif",
  '--font-body': "'Inter', -apple-system, BlinkMacSystemFont, sans-serif",
  '--radius-sm': '6px',
  '--radius-md': '12px',
  '--ease': 'cubic-bezier(0.4, 0, 0.2, 1)',
  '--ease-spring': 'cubic-bezier(0.34, 1.56, 0.64, 1)',
};

// Each palette colour resolved through var() on an element under the root, for the current theme.
function paletteColours(app) {
  return app.evaluate((names) => {
    const probe = document.createElement('span');
    document.body.append(probe);
    const result = {};
    for (const name of names) {
      probe.style.color = `var(${name})`;
      result[name] = getComputedStyle(probe).color;
    }
    probe.remove();
    return result;
  }, PALETTE.map(([name]) => name));
}

// WebKit writes the strings of a custom property in double quotes; Chromium keeps them as written.
function sameQuotes(tokens) {
  return Object.fromEntries(Object.entries(tokens).map(([name, value]) => [name, value.replace(/'/g, '"')]));
}

function rootTokens(app) {
  return app.evaluate((names) => {
    const style = getComputedStyle(document.documentElement);
    return Object.fromEntries(names.map((n) => [n, style.getPropertyValue(n).trim()]));
  }, Object.keys(SHARED_TOKENS));
}

test('every palette colour has its light value, and its own different dark value under data-theme="dark"', async (t) => {
  const app = await qiv.open(t);
  const light = await paletteColours(app);
  const lightTokens = await rootTokens(app);
  await app.page.click('#theme-toggle');
  const dark = await paletteColours(app);
  const darkTokens = await rootTokens(app);

  for (const [name, lightValue, darkValue] of PALETTE) {
    assert.equal(light[name], await resolveColour(app, lightValue), `${name} light`);
    assert.equal(dark[name], await resolveColour(app, darkValue), `${name} dark`);
    assert.notEqual(dark[name], light[name], `${name} changes with the theme`);
  }
  assert.deepEqual(sameQuotes(lightTokens), sameQuotes(SHARED_TOKENS));
  assert.deepEqual(sameQuotes(darkTokens), sameQuotes(SHARED_TOKENS), 'families, radii and curves do not change with the theme');
});

test('the page takes its colours from the palette and follows a theme switch at once', async (t) => {
  const app = await qiv.open(t, { storage: storeWithTasks([task(1, 'Read'), task(2, 'Run', true)]) });
  const cases = [
    ['body', 'background-color', '--color-bg'],
    ['body', 'color', '--color-text'],
    ['#task-list > li[data-task-id="1"]', 'background-color', '--color-surface'],
    ['#current-date-text', 'color', '--color-text-muted'],
    ['.view-tab.active', 'background-color', '--color-accent'],
    ['#streak-display', 'color', '--color-complete'],
    ['#task-2', 'background-color', '--color-complete'],
    ['.recurrence-select', 'border-top-color', '--color-border'],
    ['.confirm-modal', 'background-color', '--color-surface'],
  ];
  for (const theme of ['light', 'dark']) {
    if (theme === 'dark') await app.page.click('#theme-toggle');
    await settle(app);
    const palette = await paletteColours(app);
    for (const [selector, prop, token] of cases) {
      const value = (await computed(app, selector, [prop]))[prop];
      assert.equal(value, palette[token], `${theme}: ${selector} ${prop} is ${token}`);
    }
    const fixed = await computed(app, '.view-tab.active', ['color']);
    assert.equal(fixed.color, 'rgb(255, 255, 255)', `${theme}: the active tab's text stays white`);
    await app.page.hover('#prevDay');
    await settle(app);
    const arrow = await computed(app, '#prevDay', ['background-color', 'color']);
    assert.deepEqual(arrow, { 'background-color': 'rgba(196, 69, 69, 0.04)', color: palette['--color-accent'] },
      `${theme}: an arrow under the pointer has the faint light-accent background`);
    await app.page.mouse.move(0, 0);
  }
});

test('the style sheet names colours, families and curves only through the palette, but for its fixed colours', () => {
  const css = fs.readFileSync(path.join(__dirname, '..', '..', 'web', 'style.css'), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
  const FIXED = ['#fff', 'rgba(196, 69, 69, 0.04)', 'rgba(0, 0, 0, 0.1)', 'rgba(0, 0, 0, 0.12)'];
  const NAMED = /\b(white|black|red|green|blue|gray|grey|silver|yellow|orange|purple|pink|brown|navy|maroon)\b/i;
  const problems = [];
  const blocks = css.matchAll(/([^{}]+)\{([^{}]*)\}/g);
  for (const [, rawSelector, body] of blocks) {
    const selector = rawSelector.trim();
    if (selector === ':root' || selector === '[data-theme="dark"]') continue;
    for (const declaration of body.split(';')) {
      const colon = declaration.indexOf(':');
      if (colon < 0) continue;
      const prop = declaration.slice(0, colon).trim();
      let value = declaration.slice(colon + 1).trim();
      if (prop.startsWith('--')) {
        problems.push(`${selector}: ${prop} declared outside the palette`);
        continue;
      }
      for (const fixed of FIXED) value = value.split(fixed).join('');
      value = value.replace(/var\(--[a-z-]+\)/g, '');
      if (/#[0-9a-f]{3,8}\b|\b(rgba?|hsla?|hwb|lab|lch|oklch|oklab|color)\(/i.test(value) || NAMED.test(value)) {
        problems.push(`${selector}: ${prop} has a colour of its own`);
      }
      if (prop === 'font-family' && value !== '') problems.push(`${selector}: font-family not through --font-heading or --font-body`);
      if (/cubic-bezier|steps\(|\b(ease|ease-in|ease-out|ease-in-out|linear)\b/.test(value)) {
        problems.push(`${selector}: ${prop} has a curve of its own`);
      }
      if (/^(transition|animation)(-timing-function)?$/.test(prop) && value !== 'none' && !declaration.includes('var(--ease')) {
        problems.push(`${selector}: ${prop} without --ease or --ease-spring`);
      }
      if (/radius/.test(prop) && /\b(6|12)px\b/.test(value)) {
        problems.push(`${selector}: ${prop} spells out a radius token`);
      }
    }
  }
  assert.deepEqual(problems, []);
});

test('the hidden attribute hides every component, however it sets its own display', async (t) => {
  const app = await qiv.open(t);
  const cases = [
    ['#confirm-overlay', 'flex'],
    ['#context-menu', 'block'],
    ['#menu-delete-recurring', 'list-item'],
    ['#view-week', 'block'],
  ];
  for (const [selector, shownDisplay] of cases) {
    const states = await app.evaluate((sel) => {
      const el = document.querySelector(sel);
      const hiddenDisplay = getComputedStyle(el).display;
      const hiddenBox = el.getBoundingClientRect();
      el.hidden = false;
      const display = getComputedStyle(el).display;
      el.hidden = true;
      return { hiddenDisplay, hiddenSize: hiddenBox.width + hiddenBox.height, display };
    }, selector);
    assert.deepEqual(states, { hiddenDisplay: 'none', hiddenSize: 0, display: shownDisplay }, selector);
  }
});

test('the open dialog covers the whole window, the header and an open context menu, also when the page is scrolled', async (t) => {
  const tasks = Array.from({ length: 30 }, (_, i) => task(i + 1, `Task ${i + 1}`));
  const app = await qiv.open(t, { storage: storeWithTasks(tasks) });
  for (const width of [900, 640, 400]) {
    await app.page.setViewportSize({ width, height: 600 });
    await app.evaluate(() => {
      const menu = document.getElementById('context-menu');
      menu.hidden = false;
      menu.style.left = '10px';
      menu.style.top = '10px';
      window.scrollTo(0, 300);
    });
    await app.row('Task 12').hover();
    await app.row('Task 12').locator('.task-delete').click();
    await settle(app);
    const cover = await app.evaluate(() => {
      const overlay = document.getElementById('confirm-overlay');
      const box = overlay.getBoundingClientRect();
      const menuBox = document.getElementById('context-menu').getBoundingClientRect();
      const points = [
        [1, 1], [innerWidth - 2, 1], [1, innerHeight - 2], [innerWidth - 2, innerHeight - 2],
        [menuBox.left + 5, menuBox.top + 5],
      ];
      return {
        scrolled: scrollY > 0,
        box: [box.left, box.top, box.width, box.height],
        window: [0, 0, innerWidth, innerHeight],
        pointsOnOverlay: points.map(([x, y]) => document.elementFromPoint(x, y) === overlay),
        modalCentred: (() => {
          const m = overlay.querySelector('.confirm-modal').getBoundingClientRect();
          return Math.abs(m.left + m.width / 2 - innerWidth / 2) < 1 && Math.abs(m.top + m.height / 2 - innerHeight / 2) < 1;
        })(),
      };
    });
    assert.ok(cover.scrolled, `${width}: the page is scrolled`);
    assert.deepEqual(cover.box, cover.window, `${width}: the backdrop is the window`);
    assert.deepEqual(cover.pointsOnOverlay, [true, true, true, true, true], `${width}: corners and menu under the backdrop`);
    assert.ok(cover.modalCentred, `${width}: the box is centred`);
    const modal = await computed(app, '.confirm-modal', ['width']);
    const expected = width <= 640 ? Math.min(300, width * 0.9) : Math.min(360, width * 0.9);
    assert.equal(parseFloat(modal.width), expected, `${width}: the box's width`);
    await app.page.keyboard.press('Escape');
  }
});

// [selector, pseudo-element, property, above 640 px, at 640 px and below]
const BREAKPOINT_CASES = [
  ['body', null, 'padding', '32px 48px', '16px'],
  ['h1', null, 'font-size', '28px', '21.6px'],
  ['h1', null, 'margin-bottom', '20px', '14px'],
  ['.theme-toggle', null, 'font-size', '19.2px', '16px'],
  ['.theme-toggle', null, 'padding', '4px 12px', '2px 10px'],
  ['.view-tabs', null, 'column-gap', '4px', '2px'],
  ['.view-tab', null, 'padding', '6px 16px', '4px 10px'],
  ['.date-nav', null, 'column-gap', '16px', '8px'],
  ['#prevDay', null, 'font-size', '14px', '12.8px'],
  ['#current-date-text', null, 'min-width', '220px', '150px'],
  ['.streak-display', null, 'font-size', '12.8px', '11.2px'],
  ['.toolbar-btn', null, 'padding', '3px 10px', '2px 8px'],
  ['#task-list > li[data-task-id]', null, 'padding', '14px 12px', '10px'],
  ['#task-1', null, 'width', '22px', '18px'],
  ['#task-2', '::after', 'width', '6px', '5px'],
  ['#task-2', '::after', 'height', '10px', '8px'],
  ['#task-2', '::after', 'top', '2px', '1px'],
  ['#task-list label', null, 'font-size', '15.2px', '13.6px'],
  ['.task-delete', null, 'opacity', '0', '1'],
  ['.controls-row', null, 'flex-wrap', 'nowrap', 'wrap'],
  ['#new-task-input', null, 'padding', '10px 14px', '8px 10px'],
  ['.recurrence-select', null, 'font-size', '12.8px', '12px'],
  ['#add-task-button', null, 'padding', '10px 20px', '8px 14px'],
  ['.confirm-modal', null, 'padding', '28px 32px 24px', '20px 20px 18px'],
  ['.confirm-modal h3', null, 'font-size', '18.4px', '16px'],
  ['.confirm-modal p', null, 'margin-bottom', '22px', '16px'],
  ['.confirm-btn', null, 'padding', '8px 20px', '6px 16px'],
];

async function breakpointValues(app, width) {
  await app.page.setViewportSize({ width, height: 700 });
  await app.page.mouse.move(0, 0);
  await settle(app);
  const values = [];
  for (const [selector, pseudo, prop] of BREAKPOINT_CASES) {
    // WebKit computes 1.2 x 16 px as 19.200001px: lengths are compared to a thousandth of a pixel.
    values.push((await computed(app, selector, [prop], pseudo))[prop].replace(/\d+\.\d+(?=px)/g, (n) => String(Number(Number(n).toFixed(3)))));
  }
  return values;
}

test('the 640 px breakpoint is inclusive, switches every narrow size at once, and nothing more changes at 400 px', async (t) => {
  const app = await qiv.open(t, { storage: storeWithTasks([task(1, 'Read'), task(2, 'Run', true)]) });
  const wide = BREAKPOINT_CASES.map((c) => c[3]);
  const narrow = BREAKPOINT_CASES.map((c) => c[4]);
  const label = (values) => BREAKPOINT_CASES.map((c, i) => `${c[0]}${c[1] || ''} ${c[2]}: ${values[i]}`);
  for (const [width, expected] of [[641, wide], [640, narrow], [401, narrow], [400, narrow], [900, wide]]) {
    assert.deepEqual(label(await breakpointValues(app, width)), label(expected), `at ${width} px`);
  }
});

test('nothing sticks out sideways at 900, 640 and 400 px, with the fallback fonts', async (t) => {
  const long = 'A task with a long text that would never fit on one line of a narrow window at all';
  const app = await qiv.open(t, { storage: storeWithTasks([task(1, long), task(2, 'Run', true)]) });
  for (const width of [900, 640, 400]) {
    await app.page.setViewportSize({ width, height: 700 });
    await settle(app);
    const overflow = await app.evaluate(() => document.documentElement.scrollWidth - innerWidth);
    assert.ok(overflow <= 0, `${width}: the page is ${overflow}px wider than the window`);
  }
});

test('keyboard focus shows the 3 px focus ring in place of the outline, on the controls that have one', async (t) => {
  const app = await qiv.open(t, { storage: storeWithTasks([task(1, 'Read')]) });
  const ring = `${await resolveColour(app, 'rgba(196, 69, 69, 0.18)')} 0px 0px 0px 3px`;
  const withRing = ['theme-toggle', 'prevDay', 'nextDay', 'undo-btn', 'import-btn', 'task-1', 'task-delete',
    'new-task-input', 'recurrence-select', 'add-task-button'];
  const seen = new Map();
  for (let i = 0; i < 20; i += 1) {
    await app.page.keyboard.press('Tab');
    await settle(app);
    const focus = await app.evaluate(() => {
      const el = document.activeElement;
      const style = getComputedStyle(el);
      return { name: el.id || el.className, shadow: style.boxShadow, outline: style.outlineStyle };
    });
    seen.set(focus.name, focus);
  }
  for (const name of withRing) {
    assert.deepEqual(seen.get(name), { name, shadow: ring, outline: 'none' }, name);
  }
  const tab = seen.get('view-tab active');
  assert.equal(tab.shadow, 'none', 'the view tabs keep the default indication');
  assert.notEqual(tab.outline, 'none', 'the view tabs keep the default indication');

  await app.page.click('#theme-toggle');
  await settle(app);
  const dark = await computed(app, '#new-task-input', ['box-shadow']);
  assert.equal(dark['box-shadow'], 'none', 'a field without the focus has no ring');
  await app.page.click('#new-task-input');
  await settle(app);
  const field = await computed(app, '#new-task-input', ['box-shadow', 'border-top-color', 'outline-style']);
  assert.deepEqual(field, {
    'box-shadow': `${await resolveColour(app, 'rgba(217, 79, 79, 0.35)')} 0px 0px 0px 3px`,
    'border-top-color': await resolveColour(app, '#d94f4f'),
    'outline-style': 'none',
  }, 'a field focused by the pointer shows the ring and the accent frame, in the dark values');

  await app.page.click('#undo-btn');
  await settle(app);
  const clicked = await computed(app, '#undo-btn', ['box-shadow']);
  assert.equal(clicked['box-shadow'], 'none', 'a button focused by the pointer shows no ring');
});

test('a row under the pointer shows its grip and delete button, and stays so while the pointer travels to the grip', async (t) => {
  const app = await qiv.open(t, { storage: storeWithTasks([task(1, 'Read'), task(2, 'Run')]) });
  const read = app.row('Read');
  const state = async () => {
    await settle(app);
    return app.evaluate(() => {
      const row = document.querySelector('#task-list > li[data-task-id="1"]');
      const style = getComputedStyle(row);
      return {
        grip: getComputedStyle(row.querySelector('.task-grip')).opacity,
        delete: getComputedStyle(row.querySelector('.task-delete')).opacity,
        background: style.backgroundColor,
        border: style.borderTopColor,
      };
    });
  };
  const hover = await resolveColour(app, 'var(--color-task-hover)');
  const surface = await resolveColour(app, 'var(--color-surface)');
  const border = await resolveColour(app, 'var(--color-border)');

  assert.deepEqual(await state(), { grip: '0', delete: '0', background: surface, border });
  await read.hover();
  assert.deepEqual(await state(), { grip: '1', delete: '1', background: hover, border: 'rgba(0, 0, 0, 0)' });

  // Out of the row's box to its left, over the gap, then onto the grip.
  const box = await read.boundingBox();
  const y = box.y + box.height / 2;
  for (const x of [box.x - 5, box.x - 15, box.x - 24]) {
    await app.page.mouse.move(x, y);
    assert.equal((await state()).grip, '1', `the grip stays shown at ${box.x - x}px left of the row`);
  }
  const grip = await read.locator('.task-grip').boundingBox();
  assert.ok(Math.abs(grip.y + grip.height / 2 - y) < 1, 'the grip is centred on the row');
  assert.equal(Math.round(box.x + 1 - grip.x), 28, 'the grip lies 28 px left of the row\'s inner edge');
  assert.deepEqual([grip.width, grip.height], [7, 11]);

  await app.page.mouse.move(box.x - 60, y);
  assert.deepEqual(await state(), { grip: '0', delete: '0', background: surface, border });

  await app.evaluate(() => selectTask(1));
  assert.deepEqual((await state()).background, hover, 'a selected row looks like a row under the pointer');
});

test('the placeholder row stays transparent under the pointer', async (t) => {
  const app = await qiv.open(t);
  await app.page.hover('#task-list > li.empty-state');
  await settle(app);
  const placeholder = await computed(app, '#task-list > li.empty-state',
    ['background-color', 'border-top-color', 'font-style', 'text-align', 'cursor']);
  assert.deepEqual(placeholder, {
    'background-color': 'rgba(0, 0, 0, 0)',
    'border-top-color': 'rgba(0, 0, 0, 0)',
    'font-style': 'italic',
    'text-align': 'center',
    cursor: 'default',
  });
});

test('a long task text stays on one line with an ellipsis, keeping the badge and the delete button in the row', async (t) => {
  const long = 'Water every plant on the balcony, then the kitchen herbs, then write the long weekly letter home';
  const app = await qiv.open(t, { viewport: { width: 640, height: 700 } });
  await app.addTask('Short');
  await app.addTask(long, 'weekly');
  await settle(app);
  const layout = await app.evaluate(() => {
    const [short, longRow] = document.querySelectorAll('#task-list > li[data-task-id]');
    const label = longRow.querySelector('label');
    const rowBox = longRow.getBoundingClientRect();
    const inside = (el) => {
      const b = el.getBoundingClientRect();
      return b.left >= rowBox.left && b.right <= rowBox.right && b.width > 0;
    };
    return {
      sameHeight: short.getBoundingClientRect().height === rowBox.height,
      cut: label.scrollWidth > label.clientWidth,
      ellipsis: getComputedStyle(label).textOverflow,
      badgeInside: inside(longRow.querySelector('.recurring-badge')),
      deleteInside: inside(longRow.querySelector('.task-delete')),
      badgeBeforeDelete: longRow.querySelector('.recurring-badge').getBoundingClientRect().right
        <= longRow.querySelector('.task-delete').getBoundingClientRect().left,
    };
  });
  assert.deepEqual(layout, {
    sameHeight: true, cut: true, ellipsis: 'ellipsis', badgeInside: true, deleteInside: true, badgeBeforeDelete: true,
  });
});

test('rows of a redraw enter one after another and then give way to the row\'s own states', async (t) => {
  const tasks = [1, 2, 3, 4, 5].map((id) => task(id, `Task ${id}`, id === 2));
  const app = await qiv.open(t, { storage: storeWithTasks(tasks) });
  const entrance = await app.evaluate(() => {
    // The active tab redraws the day list; reading in the same task catches every row before it starts.
    document.querySelector('.view-tab[data-view="day"]').click();
    const rows = [...document.querySelectorAll('#task-list > li[data-task-id]')];
    const result = rows.map((row) => {
      const animation = row.getAnimations().find((a) => a.animationName === 'taskFadeIn');
      animation.pause();
      animation.currentTime = 0;
      const timing = animation.effect.getComputedTiming();
      return { delay: timing.delay, duration: timing.duration, opacity: getComputedStyle(row).opacity };
    });
    return result;
  });
  assert.deepEqual(entrance, [0, 50, 100, 150, 200].map((delay) => ({
    delay, duration: 400, opacity: '0',
  })), 'each row waits in its start pose, invisible');

  await settle(app);
  await app.evaluate(() => document.querySelector('#task-list > li[data-task-id="3"]').classList.add('dragging'));
  await settle(app);
  const after = await computed(app, '#task-list > li[data-task-id="3"]', ['opacity', 'transform']);
  assert.deepEqual(after, { opacity: '0.4', transform: 'none' }, 'the ended entrance leaves the dragging look alone');

  // A ticked row's tick is drawn by checkDraw; an unticked box has no tick.
  const ticks = await app.evaluate(() => [1, 2].map((id) => {
    const style = getComputedStyle(document.getElementById(`task-${id}`), '::after');
    return { content: style.content, animation: style.animationName, duration: style.animationDuration };
  }));
  assert.deepEqual(ticks, [
    { content: 'none', animation: 'none', duration: '0s' },
    { content: '""', animation: 'checkDraw', duration: '0.2s' },
  ]);
});

test('the date line fades out over 300 ms while it is "fading" and back in after', async (t) => {
  const app = await qiv.open(t, { clock: 'paused' });
  await app.page.click('#nextDay');
  // The duration as the style declares it: a running transition may be over before it is read.
  const fading = await app.evaluate(() => {
    const line = document.getElementById('current-date-text');
    const style = getComputedStyle(line);
    const list = (text) => text.split(',').map((item) => item.trim());
    const properties = list(style.transitionProperty);
    const durations = list(style.transitionDuration);
    const index = properties.findIndex((name) => name === 'opacity' || name === 'all');
    const declared = index < 0 ? undefined : durations[index % durations.length];
    const ms = declared && (declared.endsWith('ms') ? parseFloat(declared) : parseFloat(declared) * 1000);
    return { fading: line.classList.contains('fading'), duration: ms };
  });
  assert.deepEqual(fading, { fading: true, duration: 300 });
  await settle(app);
  assert.equal((await computed(app, '#current-date-text', ['opacity'])).opacity, '0');
  await app.page.clock.runFor(300);
  await settle(app);
  assert.equal((await computed(app, '#current-date-text', ['opacity'])).opacity, '1');
});

test('headings use the heading family and all other text the body family; the theme glyph keeps the button font', async (t) => {
  const app = await qiv.open(t, { storage: storeWithTasks([task(1, 'Read')]) });
  const families = await app.evaluate(() => {
    const family = (el) => getComputedStyle(el).fontFamily;
    const controls = [...document.querySelectorAll('button, input, select')].filter((el) => el.id !== 'theme-toggle');
    return {
      heading: ['h1', '#current-date-text', '.confirm-modal h3'].map((s) => family(document.querySelector(s))),
      body: [document.body, ...controls].map(family),
      glyph: family(document.getElementById('theme-toggle')),
    };
  });
  const heading = '"DM Serif Display", Georgia, serif';
  const body = 'Inter, -apple-system, BlinkMacSystemFont, sans-serif';
  assert.deepEqual(families.heading, [heading, heading, heading]);
  assert.deepEqual([...new Set(families.body)], [body]);
  assert.ok(families.body.length > 15, 'every control was looked at');
  assert.notEqual(families.glyph, body);
});

// [r, g, b] of a computed colour text; the distance of two such colours.
const channels = (text) => text.match(/[\d.]+/g).slice(0, 3).map(Number);
const distance = (a, b) => Math.max(...a.map((v, i) => Math.abs(v - b[i])));

test('the recurrence select is drawn in the palette on the screen, as tall as the field beside it, in both themes', async (t) => {
  const app = await qiv.open(t, { viewport: { width: 900, height: 600 } });
  for (const theme of ['light', 'dark']) {
    await app.restart({ storage: { 'qiv-theme': theme } });
    await app.page.locator('#new-task-input').blur();
    const boxes = await app.evaluate(() => ['#new-task-input', '#recurrence-select', '#add-task-button'].map((selector) => {
      const { x, y, width, height } = document.querySelector(selector).getBoundingClientRect();
      return { x, y, width, height };
    }));
    assert.deepEqual(boxes.map((box) => Math.round(box.height)), [38, 38, 38], `${theme}: the field, the select and the button`);
    const [surface, text, muted] = await Promise.all(['var(--color-surface)', 'var(--color-text)', 'var(--color-text-muted)']
      .map(async (colour) => channels(await resolveColour(app, colour))));
    const shot = readPng(await app.page.screenshot());
    const select = boxes[1];
    const middle = Math.round(select.y + select.height / 2);
    const pixels = (fromX, toX, fromY, toY) => {
      const found = [];
      for (let y = Math.round(fromY); y <= Math.round(toY); y += 1) {
        for (let x = Math.round(fromX); x <= Math.round(toX); x += 1) found.push(shot.pixel(x, y));
      }
      return found;
    };
    // The box between its border and its text is the surface, not a platform's own colour.
    for (const pixel of pixels(select.x + 3, select.x + 6, middle - 2, middle + 2)) {
      assert.ok(distance(pixel, surface) <= 2, `${theme}: the select's box shows ${pixel}, not the surface ${surface}`);
    }
    // Its text ("Once") in the text colour and its arrow in the muted one, each plainly seen.
    const inked = (area, colour) => area.filter((pixel) => distance(pixel, colour) < distance(pixel, surface) / 3).length;
    assert.ok(inked(pixels(select.x + 8, select.x + select.width - 28, middle - 5, middle + 5), text) >= 10, `${theme}: the select's text`);
    assert.ok(inked(pixels(select.x + select.width - 22, select.x + select.width - 8, middle - 4, middle + 4), muted) >= 10, `${theme}: the select's arrow`);
  }
});

test('the dialog\'s focused button shows the focus ring on the screen and the other none, however the dialog opened and the focus moved', async (t) => {
  // Each button is sampled just outside the middle of each of its four edges, within a 3 px ring.
  const ringPoints = ({ x, y, width, height }) => [
    [Math.floor(x) - 2, Math.round(y + height / 2)],
    [Math.ceil(x + width) + 1, Math.round(y + height / 2)],
    [Math.round(x + width / 2), Math.floor(y) - 2],
    [Math.round(x + width / 2), Math.ceil(y + height) + 1],
  ];
  const openings = {
    'a click on ×': (app) => app.row('Read').locator('.task-delete').click(),
    'the Delete key': async (app) => {
      await app.page.keyboard.press('ArrowDown');
      await app.page.keyboard.press('Delete');
    },
  };
  // [key, the button that has the focus after it]
  const moves = [[null, 'confirm-cancel'], ['ArrowRight', 'confirm-delete'], ['Tab', 'confirm-cancel'], ['Tab', 'confirm-delete']];
  for (const theme of ['light', 'dark']) {
    for (const [opening, open] of Object.entries(openings)) {
      await t.test(`${theme}, opened by ${opening}`, async (st) => {
        const app = await qiv.open(st, { storage: { ...storeWithTasks([task(1, 'Read')]), 'qiv-theme': theme } });
        await open(app);
        await app.page.waitForSelector('#confirm-overlay:not([hidden])');
        const stepName = (key) => `${theme}, ${opening}, ${key || 'on opening'}`;
        const expected = (focused) => ({ 'confirm-cancel': 'none', 'confirm-delete': 'none', [focused]: 'ring' });
        // The focus colour laid over the surface, as the ring shows on it.
        const [r, g, b, alpha] = (await resolveColour(app, 'var(--color-focus)')).match(/[\d.]+/g).map(Number);
        const marksOnScreen = async () => {
          const shot = readPng(await app.page.screenshot({ animations: 'disabled' }));
          const modal = await app.page.locator('.confirm-modal').boundingBox();
          const surface = shot.pixel(Math.round(modal.x + 10), Math.round(modal.y + modal.height / 2));
          const ring = surface.map((v, i) => v + ([r, g, b][i] - v) * alpha);
          const marks = {};
          for (const id of ['confirm-cancel', 'confirm-delete']) {
            const seen = ringPoints(await app.page.locator(`#${id}`).boundingBox()).map(([x, y]) => shot.pixel(x, y));
            if (seen.every((pixel) => distance(pixel, ring) <= 3)) marks[id] = 'ring';
            else if (seen.every((pixel) => distance(pixel, surface) <= 3)) marks[id] = 'none';
            else marks[id] = seen.map((pixel) => pixel.join(' '));
          }
          return marks;
        };
        const seenMarks = [];
        for (const [key, focused] of moves) {
          if (key) await app.page.keyboard.press(key);
          assert.equal(await app.evaluate(() => document.activeElement.id), focused, stepName(key));
          // Waited for as a state: a loaded machine may hand over a frame from before the box settled.
          let marks;
          for (let i = 0; i < 8; i += 1) {
            marks = await marksOnScreen();
            if (isDeepStrictEqual(marks, expected(focused))) break;
          }
          seenMarks.push([stepName(key), marks]);
        }
        assert.deepEqual(seenMarks, moves.map(([key, focused]) => [stepName(key), expected(focused)]));
      });
    }
  }
});
