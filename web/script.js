'use strict';

// ---- State and store: the tasks of every day, kept in localStorage ----

const STORAGE_KEY = 'qiv-store';
const CORRUPTED_BACKUP_KEY = 'qiv-corrupted-backup';
const MAX_UNDO = 50;

// Every change to the store must be reported through storeChanged(key), or the next write is stale.
let store = {};
let currentDate = new Date();
let currentDateKey = '';
let currentTasks = [];
let selectedTaskId = null;
let isConfirmOpen = false;
let currentView = 'day';
// The last task id counted out; ids the counter cannot give are found among the free ones.
let globalTaskIdCounter = 0;
let undoStack = [];
let redoStack = [];
let saveScheduled = false;

const dateDisplayElement = document.getElementById('current-date-text');
const taskListElement = document.getElementById('task-list');
const prevButton = document.getElementById('prevDay');
const nextButton = document.getElementById('nextDay');
const newTaskInput = document.getElementById('new-task-input');
const addTaskButton = document.getElementById('add-task-button');
const contextMenu = document.getElementById('context-menu');
const confirmOverlay = document.getElementById('confirm-overlay');
const confirmCancel = document.getElementById('confirm-cancel');
const confirmDelete = document.getElementById('confirm-delete');

// Rule ids only need to be unique within one load and across loads, so the clock seeds them.
let recurringIdCounter = Date.now();

function pad2(n) {
  return String(n).padStart(2, '0');
}

function formatDateKey(date) {
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

// Local midnight of a calendar day; a month or day out of range rolls over as in the Date
// constructor. That constructor reads the years 0 to 99 as 1900 to 1999; setFullYear takes them as given.
function localDate(year, monthIndex, day) {
  const date = new Date(2000, 0, 1);
  date.setFullYear(year, monthIndex, day);
  return date;
}

// Local midnight of a DateKey; an Invalid Date for anything that is not one.
function parseDateKey(dateKey) {
  if (typeof dateKey !== 'string') return new Date(NaN);
  const [year, month, day] = dateKey.split('-').map(Number);
  return localDate(year, month - 1, day);
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

// Days of a month (0 to 11) by the calendar alone: no date is made, and no clock change plays a part.
function daysInMonth(year, monthIndex) {
  if (monthIndex !== 1) return MONTH_DAYS[monthIndex];
  return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : 28;
}

function isPlainObject(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isListOfObjects(value) {
  return Array.isArray(value) && value.every(isPlainObject);
}

// The store's shape, checked in one pass that also finds the largest task id below
// COUNTED_ID_LIMIT and whether every task keeps its own id (see keepsStoredId). Returns
// { largestId, idsApart }, largestId 0 without tasks, or null when the value is not a store.
function checkStoreShape(value) {
  if (!isPlainObject(value)) return null;
  let largestId = 0;
  let idsApart = true;
  const seen = taskIdSet();
  for (const key in value) {
    const member = value[key];
    if (key === 'recurring') {
      if (member != null && !isListOfObjects(member)) return null;
      continue;
    }
    if (!isPlainObject(member)) return null;
    const tasks = member.tasks;
    if (tasks == null) continue;
    if (!Array.isArray(tasks)) return null;
    for (let i = 0; i < tasks.length; i += 1) {
      const task = tasks[i];
      if (!isPlainObject(task)) return null;
      // Only numbers count: an id of another type gets a new one.
      const id = task.id;
      if (typeof id === 'number' && id > largestId && id < COUNTED_ID_LIMIT) largestId = id;
      if (idsApart) idsApart = keepsStoredId(id, seen);
    }
  }
  return { largestId, idsApart };
}

function loadStore() {
  // Storage that cannot be read at all leaves nothing to load or to back up.
  let text = null;
  try {
    text = localStorage.getItem(STORAGE_KEY);
  } catch (err) {
    console.error('Failed to read from localStorage', err);
  }
  if (!text) return {};

  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = undefined;
  }
  const shape = checkStoreShape(parsed);
  if (shape === null) {
    if (keepCorruptedText(text)) {
      alert(`Stored data was corrupted and has been reset. Use Import to restore from "${CORRUPTED_BACKUP_KEY}" in localStorage if needed.`);
    } else {
      alert(`Stored data was corrupted and has been reset. Storage is full, so the unreadable data could not be kept under "${CORRUPTED_BACKUP_KEY}".`);
    }
    return {};
  }
  raiseTaskIdCounter(shape.largestId);
  if (!shape.idsApart) {
    giveTasksOwnIds(parsed, { keeps: keepsStoredId, newId: () => nextTaskId(parsed) });
    // One write, with the present day's entry when that is new: it is made after the frame, when
    // the loaded store is the page's.
    saveStore();
  }
  return parsed;
}

// Whether a stored task keeps its id, given the taskIdSet of the ids that the tasks before it hold:
// only a finite number that none of them holds. The page reads ids back as text, from rows and
// checkbox ids, and finite numbers read alike only when they are one number (0 and -0, which the
// set takes as one); an id of another type could read as one of them ("5", [5]) or as another
// ("true", true).
function keepsStoredId(id, seen) {
  if (!Number.isFinite(id) || seen.has(id)) return false;
  seen.add(id);
  return true;
}

// Whole numbers below this are kept as bits: at most 2 MiB of them.
const ID_BITS_BOUND = 2 ** 24;

// A set of task ids, as a Set holds them. Start-up looks up every stored id, and a Set of tens of
// thousands costs it milliseconds; the small whole numbers that the counter hands out take one bit
// each here, and other ids go to a Set.
function taskIdSet() {
  let bits = new Uint32Array(64);
  let others = null;
  const asBit = (id) => Number.isInteger(id) && id >= 0 && id < ID_BITS_BOUND;
  return {
    has(id) {
      if (!asBit(id)) return others !== null && others.has(id);
      const word = id >>> 5;
      return word < bits.length && (bits[word] & (1 << (id & 31))) !== 0;
    },
    add(id) {
      if (!asBit(id)) {
        if (others === null) others = new Set();
        others.add(id);
        return;
      }
      const word = id >>> 5;
      if (word >= bits.length) {
        let size = bits.length;
        while (size <= word) size *= 2;
        const grown = new Uint32Array(size);
        grown.set(bits);
        bits = grown;
      }
      bits[word] |= 1 << (id & 31);
    },
  };
}

// Copies unreadable stored text aside; true when the copy is in storage. A full storage refuses
// a second copy, but the text's own room under the store's key can take it: the store is about
// to be replaced anyway, and the copy must outlive that.
function keepCorruptedText(text) {
  try {
    localStorage.setItem(CORRUPTED_BACKUP_KEY, text);
    return true;
  } catch {
    // Tried again below, in the room of the original.
  }
  try {
    localStorage.removeItem(STORAGE_KEY);
    localStorage.setItem(CORRUPTED_BACKUP_KEY, text);
    return true;
  } catch {
    try {
      localStorage.setItem(STORAGE_KEY, text);
    } catch {
      // Nothing more can be done; the alert says the data is gone.
    }
    return false;
  }
}

// Writing a large store takes tens of milliseconds, so a change is written just after the frame
// that shows it, and changes made within one frame share one write. Leaving the page writes at once.
function saveStore() {
  storeChanged();
  scheduleSave();
}

// The same for a change to one member only, which the next write then reads alone.
function saveMember(key) {
  storeChanged(key);
  scheduleSave();
}

function scheduleSave() {
  if (saveScheduled) return;
  saveScheduled = true;
  requestAnimationFrame(() => setTimeout(flushStore, 0));
  // Frames stop while the window is hidden; the write must not wait for them.
  setTimeout(flushStore, 250);
}

function flushStore() {
  if (!saveScheduled) return;
  saveScheduled = false;
  const text = storedText(takeMembers());
  try {
    localStorage.setItem(STORAGE_KEY, text);
  } catch (err) {
    console.error('Failed to save to localStorage', err);
    alert('Failed to save data. Your storage may be full.');
    return;
  }
  updateStats();
}

// The one id limit. Counting on from a counter gives ids below it: each is exact, above every
// stored id that was counted, and below every id left out of the count, which is at the limit or
// past it. An import keeps ids up to it, the limit itself included: above it JSON reads 2^53 + 1
// as 2^53, and no id there can be told for certain from its neighbours.
const COUNTED_ID_LIMIT = Number.MAX_SAFE_INTEGER;

// The page's ids for when its counter, globalTaskIdCounter, has run out (see takeTaskId). A store
// that comes in whole drops the held ids; the cursor stays, so that, as with the counter, no id is
// given out twice in one load.
const pageFreeIds = { held: null, cursor: 0 };

// Raises the counter to a store's largest counted id, a fraction to the whole number below it,
// after that store has come in whole.
function raiseTaskIdCounter(largestId) {
  const whole = Math.floor(largestId);
  if (whole > globalTaskIdCounter) globalTaskIdCounter = whole;
  pageFreeIds.held = null;
}

// A new task id for the page's store, or for `of` while it is being loaded to become that store.
function nextTaskId(of = store) {
  return takeTaskId(globalTaskIdCounter, (id) => { globalTaskIdCounter = id; }, pageFreeIds, () => {
    const held = taskIdsHeldIn(of);
    for (const task of currentTasks) held.add(Number(task.id));
    return held;
  });
}

// A new task id for one store whose counter, the last id counted out, is `counter`: counted on
// while that stays below COUNTED_ID_LIMIT (and told to `count`), then the smallest whole number
// above `free.cursor` that no task of the store holds. `free.held` is the Set of the ids they
// hold, or null until `gather()` gives it, the first time it is needed. Tasks only get ids from
// here, so those gathered stay held until the store is replaced.
function takeTaskId(counter, count, free, gather) {
  if (counter + 1 < COUNTED_ID_LIMIT) {
    count(counter + 1);
    return counter + 1;
  }
  if (free.held === null) free.held = gather();
  do free.cursor += 1; while (free.held.has(free.cursor));
  return free.cursor;
}

// The ids that a store's tasks hold, as numbers.
function taskIdsHeldIn(of) {
  const held = new Set();
  for (const key of Object.keys(of)) {
    for (const task of tasksIn(of, key) || []) held.add(Number(task.id));
  }
  return held;
}

// Rows, ticks, deletes and drops find a task by its id, so no two tasks of a store may share one.
// Each task, in store order, whose id `keeps(id, seen)` refuses, given the taskIdSet of the ids kept
// or given before it (which `keeps` adds a kept id to), gets `newId()`.
function giveTasksOwnIds(of, { keeps, newId }) {
  const seen = taskIdSet();
  for (const key of Object.keys(of)) {
    for (const task of tasksIn(of, key) || []) {
      if (keeps(task.id, seen)) continue;
      task.id = newId();
      seen.add(task.id);
    }
  }
}

function generateRecurringId() {
  const id = `r_${recurringIdCounter}`;
  recurringIdCounter += 1;
  return id;
}

function getDateTasks(dateKey) {
  return tasksIn(store, dateKey);
}

// The task list of a store's member, or null when it has none.
function tasksIn(of, key) {
  const entry = of[key];
  return entry && Array.isArray(entry.tasks) ? entry.tasks : null;
}

function setDateTasks(dateKey, tasks) {
  // Spreading keeps the entry's other members and their order; a new day is appended.
  store[dateKey] = { ...store[dateKey], tasks };
  saveMember(dateKey);
}

function seedDateTasks(dateKey) {
  setDateTasks(dateKey, []);
}

function loadDate(dateKey) {
  if (getDateTasks(dateKey) === null) seedDateTasks(dateKey);
  ensureRecurringSeeded(dateKey);
  currentTasks = getDateTasks(dateKey);
}

function ensureDateWithRecurring(dateKey) {
  const entry = store[dateKey];
  if (!entry) {
    store[dateKey] = { tasks: [], suppressed: {} };
    storeChanged(dateKey);
  } else if (!entry.suppressed) {
    entry.suppressed = {};
    storeChanged(dateKey);
  }
  ensureRecurringSeeded(dateKey);
}

const RULE_TYPES = ['daily', 'weekly', 'monthly', 'yearly'];

// The first day of a rule, or null for a stored rule that falls on no day: one without an id, a
// known type or a readable first day. Without an id, nothing would tell its occurrences apart and
// every opening would add another.
function ruleStart(rec) {
  if (typeof rec.id !== 'string' || !RULE_TYPES.includes(rec.type)) return null;
  const created = parseDateKey(rec.created);
  return Number.isNaN(created.getTime()) ? null : created;
}

function isRecurringApplicable(rec, dateKey) {
  const created = ruleStart(rec);
  if (created === null) return false;
  const day = parseDateKey(dateKey);
  if (Number.isNaN(day.getTime()) || day < created) return false;
  switch (rec.type) {
    case 'daily':
      return true;
    case 'weekly':
      return day.getDay() === created.getDay();
    case 'monthly':
      return day.getDate() === Math.min(created.getDate(), daysInMonth(day.getFullYear(), day.getMonth()));
    default: // "yearly", the one type left
      return day.getMonth() === created.getMonth() && day.getDate() === created.getDate();
  }
}

function ensureRecurringSeeded(dateKey) {
  const rules = store.recurring;
  if (!Array.isArray(rules) || rules.length === 0) return;
  const tasks = getDateTasks(dateKey);
  if (!tasks) return;

  const present = new Set();
  for (const task of tasks) {
    if (task.recurringId) present.add(task.recurringId);
  }
  const suppressed = store[dateKey].suppressed || {};

  let added = false;
  for (const rule of rules) {
    if (present.has(rule.id) || Object.hasOwn(suppressed, rule.id)) continue;
    if (!isRecurringApplicable(rule, dateKey)) continue;
    tasks.push({ id: nextTaskId(), text: rule.text, completed: false, recurringId: rule.id });
    present.add(rule.id);
    added = true;
  }
  if (added) saveMember(dateKey);
}

function createTaskWithRecurrence(dateKey, text, recurrenceType) {
  let rule = null;
  if (recurrenceType && recurrenceType !== 'none') {
    rule = { id: generateRecurringId(), text, type: recurrenceType, created: dateKey };
    if (!Array.isArray(store.recurring)) store.recurring = [];
    store.recurring.push(rule);
    saveMember('recurring');
  }
  const task = { id: nextTaskId(), text, completed: false };
  if (rule) task.recurringId = rule.id;
  return task;
}

function suppressRecurringOnDate(dateKey, taskId) {
  const tasks = getDateTasks(dateKey);
  if (!tasks) return;
  const task = tasks.find((t) => t.id === taskId);
  if (!task || !task.recurringId) return;
  storeChanged(dateKey);
  const entry = store[dateKey];
  if (!isPlainObject(entry.suppressed)) entry.suppressed = {};
  // Defined, not assigned: a rule id such as "__proto__" must still become a member of the map.
  Object.defineProperty(entry.suppressed, task.recurringId, { value: true, writable: true, enumerable: true, configurable: true });
}

function getDayCompletion(dateKey) {
  const tasks = getDateTasks(dateKey);
  if (!tasks || tasks.length === 0) return null;
  return tasks.filter(isTicked).length / tasks.length;
}

// How every view reads a stored task's or rule's text and a task's tick: a store loaded from
// storage may hold other types there, and the backup writes what these give.
function shownText(text) {
  return String(text ?? '');
}

function isTicked(task) {
  return task.completed === true;
}

// ---- Page frame: views, the viewed period, the date and streak lines, the dialog ----

const VIEWS = ['day', 'week', 'month', 'year'];
const DEFAULT_CONFIRM_MESSAGE = 'This action cannot be undone.';

// The action the confirm button runs, kept until the next request replaces it.
let _onConfirm = null;
// The page behind the dialog: inert while the dialog is open, so that no key or focus reaches it.
const pageContainer = document.querySelector('.container');

function syncDateKey() {
  currentDateKey = formatDateKey(currentDate);
}

function addDays(date, days) {
  // setDate steps by calendar days, so a daylight-saving change keeps the time of day.
  const moved = new Date(date);
  moved.setDate(moved.getDate() + days);
  return moved;
}

function getWeekDates(date) {
  const monday = addDays(date, -((date.getDay() + 6) % 7));
  return Array.from({ length: 7 }, (_, i) => addDays(monday, i));
}

function updateDateDisplay() {
  let text;
  switch (currentView) {
    case 'week':
      text = `Week of ${getWeekDates(currentDate)[0].toLocaleDateString('en-US', { month: 'short', day: 'numeric' })}`;
      break;
    case 'month':
      text = currentDate.toLocaleDateString('en-US', { month: 'long', year: 'numeric' });
      break;
    case 'year':
      text = String(currentDate.getFullYear());
      break;
    default:
      text = currentDate.toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric', year: 'numeric' });
  }
  dateDisplayElement.textContent = text;
  dateDisplayElement.setAttribute('datetime', currentDateKey);
}

function smoothDateUpdate() {
  dateDisplayElement.classList.add('fading');
  setTimeout(() => {
    updateDateDisplay();
    dateDisplayElement.classList.remove('fading');
  }, 300);
}

function renderCurrentView() {
  switch (currentView) {
    case 'day':
      renderTasks(currentTasks);
      break;
    case 'week':
      renderWeekView();
      break;
    case 'month':
      renderMonthView();
      break;
    case 'year':
      renderYearView();
      break;
  }
}

function switchView(view) {
  currentView = view;
  for (const tab of document.querySelectorAll('.view-tab')) {
    const active = tab.dataset.view === view;
    tab.classList.toggle('active', active);
    tab.setAttribute('aria-selected', String(active));
  }
  for (const name of VIEWS) {
    document.getElementById(`view-${name}`).hidden = name !== view;
  }
  if (view === 'day') loadDate(currentDateKey);
  updateDateDisplay();
  clearSelection();
  renderCurrentView();
}

function navigateToDay(dateKey) {
  currentDate = parseDateKey(dateKey);
  syncDateKey();
  switchView('day');
}

function changePeriod(direction) {
  const step = direction === 'next' ? 1 : -1;
  switch (currentView) {
    case 'day':
      currentDate = addDays(currentDate, step);
      break;
    case 'week':
      currentDate = addDays(currentDate, 7 * step);
      break;
    case 'month': {
      const target = localDate(currentDate.getFullYear(), currentDate.getMonth() + step, 1);
      const day = Math.min(currentDate.getDate(), daysInMonth(target.getFullYear(), target.getMonth()));
      currentDate = localDate(target.getFullYear(), target.getMonth(), day);
      break;
    }
    case 'year': {
      const moved = new Date(currentDate);
      moved.setFullYear(moved.getFullYear() + step);
      currentDate = moved;
      break;
    }
  }
  syncDateKey();
  if (currentView === 'day') loadDate(currentDateKey);
  smoothDateUpdate();
  renderCurrentView();
}

const TWO_DIGITS = Array.from({ length: 32 }, (_, n) => pad2(n));

function allCompleted(tasks) {
  for (let i = 0; i < tasks.length; i += 1) if (!isTicked(tasks[i])) return false;
  return true;
}

// The walk steps back over the calendar's numbers and writes each key as formatDateKey would:
// a streak of years reads thousands of days, and no clock change can skip or repeat one. What it
// found before the viewed day is kept until one of the days it read changes (storeChanged), so
// that a save on the viewed day reads that day alone.
function calculateStreak(dateKey) {
  const start = parseDateKey(dateKey);
  if (Number.isNaN(start.getTime())) return 0;
  const today = getDateTasks(dateKey);
  if (!today || today.length === 0 || !allCompleted(today)) return 0;
  let year = start.getFullYear();
  let month = start.getMonth() + 1;
  let day = start.getDate();
  const step = () => {
    day -= 1;
    if (day === 0) {
      month -= 1;
      if (month === 0) {
        month = 12;
        year -= 1;
      }
      day = daysInMonth(year, month - 1);
    }
    return `${year}-${TWO_DIGITS[month]}-${TWO_DIGITS[day]}`;
  };
  const fromKey = step();
  if (streakBefore && streakBefore.fromKey === fromKey) return 1 + streakBefore.count;
  let count = 0;
  let key = fromKey;
  for (;;) {
    const tasks = getDateTasks(key);
    if (!tasks || tasks.length === 0 || !allCompleted(tasks)) break;
    count += 1;
    key = step();
  }
  streakBefore = { fromKey, lowKey: key, count };
  return 1 + count;
}

// The streak of the days before the one last viewed: the first day read, the last (where the
// walk stopped) and the count.
let streakBefore = null;
const PLAIN_DATE_KEY = /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/;

// A change to a day between the two ends of the kept walk, or to anything but a plain day, ends it.
function streakChanged(key) {
  if (!streakBefore) return;
  if (key === undefined || !PLAIN_DATE_KEY.test(key) || !PLAIN_DATE_KEY.test(streakBefore.lowKey)
    || (key >= streakBefore.lowKey && key <= streakBefore.fromKey)) {
    streakBefore = null;
  }
}

function updateStats() {
  const streakElement = document.getElementById('streak-display');
  if (!streakElement) return;
  const count = calculateStreak(currentDateKey);
  streakElement.textContent = count === 0 ? '' : `\u{1F525} ${count} ${count === 1 ? 'day' : 'days'}`;
}

function showConfirmDialog(onConfirm, message) {
  if (isConfirmOpen) return;
  _onConfirm = onConfirm;
  isConfirmOpen = true;
  const messageElement = document.getElementById('confirm-message');
  if (messageElement) messageElement.textContent = message || DEFAULT_CONFIRM_MESSAGE;
  confirmOverlay.hidden = false;
  pageContainer.inert = true;
  confirmCancel.focus();
  document.addEventListener('keydown', handleConfirmKeydown);
}

function hideConfirmDialog() {
  isConfirmOpen = false;
  confirmOverlay.hidden = true;
  pageContainer.inert = false;
  document.removeEventListener('keydown', handleConfirmKeydown);
}

function handleConfirmKeydown(event) {
  const other = document.activeElement === confirmCancel ? confirmDelete : confirmCancel;
  // WebKitGTK names Shift+Tab's key "Unidentified"; its code is still "Tab".
  switch (event.code === 'Tab' ? 'Tab' : event.key) {
    case 'Escape':
      hideConfirmDialog();
      break;
    case 'ArrowLeft':
    case 'ArrowRight':
      event.preventDefault();
      other.focus();
      break;
    case 'Tab': {
      // Only the two ends of the pair wrap; the rest is the browser's own order.
      const focused = document.activeElement;
      if ((!event.shiftKey && focused === confirmDelete) || (event.shiftKey && focused === confirmCancel)) {
        event.preventDefault();
        other.focus();
      }
      break;
    }
  }
}

function setupConfirmDialog() {
  confirmCancel.addEventListener('click', hideConfirmDialog);
  confirmOverlay.addEventListener('click', (event) => {
    if (event.target === confirmOverlay) hideConfirmDialog();
  });
  confirmDelete.addEventListener('click', () => {
    hideConfirmDialog();
    const action = _onConfirm;
    _onConfirm = null;
    if (action) action();
  });
}

// ---- Day list: the viewed day's rows, adding, ticking, deleting and the selection ----

const recurrenceSelect = document.getElementById('recurrence-select');
const RECURRENCE_BADGES = { daily: 'DAILY', weekly: 'WEEKLY', monthly: 'MONTHLY', yearly: 'YEARLY' };

function findTaskRow(id) {
  const key = String(id);
  for (const row of taskListElement.children) {
    if (row.dataset.taskId === key) return row;
  }
  return null;
}

// The task of a list whose id reads as `key`, as a row's data-task-id holds it: stored ids need not
// be whole numbers. Start-up and the import leave no two ids of a store that read alike.
function taskWithKey(tasks, key) {
  return tasks.find((t) => String(t.id) === key);
}

function createEmptyState() {
  const item = document.createElement('li');
  item.className = 'empty-state';
  item.textContent = 'No tasks for this day.';
  return item;
}

function showEmptyStateIfEmpty() {
  if (currentTasks.length === 0 && !taskListElement.querySelector('.empty-state')) {
    taskListElement.append(createEmptyState());
  }
}

function clearSelection() {
  selectedTaskId = null;
  for (const row of taskListElement.querySelectorAll('.selected')) row.classList.remove('selected');
}

function selectTask(id) {
  clearSelection();
  selectedTaskId = id;
  const row = findTaskRow(id);
  if (row) {
    row.classList.add('selected');
    row.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }
}

function createRecurringBadge(rule) {
  const badge = document.createElement('span');
  badge.className = 'recurring-badge';
  // Own members only: a type such as "toString" must not find what every object inherits.
  badge.textContent = Object.hasOwn(RECURRENCE_BADGES, rule.type) ? RECURRENCE_BADGES[rule.type] : '';
  const type = String(rule.type);
  badge.title = type.charAt(0).toUpperCase() + type.slice(1);
  return badge;
}

// The stored rule of an occurrence, or undefined when it has none or its rule is gone.
function ruleOfTask(task) {
  if (!task.recurringId || !Array.isArray(store.recurring)) return undefined;
  return store.recurring.find((r) => r.id === task.recurringId);
}

function labelRowParts(row, text) {
  row.querySelector(':scope > .task-grip').setAttribute('aria-label', `Reorder "${text}"`);
  row.querySelector(':scope > .task-delete').setAttribute('aria-label', `Remove "${text}"`);
}

function createTaskElement(task) {
  const row = document.createElement('li');
  row.dataset.taskId = task.id;

  const checkbox = document.createElement('input');
  checkbox.type = 'checkbox';
  checkbox.id = `task-${task.id}`;
  checkbox.checked = isTicked(task);

  const label = document.createElement('label');
  label.htmlFor = checkbox.id;
  label.textContent = shownText(task.text);

  const grip = document.createElement('span');
  grip.className = 'task-grip';
  grip.title = 'Drag to reorder, or select this task and press Alt+↑/↓';

  const deleteButton = document.createElement('button');
  deleteButton.className = 'task-delete';
  deleteButton.textContent = '\u00D7';

  deleteButton.addEventListener('click', (event) => {
    // An open context menu closes on clicks that reach the page; this one must not.
    event.stopPropagation();
    if (selectedTaskId === task.id) clearSelection();
    showConfirmDialog(() => {
      pushUndo();
      removeTask(task.id);
    }, 'Delete this task?');
  });

  checkbox.addEventListener('change', () => {
    pushUndo();
    task.completed = checkbox.checked;
    row.classList.toggle('completed', checkbox.checked);
    setDateTasks(currentDateKey, currentTasks);
  });

  if (isTicked(task)) row.classList.add('completed');
  row.append(grip, checkbox, label);
  const rule = ruleOfTask(task);
  if (rule) row.append(createRecurringBadge(rule));
  row.append(deleteButton);
  labelRowParts(row, shownText(task.text));
  return row;
}

function renderTasks(tasks) {
  taskListElement.replaceChildren();
  selectedTaskId = null;
  if (!tasks || tasks.length === 0) {
    taskListElement.append(createEmptyState());
    return;
  }
  const rows = document.createDocumentFragment();
  tasks.forEach((task, index) => {
    const row = createTaskElement(task);
    row.classList.add('task-enter');
    row.style.animationDelay = `${index * 50}ms`;
    rows.append(row);
  });
  taskListElement.append(rows);
}

function appendTask(task) {
  const placeholder = taskListElement.querySelector('.empty-state');
  if (placeholder) placeholder.remove();
  const row = createTaskElement(task);
  row.classList.add('task-enter');
  row.style.animationDelay = '0ms';
  taskListElement.append(row);
}

function addTask() {
  const text = newTaskInput.value.trim();
  if (!text) return;
  pushUndo();
  const task = createTaskWithRecurrence(currentDateKey, text, recurrenceSelect.value);
  currentTasks.push(task);
  setDateTasks(currentDateKey, currentTasks);
  newTaskInput.value = '';
  recurrenceSelect.value = 'none';
  appendTask(task);
}

function toggleTask(id) {
  const task = currentTasks.find((t) => t.id === id);
  if (!task) return;
  pushUndo();
  task.completed = !isTicked(task);
  setDateTasks(currentDateKey, currentTasks);
  const row = findTaskRow(id);
  if (row) {
    row.querySelector('input[type="checkbox"]').checked = task.completed;
    row.classList.toggle('completed', task.completed);
  }
}

function removeTask(id) {
  suppressRecurringOnDate(currentDateKey, id);
  replaceShownTasks(currentTasks.filter((t) => t.id !== id));
  setDateTasks(currentDateKey, currentTasks);
  const row = findTaskRow(id);
  if (row) row.remove();
  showEmptyStateIfEmpty();
}

// ---- Undo: the change history, each step the store's members as JSON text ----

// The live store as the JSON text of each member, in the store's order. A step keeps such a
// record, and a member that did not change between two steps is one shared string, so fifty steps
// of a large store cost about one store's text more rather than fifty. A save writes from it too,
// so that a change to one day writes that day's text anew and joins the rest as held.
let liveMembers = null;
// The members changed since `liveMembers` was taken; only these are read again.
let changedMembers = new Set();
// The record taken last, whose strings a member with the same text takes again.
let memberPool = { keys: [], texts: [] };
// Each record's list of keys with the place of every key, made when first asked for.
const keyPlaces = new WeakMap();

// Every change to the store, saved or not yet, must come here before the next step is recorded or
// the next write is made: with the member's key when only that member changed, without one when
// the store may have changed anywhere. A change that goes unreported here is written stale.
function storeChanged(key) {
  streakChanged(key);
  if (key === undefined) liveMembers = null;
  else if (liveMembers) changedMembers.add(key);
}

function placesOf(keys) {
  let places = keyPlaces.get(keys);
  if (!places) {
    places = new Map(keys.map((k, i) => [k, i]));
    keyPlaces.set(keys, places);
  }
  return places;
}

function sameKeys(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) if (a[i] !== b[i]) return false;
  return true;
}

function takeMembers() {
  if (liveMembers && changedMembers.size === 0) return liveMembers;
  const previous = liveMembers;
  const changed = changedMembers;
  changedMembers = new Set();
  if (previous) {
    const texts = updatedTexts(previous, changed);
    if (texts) {
      adoptMembers({ keys: previous.keys, texts });
      return liveMembers;
    }
  }
  adoptMembers(readMembers(Object.keys(store), previous, changed));
  return liveMembers;
}

// The texts of the record with the changed members read anew, or null when the store's keys may
// no longer be the record's: a changed member that is new, or one that no longer has a text (JSON
// leaves such a member out). The store's members are never removed and keep their places when
// set again, so otherwise the keys are still the record's, and listing thousands of them to
// compare is left for a change that adds a day.
function updatedTexts(previous, changed) {
  const places = placesOf(previous.keys);
  const texts = previous.texts.slice();
  for (const key of changed) {
    const at = places.get(key);
    if (at === undefined) return null;
    const text = JSON.stringify(store[key]);
    if (text === undefined) return null;
    texts[at] = text;
  }
  return texts;
}

// The record of the whole store, in its order. Unchanged members of `previous` keep their text;
// the others are read, and take the pool's string where their text is the same.
function readMembers(storeKeys, previous, changed) {
  const pool = memberPool;
  const kept = previous ? placesOf(previous.keys) : null;
  const keys = [];
  const texts = [];
  let poolIndex = null;
  for (const key of storeKeys) {
    if (kept && !changed.has(key) && kept.has(key)) {
      keys.push(key);
      texts.push(previous.texts[kept.get(key)]);
      continue;
    }
    const text = JSON.stringify(store[key]);
    // JSON leaves out what it cannot write; so does the stored form.
    if (text === undefined) continue;
    let at = keys.length;
    if (pool.keys[at] !== key) {
      if (!poolIndex) poolIndex = placesOf(pool.keys);
      at = poolIndex.has(key) ? poolIndex.get(key) : -1;
    }
    keys.push(key);
    texts.push(at >= 0 && pool.texts[at] === text ? pool.texts[at] : text);
  }
  return { keys: sameKeys(keys, pool.keys) ? pool.keys : keys, texts };
}

function adoptMembers(members) {
  liveMembers = members;
  memberPool = members;
  changedMembers.clear();
}

// The stored form of the whole store: exactly what JSON.stringify(store) writes.
function joinMembers({ keys, texts }) {
  const parts = new Array(keys.length);
  for (let i = 0; i < keys.length; i += 1) parts[i] = memberPart(keys[i], texts[i]);
  return `{${parts.join(',')}}`;
}

function memberPart(key, text) {
  return `${JSON.stringify(key)}:${text}`;
}

// The stored form joined last: its record's keys and texts, the text, and where each member's
// part of it ends. The next write copies the parts of unchanged members from it in a few long
// pieces rather than joining thousands of short ones.
let lastJoined = null;

function startsWith(keys, prefix) {
  if (keys === prefix) return true;
  if (keys.length < prefix.length) return false;
  for (let i = 0; i < prefix.length; i += 1) if (keys[i] !== prefix[i]) return false;
  return true;
}

// joinMembers(members), from the last text where the keys only kept their order or grew at the end.
function storedText(members) {
  const last = lastJoined;
  const { keys, texts } = members;
  if (!last || !startsWith(keys, last.keys)) {
    const parts = new Array(keys.length);
    const ends = new Array(keys.length);
    let at = 1;
    for (let i = 0; i < keys.length; i += 1) {
      parts[i] = memberPart(keys[i], texts[i]);
      at += parts[i].length;
      ends[i] = at;
      at += 1;
    }
    const text = `{${parts.join(',')}}`;
    lastJoined = { keys, texts, text, ends };
    return text;
  }
  // Concatenated rather than joined: the engine then copies the pieces once, when the text is
  // stored, instead of once to join them and again to store them.
  let text = '';
  const ends = new Array(keys.length);
  let copiedTo = 0;
  let shift = 0;
  for (let i = 0; i < last.keys.length; i += 1) {
    if (texts[i] === last.texts[i]) {
      ends[i] = last.ends[i] + shift;
      continue;
    }
    const start = i === 0 ? 1 : last.ends[i - 1] + 1;
    const part = memberPart(keys[i], texts[i]);
    text += last.text.slice(copiedTo, start);
    text += part;
    copiedTo = last.ends[i];
    shift += part.length - (last.ends[i] - start);
    ends[i] = last.ends[i] + shift;
  }
  text += last.text.slice(copiedTo, last.text.length - 1);
  let at = last.text.length - 1 + shift;
  for (let i = last.keys.length; i < keys.length; i += 1) {
    const part = i === 0 ? memberPart(keys[i], texts[i]) : `,${memberPart(keys[i], texts[i])}`;
    text += part;
    at += part.length;
    ends[i] = at;
  }
  text += '}';
  lastJoined = { keys, texts, text, ends };
  return text;
}

// Reading a step's store gives a fresh deep copy that shares nothing, as written and read back.
function makeSnapshot(members, dateKey) {
  return {
    members,
    dateKey,
    get store() { return JSON.parse(joinMembers(members)); },
  };
}

function pushUndo() {
  if (undoStack.length >= MAX_UNDO) undoStack.shift();
  undoStack.push(makeSnapshot(takeMembers(), currentDateKey));
  redoStack = [];
}

function setOwnMember(object, key, value) {
  // Assigning "__proto__" would set the prototype instead of making a member.
  if (key === '__proto__') {
    Object.defineProperty(object, key, { value, writable: true, enumerable: true, configurable: true });
  } else {
    object[key] = value;
  }
}

// The store that a step holds. A member whose text equals the live one is taken over from the live
// store, which is about to be dropped: it is what reading that text would give, without the work.
// An undone import can bring back ids above the task-id counter; it is raised past the members read
// here (the live ones are below it already), so that new tasks still get fresh ids.
function storeOfSnapshot(snapshot, present) {
  const { keys, texts } = snapshot.members;
  let presentIndex = null;
  const restored = {};
  const read = {};
  for (let i = 0; i < keys.length; i += 1) {
    const key = keys[i];
    let at = i;
    if (present.keys[at] !== key) {
      if (!presentIndex) presentIndex = new Map(present.keys.map((k, j) => [k, j]));
      at = presentIndex.has(key) ? presentIndex.get(key) : -1;
    }
    if (at >= 0 && present.texts[at] === texts[i]) {
      setOwnMember(restored, key, store[key]);
    } else {
      const value = JSON.parse(texts[i]);
      setOwnMember(restored, key, value);
      setOwnMember(read, key, value);
    }
  }
  raiseTaskIdCounter(checkStoreShape(read).largestId);
  return restored;
}

function undo() {
  stepHistory(undoStack, redoStack);
}

function redo() {
  stepHistory(redoStack, undoStack);
}

// Moves one step from one list to the other: the present state goes onto the other list and the
// step's state becomes the present, drawn on the step's day in the active view.
function stepHistory(from, to) {
  if (from.length === 0) return;
  const snapshot = from.pop();
  const present = takeMembers();
  to.push(makeSnapshot(present, currentDateKey));
  store = storeOfSnapshot(snapshot, present);
  currentDate = parseDateKey(snapshot.dateKey);
  syncDateKey();
  saveStore();
  adoptMembers(snapshot.members);
  loadDate(currentDateKey);
  renderCurrentView();
  updateDateDisplay();
}

// ---- Views: the week board, the month calendar and the year grid ----

const weekContent = document.getElementById('week-content');
const monthContent = document.getElementById('month-content');
const yearContent = document.getElementById('year-content');

const HTML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
const RECURRENCE_OPTIONS_HTML = [['none', 'Once'], ['daily', 'Daily'], ['weekly', 'Weekly'], ['monthly', 'Monthly'], ['yearly', 'Yearly']]
  .map(([value, text]) => `<option value="${value}">${text}</option>`).join('');
const MONTH_HEADERS_HTML = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']
  .map((name) => `<div class="month-header">${name}</div>`).join('');

// Formatters made once: a year grid names 366 days, and each toLocaleDateString builds its own.
const weekdayShortFormat = new Intl.DateTimeFormat('en-US', { weekday: 'short' });
const monthShortFormat = new Intl.DateTimeFormat('en-US', { month: 'short' });
const monthHeadingFormat = new Intl.DateTimeFormat('en-US', { weekday: 'long', month: 'long', day: 'numeric' });
// The year's 366 tooltips read "Wed, Jan 1": the names are taken once, the rest is put together.
const WEEKDAY_SHORT_NAMES = Array.from({ length: 7 }, (_, i) => weekdayShortFormat.format(new Date(2024, 0, 7 + i)));
const MONTH_SHORT_NAMES = Array.from({ length: 12 }, (_, i) => monthShortFormat.format(new Date(2024, i, 1)));

const YEAR_CELL_PX = 14;
const YEAR_GAP_PX = 8;

function escHtml(str) {
  return shownText(str).replace(/[&<>"']/g, (ch) => HTML_ESCAPES[ch]);
}

function completionClass(ratio) {
  if (ratio === null || ratio === undefined || ratio === 0) return 'cell-incomplete';
  return ratio === 1 ? 'cell-full' : 'cell-partial';
}

// A checkbox, its label and the × of one task, as the week board and the month view draw them.
function viewTaskHtml(task, checkboxId) {
  const id = escHtml(checkboxId);
  const text = escHtml(task.text);
  return `<input type="checkbox" id="${id}"${isTicked(task) ? ' checked' : ''}>`
    + `<label for="${id}">${text}</label>`
    + `<button type="button" class="task-delete" aria-label="Remove ${text}">\u00D7</button>`;
}

// The task element of a week card or a month task that an event reached, with its day: a card
// carries its own, a month task belongs to the day its task area was drawn for.
function viewTaskOf(event) {
  const item = event.target.closest('.kanban-task, .month-task');
  if (!item) return null;
  const dateKey = item.dataset.dateKey || item.closest('.month-task-area').dataset.dateKey;
  const task = taskWithKey(getDateTasks(dateKey) || [], item.dataset.taskId);
  return { item, dateKey, id: task ? task.id : undefined };
}

// Ticking in a view: the task is looked up afresh in its day's list, so that an element whose
// task is gone changes nothing.
function toggleViewTask({ item, dateKey }, checkbox) {
  const tasks = getDateTasks(dateKey) || [];
  const task = taskWithKey(tasks, item.dataset.taskId);
  if (!task) return;
  pushUndo();
  task.completed = checkbox.checked;
  item.classList.toggle('completed', checkbox.checked);
  setDateTasks(dateKey, tasks);
}

// `onRemoved` gets the list element that the deleted task's element stood in.
function confirmDeleteViewTask(event, { item, dateKey }, onRemoved) {
  // An open context menu closes on clicks that reach the page; this one must not.
  event.stopPropagation();
  showConfirmDialog(() => {
    pushUndo();
    const tasks = getDateTasks(dateKey) || [];
    const task = taskWithKey(tasks, item.dataset.taskId);
    if (task) suppressRecurringOnDate(dateKey, task.id);
    setDateTasks(dateKey, tasks.filter((t) => t !== task));
    const list = item.parentElement;
    item.remove();
    onRemoved(list);
  }, 'Delete this task?');
}

function addViewTask(dateKey, text, recurrenceType) {
  pushUndo();
  const tasks = getDateTasks(dateKey) || [];
  tasks.push(createTaskWithRecurrence(dateKey, text, recurrenceType));
  setDateTasks(dateKey, tasks);
}

// The task menu lives in the day view: open that day, then the menu on the task's row once drawn.
function openTaskMenuInDayView(event) {
  const found = viewTaskOf(event);
  if (!found) return;
  event.preventDefault();
  event.stopPropagation();
  navigateToDay(found.dateKey);
  setTimeout(() => {
    const row = findTaskRow(found.id);
    if (!row) return;
    const box = row.getBoundingClientRect();
    showContextMenu({ clientX: box.left, clientY: box.top, preventDefault() {} }, found.id);
  }, 0);
}

// The tick of a week card or a month task.
function onViewTaskChange(event) {
  const found = event.target.matches('input[type="checkbox"]') ? viewTaskOf(event) : null;
  if (found) toggleViewTask(found, event.target);
}

function weekColumnHtml(date, index, todayKey) {
  const key = formatDateKey(date);
  ensureDateWithRecurring(key);
  const tasks = getDateTasks(key) || [];
  const k = escHtml(key);
  const showMonth = index === 0 || date.getDate() === 1;
  const dateText = showMonth ? `${monthShortFormat.format(date)} ${date.getDate()}` : String(date.getDate());
  const cards = tasks.length === 0
    ? '<div class="kanban-empty">No tasks</div>'
    : tasks.map((task) => `<div class="kanban-task${isTicked(task) ? ' completed' : ''}" data-task-id="${escHtml(task.id)}" data-date-key="${k}">`
      + `${viewTaskHtml(task, `wk-${key}-${task.id}`)}</div>`).join('');
  return `<div class="kanban-col${key === todayKey ? ' today' : ''}" data-date-key="${k}">`
    + `<div class="kanban-header" data-date-key="${k}"><div class="kanban-day">${weekdayShortFormat.format(date)}</div>`
    + `<div class="kanban-date">${dateText}</div></div>`
    + `<div class="kanban-tasks">${cards}</div>`
    + `<div class="kanban-add"><input type="text" placeholder="Add\u2026" data-date-key="${k}">`
    + `<select class="recurrence-select-sm" aria-label="Recurrence" data-date-key="${k}">${RECURRENCE_OPTIONS_HTML}</select></div>`
    + '</div>';
}

function renderWeekView() {
  const todayKey = formatDateKey(new Date());
  const columns = getWeekDates(currentDate).map((date, i) => weekColumnHtml(date, i, todayKey));
  weekContent.innerHTML = `<div class="week-kanban">${columns.join('')}</div>`;
}

function onWeekClick(event) {
  if (event.target.closest('.task-delete')) {
    const found = viewTaskOf(event);
    if (!found) return;
    confirmDeleteViewTask(event, found, (area) => {
      if (!area.querySelector('.kanban-task')) area.innerHTML = '<div class="kanban-empty">No tasks</div>';
    });
    return;
  }
  const header = event.target.closest('.kanban-header');
  if (header) navigateToDay(header.dataset.dateKey);
}

function onWeekKeydown(event) {
  if (event.key !== 'Enter' || !event.target.matches('.kanban-add input')) return;
  const input = event.target;
  const text = input.value.trim();
  if (!text) return;
  const dateKey = input.dataset.dateKey;
  const select = [...weekContent.querySelectorAll('select.recurrence-select-sm')].find((s) => s.dataset.dateKey === dateKey);
  addViewTask(dateKey, text, select ? select.value : 'none');
  renderWeekView();
}

function monthTaskAreaHtml(dateKey) {
  ensureDateWithRecurring(dateKey);
  const tasks = getDateTasks(dateKey) || [];
  const rows = tasks.length === 0
    ? '<div class="month-empty">No tasks for this day.</div>'
    : `<div class="month-tasks">${tasks.map((task) => `<div class="month-task${isTicked(task) ? ' completed' : ''}" data-task-id="${escHtml(task.id)}">`
      + `${viewTaskHtml(task, `mt-${dateKey}-${task.id}`)}</div>`).join('')}</div>`;
  return `<div class="month-task-area" data-date-key="${escHtml(dateKey)}">`
    + `<h3 class="month-task-heading">${monthHeadingFormat.format(parseDateKey(dateKey))}</h3>${rows}`
    + `<div class="month-add"><input type="text" placeholder="Add a task\u2026"><select class="recurrence-select-sm" aria-label="Recurrence">${RECURRENCE_OPTIONS_HTML}</select><button type="button">Add</button></div>`
    + '<button type="button" class="month-open-day">Open full day view \u2192</button>'
    + '</div>';
}

function renderMonthView() {
  const year = currentDate.getFullYear();
  const month = currentDate.getMonth();
  const todayKey = formatDateKey(new Date());
  const days = daysInMonth(year, month);
  const leading = (localDate(year, month, 1).getDay() + 6) % 7;
  const trailing = (7 - ((leading + days) % 7)) % 7;

  const cells = [MONTH_HEADERS_HTML, '<div class="month-cell outside"></div>'.repeat(leading)];
  for (let day = 1; day <= days; day += 1) {
    const key = formatDateKey(localDate(year, month, day));
    ensureDateWithRecurring(key);
    const classes = `month-cell${key === todayKey ? ' today' : ''}${key === currentDateKey ? ' selected' : ''}`;
    cells.push(`<div class="${classes}" data-date-key="${escHtml(key)}"><span class="date-num">${day}</span>`
      + `<span class="month-dot ${completionClass(getDayCompletion(key))}"></span></div>`);
  }
  cells.push('<div class="month-cell outside"></div>'.repeat(trailing));
  monthContent.innerHTML = `<div class="month-grid">${cells.join('')}</div>${monthTaskAreaHtml(formatDateKey(currentDate))}`;
}

function addMonthTask() {
  const input = monthContent.querySelector('.month-add input');
  const text = input.value.trim();
  if (!text) return;
  const dateKey = monthContent.querySelector('.month-task-area').dataset.dateKey;
  addViewTask(dateKey, text, monthContent.querySelector('.month-add select').value);
  renderMonthView();
}

function onMonthClick(event) {
  const target = event.target;
  if (target.closest('.task-delete')) {
    const found = viewTaskOf(event);
    if (!found) return;
    confirmDeleteViewTask(event, found, (list) => {
      if (list.querySelector('.month-task')) return;
      list.insertAdjacentHTML('beforebegin', '<div class="month-empty">No tasks for this day.</div>');
      list.remove();
    });
  } else if (target.closest('.month-add button')) {
    addMonthTask();
  } else if (target.closest('.month-open-day')) {
    navigateToDay(monthContent.querySelector('.month-task-area').dataset.dateKey);
  } else {
    const cell = target.closest('.month-cell[data-date-key]');
    if (!cell) return;
    monthClickKey = cell.dataset.dateKey;
    currentDate = parseDateKey(monthClickKey);
    syncDateKey();
    renderMonthView();
  }
}

// The day of the month cell that the last click landed on, until the next click.
let monthClickKey = null;

// A double click on a day cell opens its day, by one of three routes, all taken here before the
// month's own click handling:
// - the second click after a first on a cell opens the first one's day, wherever it lands: that
//   first click drew the month anew, which may have moved the grid under the pointer;
// - a second click after a first off the cells opens the cell it lands on;
// - a dblclick with no clicks before it, as assistive tools send it, opens its cell's day (the one
//   that follows a pair of clicks finds the day view shown, and does nothing).
function onMonthDoubleClick(event) {
  const firstKey = event.type === 'click' ? monthClickKey : null;
  if (event.type === 'click') monthClickKey = null;
  if (currentView !== 'month' || (event.type === 'click' && event.detail < 2)) return;
  const cell = event.target instanceof Element ? event.target.closest('.month-cell[data-date-key]') : null;
  const key = firstKey !== null ? firstKey : cell && monthContent.contains(cell) && cell.dataset.dateKey;
  if (!key) return;
  // Whatever lies under the pointer now need not be what the user aimed at.
  event.preventDefault();
  event.stopPropagation();
  navigateToDay(key);
}

// A multiple click goes on under the pointer after its first click has opened another view: its
// later presses land on whatever that view drew there, which the user never aimed at. They are
// held back whole (press, release, click and dblclick) until a press starts a new run; a run that
// stays in one view keeps its meaning. Events made by scripts come from no pointer and pass.
let clickRun = null;

function holdBackClickRun(event) {
  if (!event.isTrusted) return;
  if (event.type === 'mousedown') {
    if (event.detail < 2 || clickRun === null) clickRun = { view: currentView, held: false };
    else clickRun.held = currentView !== clickRun.view;
    clickRun.multiple = event.detail >= 2;
  }
  if (clickRun === null) return;
  // A dblclick comes after the second click, which may itself have opened another view.
  const held = event.type === 'dblclick' ? clickRun.multiple && currentView !== clickRun.view : clickRun.held;
  if (!held) return;
  event.preventDefault();
  event.stopImmediatePropagation();
}

function onMonthKeydown(event) {
  if (event.key === 'Enter' && event.target.matches('.month-add input')) addMonthTask();
}

function onYearClick(event) {
  const cell = event.target.closest('.year-cell[data-date-key]');
  if (cell) navigateToDay(cell.dataset.dateKey);
}

// The views are drawn anew whole; their containers stay, so their handlers are wired once.
function setupViews() {
  for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) document.addEventListener(type, holdBackClickRun, true);
  weekContent.addEventListener('click', onWeekClick);
  weekContent.addEventListener('keydown', onWeekKeydown);
  monthContent.addEventListener('click', onMonthClick);
  for (const type of ['click', 'dblclick']) document.addEventListener(type, onMonthDoubleClick, true);
  monthContent.addEventListener('keydown', onMonthKeydown);
  for (const content of [weekContent, monthContent]) {
    content.addEventListener('change', onViewTaskChange);
    content.addEventListener('contextmenu', openTaskMenuInDayView);
  }
  yearContent.addEventListener('click', onYearClick);
}

// `yearOrder` tells how the grid's year stands to today's: below, equal to or above 0. Keys of one
// year sort as text; a year such as 50 against 2025 does not.
function yearCellClass(dateKey, todayKey, yearOrder) {
  if (dateKey === todayKey) return 'cell-today';
  const ratio = getDayCompletion(dateKey);
  if (yearOrder === 0 ? dateKey > todayKey : yearOrder > 0) return completionClass(ratio);
  if (ratio === null) return 'cell-incomplete';
  return ratio === 1 ? 'cell-past-done' : 'cell-past-missed';
}

// As many 14 px columns with 8 px gaps as the container's inner width takes, from 10 to 30.
function yearColumnCount() {
  const style = getComputedStyle(yearContent);
  const width = yearContent.offsetWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const fit = Math.floor((width + YEAR_GAP_PX) / (YEAR_CELL_PX + YEAR_GAP_PX));
  return Math.min(30, Math.max(10, fit));
}

function renderYearView() {
  const year = currentDate.getFullYear();
  const today = new Date();
  const todayKey = formatDateKey(today);
  const yearOrder = year - today.getFullYear();
  const columns = yearColumnCount();
  yearContent.replaceChildren();
  yearContent.style.gridTemplateColumns = `repeat(${columns}, ${YEAR_CELL_PX}px)`;

  // Keys and names from the calendar's own numbers: no local time is read, so no clock change can
  // skip or repeat a day, and none of the slow local-time conversions run 366 times.
  const firstWeekday = localDate(year, 0, 1).getDay();
  const cells = document.createDocumentFragment();
  let days = 0;
  for (let month = 0; month < 12; month += 1) {
    const monthDays = daysInMonth(year, month);
    for (let day = 1; day <= monthDays; day += 1) {
      const dateKey = `${year}-${pad2(month + 1)}-${pad2(day)}`;
      ensureDateWithRecurring(dateKey);
      const cell = document.createElement('div');
      cell.className = `year-cell ${yearCellClass(dateKey, todayKey, yearOrder)}`;
      cell.dataset.dateKey = dateKey;
      cell.title = `${WEEKDAY_SHORT_NAMES[(firstWeekday + days) % 7]}, ${MONTH_SHORT_NAMES[month]} ${day}`;
      cells.append(cell);
      days += 1;
    }
  }
  const fillers = Math.ceil(days / columns) * columns - days;
  for (let i = 0; i < fillers; i += 1) {
    const filler = document.createElement('div');
    filler.className = 'year-cell cell-outside';
    cells.append(filler);
  }
  yearContent.append(cells);
}

// ---- Day commands: the task menu, inline editing, "Clear done" and "Mark all" ----

const menuDeleteRecurring = document.getElementById('menu-delete-recurring');
// The open inline edit, or null: { task, row, label, startText, field }.
let inlineEdit = null;

// The id of a row's task as the day's list holds it; stored ids need not be whole numbers.
function rowTaskId(row) {
  const key = row.dataset.taskId;
  const task = taskWithKey(currentTasks, key);
  return task ? task.id : parseInt(key, 10);
}

function showContextMenu(e, id) {
  e.preventDefault();
  selectTask(id);
  const task = currentTasks.find((t) => t.id === id);
  menuDeleteRecurring.hidden = !(task && task.recurringId);
  contextMenu.style.left = '0px';
  contextMenu.style.top = '0px';
  contextMenu.hidden = false;
  const box = contextMenu.getBoundingClientRect();
  contextMenu.style.left = `${Math.min(e.clientX, window.innerWidth - box.width)}px`;
  contextMenu.style.top = `${Math.min(e.clientY, window.innerHeight - box.height)}px`;
}

function hideContextMenu() {
  contextMenu.hidden = true;
}

function chooseMenuItem(event) {
  const item = event.target.closest('[data-action]');
  if (!item) return;
  const action = item.dataset.action;
  const id = selectedTaskId;
  hideContextMenu();
  if (id === null) return;
  switch (action) {
    case 'edit':
      editTaskInline(id);
      break;
    case 'delete':
      showConfirmDialog(() => {
        pushUndo();
        clearSelection();
        removeTask(id);
      }, 'Delete this occurrence?');
      break;
    case 'delete-recurring':
      showConfirmDialog(() => deleteAllFuture(id), 'Delete all future occurrences?');
      break;
  }
}

function setupContextMenu() {
  contextMenu.addEventListener('click', chooseMenuItem);
  taskListElement.addEventListener('contextmenu', (event) => {
    const row = event.target.closest('#task-list > li');
    if (!row || row.classList.contains('empty-state')) return;
    showContextMenu(event, rowTaskId(row));
  });
  // Only the primary button clicks: WebKitGTK turns another button's auxclick on a task's label
  // into a click on its checkbox, which would tick the task and close the menu just opened.
  const holdBackOtherButtons = (event) => {
    if (event.button !== 0 && event.target instanceof Element && event.target.closest('label, input[type="checkbox"]')) event.preventDefault();
  };
  document.addEventListener('auxclick', holdBackOtherButtons, true);
  document.addEventListener('click', holdBackOtherButtons, true);
  document.addEventListener('click', (event) => {
    if (event.button === 0 && !contextMenu.hidden && !contextMenu.contains(event.target)) hideContextMenu();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !contextMenu.hidden) hideContextMenu();
  });
}

function editTaskInline(id) {
  // One edit at a time: taking the focus from an open field ends it.
  if (inlineEdit) inlineEdit.field.blur();
  const task = currentTasks.find((t) => t.id === id);
  const row = findTaskRow(id);
  const label = row && row.querySelector(':scope > label');
  if (!task || !label) return;

  const field = document.createElement('input');
  field.type = 'text';
  field.className = 'inline-edit';
  const startText = task.text;
  const fieldText = shownText(startText);
  field.value = fieldText;
  const edit = { task, row, label, startText, field, ended: false };
  inlineEdit = edit;

  field.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== 'Escape') return;
    // The edit ends here; the key must not go on to act on the selected row.
    event.stopPropagation();
    if (event.key === 'Enter') {
      event.preventDefault();
    } else {
      field.value = fieldText;
      hideContextMenu();
    }
    field.blur();
  });
  field.addEventListener('blur', () => endInlineEdit(edit), { once: true });

  label.replaceWith(field);
  field.focus();
  field.select();
}

function endInlineEdit(edit) {
  if (edit.ended) return;
  edit.ended = true;
  if (inlineEdit === edit) inlineEdit = null;
  const { task, row, label, startText, field } = edit;
  const text = field.value.trim();
  // A field that a redraw took away, or a task no longer in the day, ends with no change.
  if (text && text !== startText && row.isConnected && currentTasks.includes(task)) {
    pushUndo();
    task.text = text;
    const rule = ruleOfTask(task);
    if (rule) {
      rule.text = text;
      storeChanged('recurring');
    }
    setDateTasks(currentDateKey, currentTasks);
    label.textContent = text;
    const oldBadge = row.querySelector(':scope > .recurring-badge');
    if (oldBadge) oldBadge.remove();
    if (rule) row.querySelector(':scope > .task-delete').before(createRecurringBadge(rule));
    labelRowParts(row, text);
  }
  field.replaceWith(label);
}

// Ends an open edit in `row` as taking the focus from its field does. Moving a row takes the focus
// from the field inside it without a blur on WebKitGTK, which would leave the edit open for good.
function endInlineEditIn(row) {
  if (inlineEdit && inlineEdit.row === row) endOpenInlineEdit();
}

// The same for the open edit wherever it is. A page that is left gets no blur either.
function endOpenInlineEdit() {
  const edit = inlineEdit;
  if (!edit) return;
  if (document.activeElement === edit.field) edit.field.blur();
  endInlineEdit(edit);
}

function deleteAllFuture(id) {
  pushUndo();
  const task = currentTasks.find((t) => t.id === id);
  if (task && task.recurringId && Array.isArray(store.recurring)) {
    const ruleId = task.recurringId;
    store.recurring = store.recurring.filter((rule) => rule.id !== ruleId);
    for (const key of Object.keys(store)) {
      if (key === 'recurring' || key < currentDateKey) continue;
      const entry = store[key];
      if (!Array.isArray(entry.tasks)) continue;
      entry.tasks = entry.tasks.filter((t) => t.recurringId !== ruleId);
      if (isPlainObject(entry.suppressed)) delete entry.suppressed[ruleId];
    }
    saveStore();
    // The viewed day keeps what the rule pass left: a second occurrence of the rule that an
    // imported day may hold goes too, and its row with it.
    replaceShownTasks(getDateTasks(currentDateKey));
    for (const row of [...taskListElement.querySelectorAll(':scope > li[data-task-id]')]) {
      if (!taskWithKey(currentTasks, row.dataset.taskId)) row.remove();
    }
  }
  clearSelection();
  removeTask(id);
}

function clearCompletedTasks() {
  if (currentView !== 'day') return;
  if (!currentTasks.some(isTicked)) return;
  showConfirmDialog(() => {
    pushUndo();
    for (const task of currentTasks) {
      if (isTicked(task)) suppressRecurringOnDate(currentDateKey, task.id);
    }
    replaceShownTasks(currentTasks.filter((t) => !isTicked(t)));
    setDateTasks(currentDateKey, currentTasks);
    renderTasks(currentTasks);
  }, 'Clear all completed tasks for this day?');
}

function markAllDone() {
  if (currentView !== 'day') return;
  if (currentTasks.every(isTicked)) return;
  pushUndo();
  for (const task of currentTasks) task.completed = true;
  setDateTasks(currentDateKey, currentTasks);
  renderTasks(currentTasks);
}

// ---- Keyboard: the document-wide key map, moving the selection and the selected task ----

// The day list's task rows in screen order; the placeholder of an empty day is none of them.
function taskRows() {
  return [...taskListElement.children].filter((row) => !row.classList.contains('empty-state'));
}

function moveSelection(direction) {
  const rows = taskRows();
  if (rows.length === 0) return;
  const current = rows.findIndex((row) => rowTaskId(row) === selectedTaskId);
  let next;
  if (direction === 'up') {
    next = current <= 0 ? rows.length - 1 : current - 1;
  } else {
    next = current < 0 || current === rows.length - 1 ? 0 : current + 1;
  }
  selectTask(rowTaskId(rows[next]));
}

function moveSelectedTask(direction) {
  if (selectedTaskId === null) return;
  const from = currentTasks.findIndex((t) => t.id === selectedTaskId);
  if (from < 0) return;
  const to = direction === 'up' ? from - 1 : from + 1;
  if (to < 0 || to >= currentTasks.length) return;
  pushUndo();
  const [task] = currentTasks.splice(from, 1);
  currentTasks.splice(to, 0, task);
  setDateTasks(currentDateKey, currentTasks);

  // Only the two rows that trade places move; the rest of the list stays as it is.
  const row = findTaskRow(selectedTaskId);
  if (!row) return;
  if (direction === 'up') {
    const above = row.previousElementSibling;
    if (above) above.before(row);
  } else {
    const below = row.nextElementSibling;
    if (below) row.before(below);
  }
  row.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}

function confirmDeleteSelected() {
  const id = selectedTaskId;
  showConfirmDialog(() => {
    pushUndo();
    clearSelection();
    removeTask(id);
  }, 'Delete this task?');
}

function handleShortcutKeydown(event) {
  if (isConfirmOpen) return;
  const target = event.target;
  // Fields and checkboxes keep their own keys; Escape only gives the focus back to the page.
  if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) {
    if (event.key === 'Escape') {
      target.blur();
      if (target === newTaskInput) clearSelection();
    }
    return;
  }

  const letter = event.key.length === 1 ? event.key.toLowerCase() : '';
  if (event.ctrlKey || event.metaKey) {
    if (letter === 'z') {
      event.preventDefault();
      if (event.shiftKey) redo();
      else undo();
      return;
    }
    if (letter === 'y') {
      event.preventDefault();
      redo();
      return;
    }
  }

  const inDayView = currentView === 'day';
  switch (event.key) {
    case 'ArrowLeft':
    case 'ArrowRight':
      event.preventDefault();
      changePeriod(event.key === 'ArrowLeft' ? 'prev' : 'next');
      break;
    case ' ':
      if (!inDayView) break;
      event.preventDefault();
      newTaskInput.focus();
      break;
    case 'ArrowUp':
    case 'ArrowDown': {
      if (!inDayView) break;
      event.preventDefault();
      const direction = event.key === 'ArrowUp' ? 'up' : 'down';
      if (event.altKey) moveSelectedTask(direction);
      else moveSelection(direction);
      break;
    }
    case 'Enter':
      if (inDayView && selectedTaskId !== null) toggleTask(selectedTaskId);
      break;
    case 'Delete':
    case 'Backspace':
      if (inDayView && selectedTaskId !== null) confirmDeleteSelected();
      break;
    case 'Escape':
      clearSelection();
      break;
  }
}

function setupKeyboardShortcuts() {
  document.addEventListener('keydown', handleShortcutKeydown);
}

// ---- Drag and drop: reordering the day list by the rows' grips, with the mouse or a finger ----

// The pending drag ({ taskId, element, dateKey }, the day it began on) and the row that carries
// the drop mark, with its side.
let dragState = null;
let dragOverItem = null;
let dragOverAfter = false;

function clearDragIndicators() {
  for (const row of taskListElement.querySelectorAll('.dragging, .drag-before, .drag-after')) {
    row.classList.remove('dragging', 'drag-before', 'drag-after');
  }
}

// Whether the day's list that the drag began on is still the shown one. Undo, redo, an import or
// another day put a list in its place whose tasks may hold the same ids: a drag over that list
// marks and drops nothing. Ticks, edits and moves change the list in place; deletes hand the drag
// on to the list they make (replaceShownTasks).
function dragListShown() {
  return dragState.tasks === currentTasks;
}

// The list that the day view's own edits put in place of the shown one, on the same day.
function replaceShownTasks(tasks) {
  if (dragState && dragListShown()) dragState.tasks = tasks;
  currentTasks = tasks;
}

// The dragged task's row as the list shows it now, or null. "Mark all" redraws the list under a
// held drag, so the row the drag began on may be gone; the task's new row takes its place.
function draggedRow() {
  if (!dragListShown()) return null;
  if (dragState.element.parentNode !== taskListElement) {
    dragState.element = findTaskRow(dragState.taskId) || dragState.element;
  }
  return dragState.element.parentNode === taskListElement ? dragState.element : null;
}

function getDropTarget(clientY) {
  if (!dragListShown()) return null;
  const dragged = draggedRow();
  const rows = taskRows();
  for (const row of rows) {
    if (row === dragged) continue;
    const box = row.getBoundingClientRect();
    if (clientY <= box.bottom) return { row, after: clientY > box.top + box.height / 2 };
  }
  const last = rows[rows.length - 1];
  if (!last || last === dragged) return null;
  return { row: last, after: true };
}

function markDropTarget(clientY) {
  const target = getDropTarget(clientY);
  if (!target) {
    clearDragIndicators();
    dragOverItem = null;
    dragOverAfter = false;
    return;
  }
  if (target.row === dragOverItem && target.after === dragOverAfter) return;
  clearDragIndicators();
  target.row.classList.add(target.after ? 'drag-after' : 'drag-before');
  dragOverItem = target.row;
  dragOverAfter = target.after;
}

function completeDrop(targetLi, insertAfter) {
  if (!dragState) return;
  const draggedId = dragState.taskId;
  const targetId = rowTaskId(targetLi);
  if (draggedId === targetId || !dragListShown()) return;
  const from = currentTasks.findIndex((t) => t.id === draggedId);
  // The day's list was replaced under the drag, and its task is no longer in it.
  if (from < 0) return;
  // The edit is its own step, before the move's.
  const row = draggedRow();
  if (row) endInlineEditIn(row);
  pushUndo();
  const [task] = currentTasks.splice(from, 1);
  const at = currentTasks.findIndex((t) => t.id === targetId);
  if (at < 0) currentTasks.push(task);
  else currentTasks.splice(insertAfter ? at + 1 : at, 0, task);
  setDateTasks(currentDateKey, currentTasks);

  if (!row) return;
  if (insertAfter) targetLi.after(row);
  else targetLi.before(row);
}

function dropAt(clientY) {
  clearDragIndicators();
  const target = getDropTarget(clientY);
  if (target) completeDrop(target.row, target.after);
  dragState = null;
  dragOverItem = null;
  dragOverAfter = false;
}

// The grip in the day list that the event's target lies in, or null.
function eventGrip(event) {
  const grip = event.target instanceof Element ? event.target.closest('.task-grip') : null;
  return grip && taskListElement.contains(grip) ? grip : null;
}

function gripTaskRow(grip) {
  const row = grip.closest('li');
  return row && row.parentNode === taskListElement && row.dataset.taskId !== undefined ? row : null;
}

function startDrag(row) {
  dragState = { taskId: rowTaskId(row), element: row, tasks: currentTasks };
}

function setupDragAndDrop() {
  taskListElement.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const grip = eventGrip(event);
    if (!grip) return;
    // No text selection and no change of focus while dragging.
    event.preventDefault();
    const row = gripTaskRow(grip);
    if (!row) return;
    startDrag(row);
    row.classList.add('dragging');
  });
  document.addEventListener('mousemove', (event) => {
    if (dragState) markDropTarget(event.clientY);
  });
  document.addEventListener('mouseup', (event) => {
    if (dragState) dropAt(event.clientY);
  });

  taskListElement.addEventListener('touchstart', (event) => {
    const grip = eventGrip(event);
    const row = grip && gripTaskRow(grip);
    if (row) startDrag(row);
  }, { passive: true });
  // Not passive: a finger dragging a grip must not scroll or zoom the page.
  taskListElement.addEventListener('touchmove', (event) => {
    if (!dragState) return;
    event.preventDefault();
    const touch = event.touches[0];
    if (!touch) return;
    const row = draggedRow();
    if (row && !row.classList.contains('dragging')) row.classList.add('dragging');
    markDropTarget(touch.clientY);
  }, { passive: false });
  // Not passive either: a tap that drops here must not also send the mouse events that a tap
  // stands for, or their press and release on the grip would drop the task a second time.
  taskListElement.addEventListener('touchend', (event) => {
    const touch = event.changedTouches[0];
    if (!dragState || !touch) return;
    if (event.cancelable) event.preventDefault();
    dropAt(touch.clientY);
  }, { passive: false });
}

// ---- Backup: export to and import from a JSON file ----

const BACKUP_VERSION = 2;
const IMPORT_CONFIRM_MESSAGE = 'Replace all data with the imported backup?';
const CREATED_SHAPE = /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/;
// A store nests five levels; imported members may bring more, within reason.
const MAX_BACKUP_DEPTH = 100;

function backupText() {
  return JSON.stringify({ version: BACKUP_VERSION, globalTaskIdCounter, store: backupStore() }, null, 2);
}

// The store as a backup holds it: what the page loads and shows, in the form that the import
// reads. Start-up takes stored values that the import refuses; those are written as the views read
// them, and a rule that falls on no day is left out. The store itself is not changed, and one that
// the import takes as it is goes out as it is.
function backupStore() {
  if (storeFault(store) === undefined) return store;
  const copy = {};
  for (const key of Object.keys(store)) {
    setOwnMember(copy, key, key === 'recurring' ? backupRules(store.recurring) : backupDay(store[key]));
  }
  return copy;
}

// A day without a list has none to show, as an empty one; the list takes its place as
// setDateTasks gives it.
function backupDay(entry) {
  const tasks = entry.tasks || [];
  if (tasks === entry.tasks && tasks.every(isValidTask)) return entry;
  return { ...entry, tasks: tasks.map((task) => (isValidTask(task) ? task : { ...task, text: shownText(task.text), completed: isTicked(task) })) };
}

function backupRules(rules) {
  const kept = [];
  for (const rule of rules || []) {
    if (isValidRule(rule)) {
      kept.push(rule);
      continue;
    }
    const start = ruleStart(rule);
    const created = start && backupDateKey(rule.created, start);
    // Seeding gives each occurrence the rule's text, which its row shows as shownText reads it.
    if (created) kept.push({ ...rule, text: shownText(rule.text), created });
  }
  return kept;
}

// A rule's first day as the import reads it: four digits of year, months and days padded. A day
// whose year has more digits, or is before year 0, cannot be written so; null.
function backupDateKey(stored, day) {
  if (typeof stored === 'string' && CREATED_SHAPE.test(stored)) return stored;
  const year = day.getFullYear();
  if (year < 0 || year > 9999) return null;
  return `${String(year).padStart(4, '0')}-${pad2(day.getMonth() + 1)}-${pad2(day.getDate())}`;
}

function exportData() {
  const url = URL.createObjectURL(new Blob([backupText()], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = `qiv-backup-${formatDateKey(new Date())}.json`;
  link.click();
  URL.revokeObjectURL(url);
}

// The file input of the newest import. It is in no document, and the engine may collect it, and
// its listener with it, while its picker stands open: the chosen file would then reach nothing.
let importInput = null;

function importData() {
  const input = document.createElement('input');
  importInput = input;
  input.type = 'file';
  // WebKitGTK's picker filters by media type alone: with only the extension it shows every file.
  input.accept = '.json,application/json';
  input.addEventListener('change', () => {
    if (importInput === input) importInput = null;
    const file = input.files && input.files[0];
    if (file) readBackupFile(file);
  });
  input.click();
}

function readBackupFile(file) {
  const reader = new FileReader();
  reader.addEventListener('load', () => {
    const checked = checkBackupText(reader.result);
    if (checked.reason !== undefined) {
      alert(`Invalid backup file: ${checked.reason}`);
      return;
    }
    showConfirmDialog(() => replaceStore(checked), IMPORT_CONFIRM_MESSAGE);
  });
  reader.addEventListener('error', () => alert('Failed to read the backup file.'));
  // Without a label the text is UTF-8 unless a byte-order mark names UTF-16; the mark is dropped.
  reader.readAsText(file);
}

function isValidRule(rule) {
  return isPlainObject(rule)
    && typeof rule.id === 'string'
    && typeof rule.text === 'string'
    && RULE_TYPES.includes(rule.type)
    && typeof rule.created === 'string'
    && CREATED_SHAPE.test(rule.created);
}

function isValidTask(task) {
  return isPlainObject(task)
    && typeof task.id === 'number'
    && typeof task.text === 'string'
    && typeof task.completed === 'boolean';
}

// The first fault of a parsed store in check order, or undefined when it has none.
function storeFault(candidate) {
  if (!isPlainObject(candidate)) return 'Invalid store data';
  if (Object.hasOwn(candidate, 'recurring')) {
    const rules = candidate.recurring;
    if (!Array.isArray(rules)) return 'recurring must be an array';
    if (!rules.every(isValidRule)) {
      return 'Invalid recurring entry: each needs id (string), text (string), type (daily/weekly/monthly/yearly), created (YYYY-MM-DD)';
    }
  }
  for (const key of Object.keys(candidate)) {
    if (key === 'recurring') continue;
    const entry = candidate[key];
    if (!isPlainObject(entry) || !Array.isArray(entry.tasks)) return 'Invalid date entry: missing tasks array';
    if (!entry.tasks.every(isValidTask)) {
      return `Invalid task in ${key}: each task needs id (number), text (string), completed (boolean)`;
    }
  }
  return undefined;
}

// How deep the lists and objects of a JSON text nest, brackets inside strings not counted. A
// string's end is found by the engine's own search, since most of a backup's text lies in strings;
// a quote after an odd run of backslashes is part of the string.
function nestingDepth(text) {
  let depth = 0;
  let deepest = 0;
  for (let i = 0; i < text.length; i += 1) {
    const c = text.charCodeAt(i);
    if (c === 0x22) {
      const open = i;
      for (;;) {
        i = text.indexOf('"', i + 1);
        if (i < 0) return deepest;
        if (text.charCodeAt(i - 1) !== 0x5c) break;
        let slashes = 1;
        while (i - 1 - slashes > open && text.charCodeAt(i - 1 - slashes) === 0x5c) slashes += 1;
        if (slashes % 2 === 0) break;
      }
    } else if (c === 0x5b || c === 0x7b) {
      depth += 1;
      if (depth > deepest) deepest = depth;
    } else if (c === 0x5d || c === 0x7d) {
      depth -= 1;
    }
  }
  return deepest;
}

// Reads a backup's text into { store, counter } ready to replace the data, or { reason }.
function checkBackupText(text) {
  // Deep nesting takes the engine seconds to read and every later save as long to write, or
  // makes the save throw; a store has no use for it, so it is refused before reading.
  if (nestingDepth(text) > MAX_BACKUP_DEPTH) return { reason: `nested more than ${MAX_BACKUP_DEPTH} levels deep` };
  let doc;
  try {
    doc = JSON.parse(text);
  } catch (err) {
    return { reason: err.message };
  }
  if (doc === null || typeof doc !== 'object') return { reason: 'Not a valid object' };
  const versioned = isPlainObject(doc) && doc.version === BACKUP_VERSION;
  const candidate = versioned ? doc.store : doc;
  const fault = storeFault(candidate);
  if (fault !== undefined) return { reason: fault };
  const largestId = giveImportedTasksOwnIds(candidate);
  let counter = versioned && typeof doc.globalTaskIdCounter === 'number' ? doc.globalTaskIdCounter : 0;
  if (!(counter < COUNTED_ID_LIMIT)) counter = 0;
  // A counter below the ids it came with would hand out ids that tasks already hold; one between
  // two whole numbers would hand out fractions.
  return { store: candidate, counter: Math.floor(Math.max(counter, largestId)) };
}

// Whether an imported task keeps its id, given the ids kept or given before it: a finite number up
// to the id limit that none of them holds. JSON reads a number too large for
// a double, such as -1e400, as an infinity, which would be written as null.
function keepsImportedId(id, seen) {
  return id <= COUNTED_ID_LIMIT && keepsStoredId(id, seen);
}

// An id that another task of the backup holds before it, one too large to count on, or one that is
// not finite gets a new id as the page's counter would give it, counting on from the largest id
// that can be counted on. Returns the counter after them, or 0.
function giveImportedTasksOwnIds(candidate) {
  // Ids that rise in store order, as the page hands them out, can hold no repeat: one pass.
  const rising = risingLargestId(candidate);
  if (rising !== null) return rising;
  let largest = 0;
  for (const key of Object.keys(candidate)) {
    for (const task of tasksIn(candidate, key) || []) {
      if (task.id > largest && task.id <= COUNTED_ID_LIMIT) largest = task.id;
    }
  }
  let counter = Math.floor(largest);
  const free = { held: null, cursor: 0 };
  giveTasksOwnIds(candidate, {
    keeps: keepsImportedId,
    newId: () => takeTaskId(counter, (id) => { counter = id; }, free, () => taskIdsHeldIn(candidate)),
  });
  return counter;
}

// The largest id when every task's id is above the one before it in store order and can be counted
// on (0 without tasks), or null when some id is not.
function risingLargestId(candidate) {
  let last = -Infinity;
  for (const key of Object.keys(candidate)) {
    const tasks = tasksIn(candidate, key);
    if (tasks === null) continue;
    for (let i = 0; i < tasks.length; i += 1) {
      const id = tasks[i].id;
      if (!(id > last && id <= COUNTED_ID_LIMIT)) return null;
      last = id;
    }
  }
  return last > 0 ? last : 0;
}

function replaceStore({ store: imported, counter }) {
  pushUndo();
  store = imported;
  globalTaskIdCounter = counter;
  pageFreeIds.held = null;
  syncDateKey();
  saveStore();
  if (currentView === 'day') loadDate(currentDateKey);
  renderCurrentView();
  updateDateDisplay();
  updateStats();
}

// ---- Theme: the light or dark palette, kept under "qiv-theme" ----

const THEME_STORAGE_KEY = 'qiv-theme';

// The theme is a preference: storage that refuses it must not stop the page.
function readStoredTheme() {
  try {
    return localStorage.getItem(THEME_STORAGE_KEY) || 'light';
  } catch {
    return 'light';
  }
}

function applyTheme(theme) {
  document.documentElement.setAttribute('data-theme', theme);
  const button = document.getElementById('theme-toggle');
  if (button) button.textContent = theme === 'dark' ? '\u2600' : '\u263E';
  try {
    localStorage.setItem(THEME_STORAGE_KEY, theme);
  } catch {
    // Applied for this run; the next start falls back to what was stored before.
  }
}

function toggleTheme() {
  const theme = document.documentElement.getAttribute('data-theme') || 'light';
  applyTheme(theme === 'dark' ? 'light' : 'dark');
}

function setupTheme() {
  applyTheme(readStoredTheme());
  document.getElementById('theme-toggle').addEventListener('click', toggleTheme);
}

// ---- Start-up ----

newTaskInput.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') addTask();
});
prevButton.addEventListener('click', () => changePeriod('prev'));
nextButton.addEventListener('click', () => changePeriod('next'));
addTaskButton.addEventListener('click', addTask);
for (const tab of document.querySelectorAll('.view-tab')) {
  tab.addEventListener('click', () => switchView(tab.dataset.view));
}
setupContextMenu();
setupConfirmDialog();
setupDragAndDrop();
setupKeyboardShortcuts();
setupViews();
// Leaving the page (a reload, or the window closing, which runs beforeunload only) ends an open
// edit by its own rule and writes what still waits for its frame.
function leavePage() {
  endOpenInlineEdit();
  flushStore();
}
window.addEventListener('beforeunload', leavePage);
window.addEventListener('pagehide', leavePage);
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') flushStore();
});

setupTheme();

store = loadStore();
syncDateKey();
loadDate(currentDateKey);
updateDateDisplay();
updateStats();
renderCurrentView();
// A missing toolbar button is skipped: the page still starts.
function wireToolbarButton(id, handler) {
  const button = document.getElementById(id);
  if (button) button.addEventListener('click', () => handler());
}
wireToolbarButton('undo-btn', undo);
wireToolbarButton('redo-btn', redo);
wireToolbarButton('clear-completed-btn', clearCompletedTasks);
wireToolbarButton('mark-all-btn', markAllDone);
wireToolbarButton('export-btn', exportData);
wireToolbarButton('import-btn', importData);
// The first step or write of a large store then costs nothing inside the user's click. It waits
// for the frame after the first one, so that the first frame with the day's list comes first.
requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(takeMembers, 0)));
