// The run folder in the browser, set up before main: /run/bin holds the
// resource images shipped with the page (bin/files.txt lists them) and the work
// files kept from the last visit; images/ and extimgs/ hold the user's files.
// Each file is stored in IndexedDB on its own when this tab writes, replaces or
// removes it, never as a copy of the whole folder, so a tab never deletes what
// another tab stored. The work files (the stroke log) are stored under kept/,
// the log by its new part only. Tabs tell each other of their changes.
// Runs inside the module's scope (--pre-js).
Module.preRun = [].concat(Module.preRun || [], prepareRunFolder);

// From page-facts.js, which the page loads first.
const kRunFolder = pixelmoorFacts.runFolder;
const kUserFolders = [pixelmoorFacts.drawingsFolder, pixelmoorFacts.rasterFolder];
const kLogPath = 'kept/savebuf.buf';
const kLogTailKey = 'pixelmoor-log-tail';
let shippedFiles = new Set();
let ready = false;
let db = null;              // the store, null when the browser keeps nothing
let editing = true;         // false once another tab took the run folder over
const known = new Map();    // stored path -> {mtime, size} as stored or received last
const refused = new Map();  // stored path -> why the storage refused it
let logHead = null;         // the log's first bytes as stored, to tell a rewrite from an append
let logStored = 0;          // bytes of the log the store has confirmed
const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('pixelmoor-files') : null;

const runPath = path => kRunFolder + '/' + path;
const problem = text => { if (Module.pixelmoorStorageProblem) Module.pixelmoorStorageProblem(text); };
const filesShown = changed => { if (Module.pixelmoorOnFiles) Module.pixelmoorOnFiles(changed); };

function prepareRunFolder() {
  addRunDependency('run-folder');
  FS.mkdir(kRunFolder);
  for (const d of ['bin', 'kept', ...kUserFolders]) FS.mkdir(runPath(d));
  Promise.all([fetchResources(), holdRunFolder().then(openStore).then(loadStore)])
    .then(() => {
      for (const n of filesOf(runPath('kept'))) FS.writeFile(runPath('bin/' + n), FS.readFile(runPath('kept/' + n)));
      ready = true;
      removeRunDependency('run-folder');
    })
    .catch(e => {
      Module.printErr('The run folder could not be prepared: ' + e);
      if (Module.pixelmoorFailed) Module.pixelmoorFailed(String(e));
    });
}

// One editing tab at a time, as the folder lock of the desktop program: the
// tab holds the lock while it runs. A later tab waits, offering to take over;
// the first tab then keeps its log and stops editing, and says when it has.
const kLockName = 'pixelmoor-run-folder';
function holdRunFolder() {
  if (!navigator.locks) return Promise.resolve();
  return new Promise(resolve => {
    const holding = () => {
      resolve();
      return new Promise(() => {});  // held until the tab goes or another takes over
    };
    const lost = () => {
      Module.pixelmoorStopEditing().finally(() => tell({released: true}));
      if (Module.pixelmoorTakenOver) Module.pixelmoorTakenOver();
    };
    // A reload's old document may let go a moment after the new one asks.
    const ask = tries => navigator.locks.request(kLockName, {ifAvailable: true}, lock => {
      if (lock) return holding();
      if (tries > 0) {
        setTimeout(() => ask(tries - 1), 250);
        return undefined;
      }
      const takeOver = () => navigator.locks.request(kLockName, {steal: true}, async () => {
        await new Promise(released => {
          const timer = setTimeout(released, 2000);
          if (channel) channel.addEventListener('message', e => {
            if (e.data && e.data.released) { clearTimeout(timer); released(); }
          });
        });
        return holding();
      }).catch(lost);
      if (Module.pixelmoorInOtherTab) Module.pixelmoorInOtherTab(takeOver);
      else takeOver();
      return undefined;
    }).catch(lost);
    ask(2);
  });
}

// A resource image that does not arrive is left out, as the native program
// skips a missing one.
async function fetchResources() {
  const list = await fetch('bin/files.txt').then(r => {
    if (!r.ok) throw new Error('bin/files.txt: ' + r.status);
    return r.text();
  });
  const names = list.split('\n').filter(n => n.length > 0);
  shippedFiles = new Set(names);
  let arrived = 0;
  const progress = () => { if (Module.pixelmoorProgress) Module.pixelmoorProgress('Loading Pixelmoor… pictures ' + arrived + ' of ' + names.length); };
  progress();
  await Promise.all(names.map(async name => {
    try {
      const r = await fetch('bin/' + name);
      if (!r.ok) throw new Error('status ' + r.status);
      FS.writeFile(runPath('bin/' + name), new Uint8Array(await r.arrayBuffer()));
    } catch (e) {
      console.warn('bin/' + name + ' left out: ' + e);
    }
    ++arrived;
    progress();
  }));
}

const request = r => new Promise((resolve, reject) => {
  r.onsuccess = () => resolve(r.result);
  r.onerror = () => reject(r.error);
});

// Settles when the transaction is committed; rejects with the reason when it
// is aborted (a full quota aborts it after every request succeeded).
const committed = tx => new Promise((resolve, reject) => {
  tx.oncomplete = () => resolve();
  tx.onabort = tx.onerror = () => reject(tx.error || new DOMException('aborted', 'AbortError'));
});

// Without IndexedDB (blocked site data, some private windows) the program still
// runs, but keeps nothing past the visit; the page says so.
async function openStore() {
  try {
    const open = indexedDB.open('pixelmoor', 1);
    open.onupgradeneeded = () => {
      open.result.createObjectStore('files');
      open.result.createObjectStore('appends');  // [path, offset] -> bytes
    };
    db = await request(open);
  } catch (e) {
    db = null;
    problem('This browser keeps no files for this page (' + describe(e) + '): your drawings last only until the tab ' +
            'closes. Download them from the list.');
  }
}

async function loadStore() {
  if (!db) return;
  const tx = db.transaction(['files', 'appends'], 'readonly');
  const files = tx.objectStore('files'), appends = tx.objectStore('appends');
  const all = await Promise.all([
    request(files.getAllKeys()), request(files.getAll()), request(appends.getAllKeys()), request(appends.getAll())]);
  const paths = all[0], contents = await Promise.all(all[1].map(bytesOfValue)), appendKeys = all[2], appendBytes = all[3];
  const bytesOf = new Map(paths.map((p, i) => [p, contents[i]]));
  appendKeys.forEach((key, i) => { bytesOf.set(key[0], joined(bytesOf.get(key[0]), key[1], appendBytes[i])); });
  // The log's part written while the tab went away, kept synchronously there.
  let tail = null;
  try { tail = JSON.parse(localStorage.getItem(kLogTailKey) || 'null'); } catch { /* none */ }
  if (tail) bytesOf.set(kLogPath, joined(bytesOf.get(kLogPath), tail.offset, latin1Bytes(tail.text)));
  // (No destructuring here: the build's old JavaScript minifier mangles it.)
  for (const p of bytesOf.keys()) {
    if (!isStoredPath(p)) continue;
    FS.writeFile(runPath(p), bytesOf.get(p));
    remember(p);
  }
  if (bytesOf.has(kLogPath)) {
    const log = bytesOf.get(kLogPath);
    logHead = log.slice(0, 64);
    logStored = tail ? tail.offset : log.length;
    if (tail) storeLogPart(log, tail.offset);
  }
}

// Appends `part`, which starts at `offset`, to `bytes` (overlaps counted once).
function joined(bytes, offset, part) {
  bytes = bytes || new Uint8Array(0);
  if (offset > bytes.length) return bytes;  // a gap: the part after it is of no use
  const out = new Uint8Array(Math.max(bytes.length, offset + part.length));
  out.set(bytes);
  out.set(part, offset);
  return out;
}

const latin1Bytes = text => Uint8Array.from(text, c => c.charCodeAt(0));
const latin1Text = bytes => {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return s;
};

// A file right inside kept/ or a user folder.
const isStoredPath = p => {
  const slash = p.indexOf('/'), name = p.slice(slash + 1);
  return slash > 0 && [...kUserFolders, 'kept'].includes(p.slice(0, slash)) && name !== '' && !name.includes('/') &&
         name !== '.' && name !== '..';
};

function filesOf(folder) {
  return FS.readdir(folder).filter(n => n !== '.' && n !== '..' && FS.isFile(FS.stat(folder + '/' + n).mode));
}

function stamp(p) {
  const st = FS.stat(runPath(p));
  return {mtime: st.mtime.getTime(), size: st.size};
}

function remember(p) { known.set(p, stamp(p)); }

function describe(e) {
  const name = e && e.name;
  if (name === 'QuotaExceededError') return 'the browser\'s storage for this page is full';
  if (name === 'SecurityError' || name === 'InvalidStateError') return 'site data is blocked for this page';
  if (name === 'DataCloneError' || name === 'DataError') return 'the file is too large for the browser\'s storage';
  if (name === 'UnknownError') return 'the browser\'s storage failed (' + (e.message || 'unknown error') + ')';
  return String((e && e.message) || e);
}

function refuse(p, e) {
  const why = describe(e);
  refused.set(p, why);  // tried again at its next change
  if (!p.startsWith('kept/')) {
    problem('Could not keep ' + p + ' in this browser: ' + why + '. It stays on the page until the tab closes: ' +
            'download it from the list.');
  } else {
    problem('Could not keep the painting log in this browser: ' + why + '. Save and download your drawing.');
  }
}

function tell(message) {
  try { if (channel) channel.postMessage(message); } catch { /* the other tabs catch up at their next load */ }
}

// Files from this size on are stored and sent to the other tabs as a Blob:
// copying the bytes into one is several times quicker than the store's and the
// channel's own copies, which would hold up the tab for a large file.
const kBlobBytes = 1 << 20;

// The file's bytes without a copy where the in-memory file system lends them.
function fileView(p) {
  if (typeof MEMFS === 'object' && MEMFS.getFileDataAsTypedArray) return MEMFS.getFileDataAsTypedArray(FS.lookupPath(runPath(p)).node);
  return FS.readFile(runPath(p));
}

// What the store gives back: bytes, or a Blob for a large file.
const bytesOfValue = value => (value instanceof Blob ? value.arrayBuffer().then(b => new Uint8Array(b)) : value);

// One file written or replaced: its own transaction.
async function storeFile(p) {
  const view = fileView(p);
  const bytes = view.length >= kBlobBytes ? new Blob([view]) : view.slice();
  const tx = db.transaction(['files', 'appends'], 'readwrite');
  tx.objectStore('files').put(bytes, p);
  tx.objectStore('appends').delete(IDBKeyRange.bound([p, 0], [p, Infinity]));
  await committed(tx);
  refused.delete(p);
  if (!p.startsWith('kept/')) tell({path: p, bytes});
}

async function removeFile(p) {
  const tx = db.transaction(['files', 'appends'], 'readwrite');
  tx.objectStore('files').delete(p);
  tx.objectStore('appends').delete(IDBKeyRange.bound([p, 0], [p, Infinity]));
  await committed(tx);
  refused.delete(p);
  if (!p.startsWith('kept/')) tell({path: p, bytes: null});
}

async function storeLogPart(log, offset) {
  const tx = db.transaction('appends', 'readwrite');
  tx.objectStore('appends').put(log.slice(offset), [kLogPath, offset]);
  await committed(tx);
  logStored = Math.max(logStored, log.length);
  if (logStored >= log.length) clearLogTail();
}

function clearLogTail() {
  try { localStorage.removeItem(kLogTailKey); } catch { /* nothing kept there */ }
}

// The work files of bin/ (not the shipped images) go to kept/; the log's new
// records only are added when it grew.
function keepWorkFiles(jobs) {
  const bin = runPath('bin');
  const names = new Set(filesOf(bin).filter(n => !shippedFiles.has(n)));
  for (const n of names) {
    const p = 'kept/' + n, was = known.get(p), now = stamp('bin/' + n);
    if (was && was.mtime === now.mtime && was.size === now.size) continue;
    const bytes = FS.readFile(bin + '/' + n);
    FS.writeFile(runPath(p), bytes);
    known.set(p, now);
    if (p === kLogPath) jobs.push(keepLog(bytes, was));
    else jobs.push(storeFile(p).catch(e => refuse(p, e)));
  }
  for (const p of [...known.keys()].filter(p => p.startsWith('kept/') && !names.has(p.slice(5)))) {
    known.delete(p);
    FS.unlink(runPath(p));
    if (p === kLogPath) { logHead = null; logStored = 0; clearLogTail(); }
    jobs.push(removeFile(p).catch(e => refuse(p, e)));
  }
}

function keepLog(log, was) {
  const head = log.slice(0, 64);
  const grew = was && logHead && log.length > was.size && was.size >= logStored &&
               head.length >= logHead.length && logHead.every((b, i) => head[i] === b);
  const from = grew ? logStored : 0;
  logHead = head;
  if (!db) return Promise.resolve();
  if (!grew) logStored = 0;
  const job = grew ? storeLogPart(log, from) : storeFile(kLogPath).then(() => { logStored = log.length; clearLogTail(); });
  return job.catch(e => refuse(kLogPath, e));
}

// Stores what changed in images/ and extimgs/ since the last look: new and
// changed files, and the files this tab removed.
function storeUserFiles(jobs, changed) {
  for (const folder of kUserFolders) {
    const names = new Set(filesOf(runPath(folder)));
    for (const n of names) {
      const p = folder + '/' + n, was = known.get(p), now = stamp(p);
      if (was && was.mtime === now.mtime && was.size === now.size) continue;
      known.set(p, now);
      changed.push(p);
      if (db) jobs.push(storeFile(p).catch(e => refuse(p, e)));
    }
    for (const p of [...known.keys()].filter(p => p.startsWith(folder + '/') && !names.has(p.slice(folder.length + 1)))) {
      known.delete(p);
      changed.push(p);
      if (db) jobs.push(removeFile(p).catch(e => refuse(p, e)));
    }
  }
}

let pending = Promise.resolve();

// Looks for changed files and stores them; resolves once they are stored (or refused).
function syncRunFolder() {
  if (!ready || !editing) return pending;
  const jobs = [], changed = [];
  keepWorkFiles(jobs);
  storeUserFiles(jobs, changed);
  if (changed.length > 0) filesShown(changed);
  if (jobs.length === 0) return pending;
  const all = Promise.all(jobs);
  pending = Promise.all([pending, all]).then(() => {});
  return all;
}

// A change another tab stored: shown here at once, and not stored again. A
// large file comes as a Blob; the changes are taken in the order they came.
let received = Promise.resolve();
if (channel) {
  channel.onmessage = e => {
    const data = e.data;
    if (!ready || !data || typeof data.path !== 'string' || !isStoredPath(data.path) || data.path.startsWith('kept/')) return;
    const p = data.path;
    const bytes = data.bytes ? Promise.resolve(bytesOfValue(data.bytes)) : null;
    received = received.then(async () => {
      if (bytes) {
        FS.writeFile(runPath(p), await bytes, {canOwn: true});
        remember(p);
      } else if (FS.analyzePath(runPath(p)).exists) {
        FS.unlink(runPath(p));
        known.delete(p);
      }
      filesShown([p]);
    }).catch(error => Module.printErr('A change from another tab was not taken: ' + error));
  };
}

// The log's part the store has not confirmed yet goes, synchronously, where a
// reload finds it: a reload right after a press loses nothing.
function keepLogNow() {
  if (!ready || !editing) return;
  if (Module._pixelmoorFlushLog) Module._pixelmoorFlushLog();
  syncRunFolder();
  const log = runPath('bin/savebuf.buf');
  if (!FS.analyzePath(log).exists) return;
  const bytes = FS.readFile(log);
  if (bytes.length <= logStored) return;
  try {
    localStorage.setItem(kLogTailKey, JSON.stringify({offset: logStored, text: latin1Text(bytes.subarray(logStored))}));
  } catch { /* the store's own write may still arrive */ }
}

Module.pixelmoorFilesChanged = syncRunFolder;
addEventListener('pagehide', keepLogNow);
document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') keepLogNow(); });
// Resolves once every change so far is in the browser's storage (or refused).
Module.pixelmoorSynced = () => { syncRunFolder(); return pending; };
Module.pixelmoorRunFolder = kRunFolder;
// The user's files on the page: stored, or refused by the storage.
Module.pixelmoorStoredFiles = () => [...known.keys()].filter(p => !p.startsWith('kept/')).sort();
Module.pixelmoorRefused = () => new Map(refused);
Module.pixelmoorStorageWorks = () => db !== null;
// Removes a user file here and in the store.
Module.pixelmoorRemoveFile = p => {
  if (!isStoredPath(p) || p.startsWith('kept/') || !FS.analyzePath(runPath(p)).exists) return Promise.resolve();
  FS.unlink(runPath(p));
  return syncRunFolder();
};
// Another tab took the run folder: the log is kept, and this tab stores nothing more.
Module.pixelmoorStopEditing = () => {
  keepLogNow();
  editing = false;
  return pending;
};
