'use strict';
// Stepping the viewed period by day, week, month and year lands on the right calendar day,
// at month and year ends, on leap days and across both daylight-saving changes of a zone.
const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const { useQiv } = require('./support/page');

const qiv = useQiv();

function shiftKey(key, { days = 0, months = 0, years = 0 }) {
  const [y, m, d] = key.split('-').map(Number);
  return new Date(Date.UTC(y + years, m - 1 + months, d + days)).toISOString().slice(0, 10);
}

// Each change's day: a move by a fixed number of hours lands on the wrong day next to these,
// when the viewed time lies near midnight.
const DST_CHANGES = {
  'America/New_York': ['2025-03-09', '2025-11-02'],
  'Europe/Berlin': ['2025-03-30', '2025-10-26'],
};

function stepsAround(change) {
  const at = (key, time) => `${key}T${time}`;
  return [
    { view: 'day', now: at(shiftKey(change, { days: 1 }), '00:30'), steps: ['prev'], expect: [change] },
    { view: 'day', now: at(change, '00:30'), steps: ['next'], expect: [shiftKey(change, { days: 1 })] },
    { view: 'day', now: at(change, '23:30'), steps: ['prev'], expect: [shiftKey(change, { days: -1 })] },
    { view: 'day', now: at(shiftKey(change, { days: -1 }), '23:30'), steps: ['next', 'next'], expect: [change, shiftKey(change, { days: 1 })] },
    { view: 'week', now: at(shiftKey(change, { days: 7 }), '00:30'), steps: ['prev'], expect: [change] },
    { view: 'week', now: at(shiftKey(change, { days: -7 }), '23:30'), steps: ['next'], expect: [change] },
    { view: 'month', now: at(shiftKey(change, { months: 1 }), '23:30'), steps: ['prev'], expect: [change] },
    { view: 'year', now: at(shiftKey(change, { years: 1 }), '00:30'), steps: ['prev'], expect: [change] },
  ];
}

const CALENDAR_STEPS = [
  { view: 'day', now: '2025-12-31T10:00', steps: ['next'], expect: ['2026-01-01'] },
  { view: 'day', now: '2025-01-01T10:00', steps: ['prev'], expect: ['2024-12-31'] },
  { view: 'day', now: '2024-02-28T10:00', steps: ['next', 'next'], expect: ['2024-02-29', '2024-03-01'] },
  { view: 'week', now: '2025-01-08T10:00', steps: ['next', 'prev', 'prev'], expect: ['2025-01-15', '2025-01-08', '2025-01-01'] },
  { view: 'week', now: '2024-12-30T10:00', steps: ['next'], expect: ['2025-01-06'] },
  { view: 'month', now: '2024-01-31T10:00', steps: ['next', 'next'], expect: ['2024-02-29', '2024-03-29'] },
  { view: 'month', now: '2025-01-31T10:00', steps: ['next'], expect: ['2025-02-28'] },
  { view: 'month', now: '2025-01-15T10:00', steps: ['prev'], expect: ['2024-12-15'] },
  { view: 'month', now: '2025-03-31T10:00', steps: ['prev'], expect: ['2025-02-28'] },
  { view: 'month', now: '2024-03-31T10:00', steps: ['prev'], expect: ['2024-02-29'] },
  { view: 'month', now: '2025-12-10T10:00', steps: ['next'], expect: ['2026-01-10'] },
  { view: 'year', now: '2024-02-29T10:00', steps: ['next', 'next'], expect: ['2025-03-01', '2026-03-01'] },
  { view: 'year', now: '2024-02-29T10:00', steps: ['prev'], expect: ['2023-03-01'] },
];

async function runSteps(app, { view, now, steps }) {
  await app.restart({ now });
  if (view !== 'day') await app.page.click(`.view-tab[data-view="${view}"]`);
  const landed = [];
  for (const direction of steps) {
    await app.page.click(direction === 'next' ? '#nextDay' : '#prevDay');
    landed.push(await app.viewedDateKey());
  }
  return landed;
}

describe('period steps', { concurrency: 3 }, () => {
  for (const timeZone of ['UTC', 'America/New_York', 'Europe/Berlin']) {
    test(`in ${timeZone}`, async (t) => {
      const app = await qiv.open(t, { timeZone });
      const changes = DST_CHANGES[timeZone] || Object.values(DST_CHANGES).flat();
      const cases = [...changes.flatMap(stepsAround), ...CALENDAR_STEPS];
      for (const step of cases) {
        assert.deepEqual(await runSteps(app, step), step.expect, `${step.view} ${step.steps.join(',')} from ${step.now}`);
      }
      // In the day view every step opens its day, so the entry reaches the store at once.
      const last = cases.filter((c) => c.view === 'day').at(-1);
      await runSteps(app, last);
      assert.ok(last.expect.at(-1) in (await app.readStore()));
    });
  }
});
