'use strict';
// The benchmarks' large store: ten years of days up to and including `today` (UTC, the zone the
// pages run in), five tasks a day, three of them occurrences of three daily rules, every day done,
// so each save's streak walk goes all the way back. The page and start-up benchmarks share it.

const YEARS = 10;

function dateKey(date) {
  return date.toISOString().slice(0, 10);
}

function largeStore(today = new Date(), years = YEARS) {
  const first = new Date(Date.UTC(today.getUTCFullYear() - years, today.getUTCMonth(), today.getUTCDate()));
  const rules = ['Water the plants', 'Stretch', 'Read 20 pages'].map((text, i) => ({
    id: `r_${1600000000000 + i}`, text, type: 'daily', created: dateKey(first),
  }));
  const store = {};
  let id = 0;
  let days = 0;
  for (const day = new Date(first); day <= today; day.setUTCDate(day.getUTCDate() + 1)) {
    const tasks = [
      { id: ++id, text: `Plan the day ${days}`, completed: true },
      { id: ++id, text: 'Walk 5 km', completed: true },
      ...rules.map((rule) => ({ id: ++id, text: rule.text, completed: true, recurringId: rule.id })),
    ];
    store[dateKey(day)] = { tasks };
    if (days === 0) store.recurring = rules;
    days += 1;
  }
  return { text: JSON.stringify(store), days, tasks: id };
}

// Ten years up to the machine's today, as the real window sees it.
function tenYearStore(years = YEARS) {
  return largeStore(new Date(), years);
}

module.exports = { largeStore, tenYearStore, YEARS };
