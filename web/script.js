'use strict';

// ---- State and store: the tasks of every day, kept in localStorage ----

const STORAGE_KEY = 'qiv-store';
const CORRUPTED_BACKUP_KEY = 'qiv-corrupted-backup';
const MAX_UNDO = 50;

let store = {};
let currentDate = new Date();
let currentDateKey = '';
let currentTasks = [];
let selectedTaskId = null;
let isConfirmOpen = false;
let currentView = 'day';
let globalTaskIdCounter = 0;
let undoStack = [];
let redoStack = [];
let saveScheduled = false;
// The stored text while the store is unchanged since it was read or written: a free snapshot.
let savedStoreText = null;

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

// Local midnight of a DateKey; an Invalid Date for anything that is not one.
function parseDateKey(dateKey) {
  if (typeof dateKey !== 'string') return new Date(NaN);
  const [year, month, day] = dateKey.split('-').map(Number);
  // The Date constructor reads the years 0 to 99 as 1900 to 1999; setFullYear takes them as given.
  const date = new Date(2000, 0, 1);
  date.setFullYear(year, month - 1, day);
  return date;
}

function daysInMonth(year, monthIndex) {
  return new Date(year, monthIndex + 1, 0).getDate();
}

function isPlainObject(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isListOfObjects(value) {
  return Array.isArray(value) && value.every(isPlainObject);
}

// The store's shape, checked in one pass that also finds the largest task id.
// Returns that id (0 without tasks), or -1 when the value is not a store.
function checkStoreShape(value) {
  if (!isPlainObject(value)) return -1;
  let largestId = 0;
  for (const key in value) {
    const member = value[key];
    if (key === 'recurring') {
      if (member != null && !isListOfObjects(member)) return -1;
      continue;
    }
    if (!isPlainObject(member)) return -1;
    const tasks = member.tasks;
    if (tasks == null) continue;
    if (!Array.isArray(tasks)) return -1;
    for (let i = 0; i < tasks.length; i += 1) {
      const task = tasks[i];
      if (!isPlainObject(task)) return -1;
      const id = Number(task.id);
      if (id > largestId && Number.isFinite(id)) largestId = id;
    }
  }
  return largestId;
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
  const largestId = checkStoreShape(parsed);
  if (largestId < 0) {
    try {
      localStorage.setItem(CORRUPTED_BACKUP_KEY, text);
    } catch {
      // The alert still tells the user; there is nowhere else to keep the copy.
    }
    alert(`Stored data was corrupted and has been reset. Use Import to restore from "${CORRUPTED_BACKUP_KEY}" in localStorage if needed.`);
    return {};
  }
  if (largestId > globalTaskIdCounter) globalTaskIdCounter = largestId;
  savedStoreText = text;
  return parsed;
}

// Writing a large store takes tens of milliseconds, so a change is written just after the frame
// that shows it, and changes made within one frame share one write. Leaving the page writes at once.
function saveStore() {
  savedStoreText = null;
  if (saveScheduled) return;
  saveScheduled = true;
  requestAnimationFrame(() => setTimeout(flushStore, 0));
  // Frames stop while the window is hidden; the write must not wait for them.
  setTimeout(flushStore, 250);
}

function flushStore() {
  if (!saveScheduled) return;
  saveScheduled = false;
  const text = JSON.stringify(store);
  try {
    localStorage.setItem(STORAGE_KEY, text);
  } catch (err) {
    console.error('Failed to save to localStorage', err);
    alert('Failed to save data. Your storage may be full.');
    return;
  }
  savedStoreText = text;
  updateStats();
}

function nextTaskId() {
  globalTaskIdCounter += 1;
  return globalTaskIdCounter;
}

function generateRecurringId() {
  const id = `r_${recurringIdCounter}`;
  recurringIdCounter += 1;
  return id;
}

function getDateTasks(dateKey) {
  const entry = store[dateKey];
  return entry && Array.isArray(entry.tasks) ? entry.tasks : null;
}

function setDateTasks(dateKey, tasks) {
  // Spreading keeps the entry's other members and their order; a new day is appended.
  store[dateKey] = { ...store[dateKey], tasks };
  saveStore();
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
  savedStoreText = null;
  const entry = store[dateKey];
  if (!entry) {
    store[dateKey] = { tasks: [], suppressed: {} };
  } else if (!entry.suppressed) {
    entry.suppressed = {};
  }
  ensureRecurringSeeded(dateKey);
}

function isRecurringApplicable(rec, dateKey) {
  // A stored rule without an id or a readable first day falls on no day; without an id,
  // nothing would tell its occurrences apart and every opening would add another.
  if (typeof rec.id !== 'string') return false;
  const day = parseDateKey(dateKey);
  const created = parseDateKey(rec.created);
  if (Number.isNaN(day.getTime()) || Number.isNaN(created.getTime())) return false;
  if (day < created) return false;
  switch (rec.type) {
    case 'daily':
      return true;
    case 'weekly':
      return day.getDay() === created.getDay();
    case 'monthly':
      return day.getDate() === Math.min(created.getDate(), daysInMonth(day.getFullYear(), day.getMonth()));
    case 'yearly':
      return day.getMonth() === created.getMonth() && day.getDate() === created.getDate();
    default:
      return false;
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
  if (added) saveStore();
}

function createTaskWithRecurrence(dateKey, text, recurrenceType) {
  let rule = null;
  if (recurrenceType && recurrenceType !== 'none') {
    rule = { id: generateRecurringId(), text, type: recurrenceType, created: dateKey };
    if (!Array.isArray(store.recurring)) store.recurring = [];
    store.recurring.push(rule);
    saveStore();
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
  savedStoreText = null;
  const entry = store[dateKey];
  if (!isPlainObject(entry.suppressed)) entry.suppressed = {};
  // Defined, not assigned: a rule id such as "__proto__" must still become a member of the map.
  Object.defineProperty(entry.suppressed, task.recurringId, { value: true, writable: true, enumerable: true, configurable: true });
}

function getDayCompletion(dateKey) {
  const tasks = getDateTasks(dateKey);
  if (!tasks || tasks.length === 0) return null;
  return tasks.filter((t) => t.completed === true).length / tasks.length;
}

// A snapshot keeps the store as its JSON text and reads it back only when asked, so that recording
// one costs no copy of the objects and each reading is a fresh deep copy that shares nothing.
function makeSnapshot(text, dateKey) {
  return {
    get store() { return JSON.parse(text); },
    dateKey,
  };
}

function pushUndo() {
  if (undoStack.length >= MAX_UNDO) undoStack.shift();
  const text = savedStoreText !== null ? savedStoreText : JSON.stringify(store);
  undoStack.push(makeSnapshot(text, currentDateKey));
  redoStack = [];
}

// ---- Page frame: views, the viewed period, the date and streak lines, the dialog ----

const VIEWS = ['day', 'week', 'month', 'year'];
const DEFAULT_CONFIRM_MESSAGE = 'This action cannot be undone.';

// The action the confirm button runs, kept until the next request replaces it.
let _onConfirm = null;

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
      const target = new Date(currentDate.getFullYear(), currentDate.getMonth() + step, 1);
      const day = Math.min(currentDate.getDate(), daysInMonth(target.getFullYear(), target.getMonth()));
      currentDate = new Date(target.getFullYear(), target.getMonth(), day);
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

function calculateStreak(dateKey) {
  let count = 0;
  let cursor = parseDateKey(dateKey);
  for (;;) {
    const tasks = getDateTasks(formatDateKey(cursor));
    if (!tasks || tasks.length === 0 || !tasks.every((t) => t.completed)) return count;
    count += 1;
    cursor = addDays(cursor, -1);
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
  confirmCancel.focus();
  document.addEventListener('keydown', handleConfirmKeydown);
}

function hideConfirmDialog() {
  isConfirmOpen = false;
  confirmOverlay.hidden = true;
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

function createTaskElement(task) {
  const row = document.createElement('li');
  row.dataset.taskId = task.id;

  const checkbox = document.createElement('input');
  checkbox.type = 'checkbox';
  checkbox.id = `task-${task.id}`;
  checkbox.checked = task.completed === true;

  const label = document.createElement('label');
  label.htmlFor = checkbox.id;
  label.textContent = task.text;

  const grip = document.createElement('span');
  grip.className = 'task-grip';
  grip.setAttribute('aria-label', `Reorder "${task.text}"`);
  grip.title = 'Drag to reorder, or select this task and press Alt+↑/↓';

  const deleteButton = document.createElement('button');
  deleteButton.className = 'task-delete';
  deleteButton.textContent = '\u00D7';
  deleteButton.setAttribute('aria-label', `Remove "${task.text}"`);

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

  if (task.completed === true) row.classList.add('completed');
  row.append(grip, checkbox, label);
  const rule = task.recurringId && Array.isArray(store.recurring)
    ? store.recurring.find((r) => r.id === task.recurringId)
    : undefined;
  if (rule) row.append(createRecurringBadge(rule));
  row.append(deleteButton);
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
  task.completed = !task.completed;
  setDateTasks(currentDateKey, currentTasks);
  const row = findTaskRow(id);
  if (row) {
    row.querySelector('input[type="checkbox"]').checked = task.completed;
    row.classList.toggle('completed', task.completed);
  }
}

function removeTask(id) {
  suppressRecurringOnDate(currentDateKey, id);
  currentTasks = currentTasks.filter((t) => t.id !== id);
  setDateTasks(currentDateKey, currentTasks);
  const row = findTaskRow(id);
  if (row) row.remove();
  showEmptyStateIfEmpty();
}

// ---- Backup: export to and import from a JSON file ----

const BACKUP_VERSION = 2;
const IMPORT_CONFIRM_MESSAGE = 'Replace all data with the imported backup?';
const RULE_TYPES = ['daily', 'weekly', 'monthly', 'yearly'];
const CREATED_SHAPE = /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/;
// From here on adding one no longer gives a new number, so the counter could not hand out ids.
const FIRST_UNCOUNTABLE_ID = 2 ** 53;
// A store nests five levels; imported members may bring more, within reason.
const MAX_BACKUP_DEPTH = 100;

function backupText() {
  return JSON.stringify({ version: BACKUP_VERSION, globalTaskIdCounter, store }, null, 2);
}

function exportData() {
  const url = URL.createObjectURL(new Blob([backupText()], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = `qiv-backup-${formatDateKey(new Date())}.json`;
  link.click();
  URL.revokeObjectURL(url);
}

function importData() {
  const input = document.createElement('input');
  input.type = 'file';
  // WebKitGTK's picker filters by media type alone: with only the extension it shows every file.
  input.accept = '.json,application/json';
  input.addEventListener('change', () => {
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

// How deep the lists and objects of a JSON text nest, brackets inside strings not counted.
function nestingDepth(text) {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i += 1) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 0x5c) i += 1;
      else if (c === 0x22) inString = false;
    } else if (c === 0x22) {
      inString = true;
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
  const largestId = giveTasksOwnIds(candidate);
  let counter = versioned && typeof doc.globalTaskIdCounter === 'number' ? doc.globalTaskIdCounter : 0;
  if (!(counter < FIRST_UNCOUNTABLE_ID - 1)) counter = 0;
  // A counter below the ids it came with would hand out ids that tasks already hold.
  return { store: candidate, counter: Math.max(counter, largestId) };
}

// Rows, ticks and deletes find a task by its id, so two tasks must never share one. A repeated id
// or one too large to count on gets a new id above all others. Returns the largest id, or 0.
function giveTasksOwnIds(candidate) {
  const tasksOf = (key) => (key === 'recurring' ? [] : candidate[key].tasks);
  const keys = Object.keys(candidate);
  let largest = 0;
  for (const key of keys) {
    for (const task of tasksOf(key)) {
      if (task.id > largest && task.id < FIRST_UNCOUNTABLE_ID) largest = task.id;
    }
  }
  const seen = new Set();
  for (const key of keys) {
    for (const task of tasksOf(key)) {
      if (seen.has(task.id) || !(task.id < FIRST_UNCOUNTABLE_ID)) {
        largest = Math.floor(largest) + 1;
        task.id = largest;
      }
      seen.add(task.id);
    }
  }
  return largest;
}

function replaceStore({ store: imported, counter }) {
  pushUndo();
  store = imported;
  globalTaskIdCounter = counter;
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
setupConfirmDialog();
window.addEventListener('pagehide', flushStore);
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
for (const [id, handler] of [['export-btn', exportData], ['import-btn', importData]]) {
  const button = document.getElementById(id);
  if (button) button.addEventListener('click', handler);
}
