'use strict';
// Downloads and file pickers are not driven through the page facade: these hooks catch the
// export's download link and hand the import's file input a file, inside the page itself.

// Run once a page is open: the export link's click records its name, type and bytes instead of
// downloading, and the import's file input records itself instead of opening the picker.
function hookBackupFiles(app) {
  return app.evaluate(() => {
    const urls = new Map();
    window.__qivBackup = { events: [], downloads: [], inputs: [], reads: 0 };
    const state = window.__qivBackup;
    const realCreate = URL.createObjectURL;
    URL.createObjectURL = function createObjectURL(blob) {
      const url = realCreate.call(URL, blob);
      urls.set(url, blob);
      state.events.push('create');
      return url;
    };
    const realRevoke = URL.revokeObjectURL;
    URL.revokeObjectURL = function revokeObjectURL(url) {
      state.events.push(urls.has(url) ? 'revoke' : 'revoke other');
      return realRevoke.call(URL, url);
    };
    const realAnchorClick = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function click() {
      if (!urls.has(this.href)) return realAnchorClick.call(this);
      state.events.push('click');
      state.downloads.push({ at: performance.now(), name: this.download, inDocument: this.isConnected, target: this.target, blob: urls.get(this.href) });
      return undefined;
    };
    const realInputClick = HTMLInputElement.prototype.click;
    HTMLInputElement.prototype.click = function click() {
      if (this.type !== 'file') return realInputClick.call(this);
      state.inputs.push(this);
      return undefined;
    };
    // Chooses a file made of `parts` (or none) in the newest file input, as the picker would.
    state.choose = (parts, name = 'backup.json') => {
      const files = new DataTransfer();
      if (parts) files.items.add(new File(parts, name, { type: 'application/json' }));
      const input = state.inputs.at(-1);
      input.files = files.files;
      input.dispatchEvent(new Event('change'));
    };
    const realRead = FileReader.prototype.readAsText;
    FileReader.prototype.readAsText = function readAsText(...args) {
      this.addEventListener('loadend', () => { state.reads += 1; });
      return realRead.apply(this, args);
    };
  });
}

// Clicks Export and gives back what the link offered: { name, type, bytes, inDocument, events },
// or { events, downloads } when the click did not offer exactly one download.
async function exportBackup(app) {
  await app.page.click('#export-btn');
  return app.evaluate(async () => {
    const state = window.__qivBackup;
    const downloads = state.downloads.splice(0);
    const events = state.events.splice(0);
    const download = downloads[0];
    if (downloads.length !== 1) return { events, downloads: downloads.length };
    const bytes = Array.from(new Uint8Array(await download.blob.arrayBuffer()));
    return { name: download.name, type: download.blob.type, bytes, inDocument: download.inDocument, target: download.target, events };
  });
}

// Clicks Import and chooses a file holding `content` (text, written as UTF-8, or a list of bytes),
// then waits until the page has read it. `content` null chooses nothing.
async function importBackup(app, content, name = 'backup.json') {
  await app.page.click('#import-btn');
  const bytes = content === null ? null : Array.isArray(content) ? content : Array.from(Buffer.from(content, 'utf8'));
  await app.evaluate(({ bytes: chosen, name: fileName }) => {
    window.__qivBackup.choose(chosen && [new Uint8Array(chosen)], fileName);
  }, { bytes, name });
  if (bytes !== null) await waitForRead(app);
}

// Reading and parsing a file of tens of megabytes takes a loaded machine a minute or more.
const LARGE_READ_TIMEOUT_MS = 300000;

// Waits until the page has read the chosen file and acted on it; `large` for a file of tens of
// megabytes, which may take far longer than the usual limit of a wait.
async function waitForRead(app, { large = false } = {}) {
  await app.page.waitForFunction(() => window.__qivBackup.reads > 0, undefined, large ? { timeout: LARGE_READ_TIMEOUT_MS } : {});
  await app.evaluate(() => { window.__qivBackup.reads = 0; });
}

// What an import may not change before it is confirmed: storage, the page, and the history.
async function pageState(app) {
  return {
    stored: await app.storageText('qiv-store'),
    rows: await app.rows(),
    dateLine: await app.dateLine(),
    streak: await app.streak(),
    state: await app.evaluate(() => ({
      counter: globalTaskIdCounter,
      undo: undoStack.length,
      redo: redoStack.length,
      view: currentView,
      day: currentDateKey,
      confirmOpen: isConfirmOpen,
    })),
  };
}

module.exports = { hookBackupFiles, exportBackup, importBackup, waitForRead, pageState };
