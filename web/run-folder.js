// The run folder in the browser, set up before main: /run/bin holds the
// resource images shipped with the page (bin/files.txt lists them); images/ and
// extimgs/ live in the browser's IndexedDB, and so does kept/, a copy of the work
// files the program keeps in bin/ (the stroke log), so that a reload finds them.
// Runs inside the module's scope (--pre-js).
Module.preRun = [].concat(Module.preRun || [], prepareRunFolder);

const kRunFolder = '/run';
const kStoredFolders = ['images', 'extimgs', 'kept'];
let shippedFiles = new Set();
let ready = false;        // the run folder is filled
let syncing = null;       // the sync under way, if any
let syncAgain = false;    // files changed while it ran

function prepareRunFolder() {
  addRunDependency('run-folder');
  FS.mkdir(kRunFolder);
  FS.mkdir(kRunFolder + '/bin');
  for (const d of kStoredFolders) {
    FS.mkdir(kRunFolder + '/' + d);
    FS.mount(IDBFS, {}, kRunFolder + '/' + d);
  }
  Promise.all([fetchResources(), loadStoredFolders()])
    .then(() => {
      copyFolder(kRunFolder + '/kept', kRunFolder + '/bin', () => true);
      ready = true;
      removeRunDependency('run-folder');
    })
    .catch(e => {
      Module.printErr('The run folder could not be prepared: ' + e);
      if (Module.pixelmoorFailed) Module.pixelmoorFailed(String(e));
    });
}

async function fetchResources() {
  const list = await fetch('bin/files.txt').then(r => {
    if (!r.ok) throw new Error('bin/files.txt: ' + r.status);
    return r.text();
  });
  const names = list.split('\n').filter(n => n.length > 0);
  shippedFiles = new Set(names);
  await Promise.all(names.map(async name => {
    const r = await fetch('bin/' + name);
    if (!r.ok) throw new Error('bin/' + name + ': ' + r.status);
    FS.writeFile(kRunFolder + '/bin/' + name, new Uint8Array(await r.arrayBuffer()));
  }));
}

// Without IndexedDB (some private windows) the program still runs, but keeps
// nothing past the visit; the page says so.
let storageWorks = true;
function loadStoredFolders() {
  return new Promise(resolve => FS.syncfs(true, e => {
    if (e) {
      storageWorks = false;
      Module.printErr('This browser does not keep files for the page: drawings last only until it closes.');
    }
    resolve();
  }));
}

function filesOf(folder) {
  return FS.readdir(folder).filter(n => n !== '.' && n !== '..' && FS.isFile(FS.stat(folder + '/' + n).mode));
}

// Copies the files of `from` that `wanted` accepts into `to`, and removes from
// `to` what `from` no longer has.
function copyFolder(from, to, wanted) {
  const names = filesOf(from).filter(wanted);
  for (const n of names) FS.writeFile(to + '/' + n, FS.readFile(from + '/' + n));
  return names;
}

function mirrorWorkFiles() {
  const bin = kRunFolder + '/bin', kept = kRunFolder + '/kept';
  const copied = new Set(copyFolder(bin, kept, n => !shippedFiles.has(n)));
  for (const n of filesOf(kept)) if (!copied.has(n)) FS.unlink(kept + '/' + n);
}

// Writes the work files and the stored folders out to IndexedDB. Calls that
// come while a sync runs are gathered into one more sync after it.
function syncRunFolder() {
  if (!ready) return Promise.resolve();
  if (!storageWorks) {
    if (Module.pixelmoorOnFiles) Module.pixelmoorOnFiles();
    return Promise.resolve();
  }
  if (syncing) {
    syncAgain = true;
    return syncing;
  }
  syncing = (async () => {
    do {
      syncAgain = false;
      mirrorWorkFiles();
      await new Promise((resolve, reject) => FS.syncfs(false, e => (e ? reject(e) : resolve())));
    } while (syncAgain);
  })().catch(e => Module.printErr('Saving to the browser storage failed: ' + e))
    .finally(() => {
      syncing = null;
      if (Module.pixelmoorOnFiles) Module.pixelmoorOnFiles();
    });
  return syncing;
}

Module.pixelmoorFilesChanged = syncRunFolder;
// A tab that is hidden or closed keeps what was written last.
addEventListener('pagehide', () => syncRunFolder());
document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') syncRunFolder(); });
// Resolves once every change so far is in the browser's storage.
Module.pixelmoorSynced = () => syncing || Promise.resolve();
Module.pixelmoorRunFolder = kRunFolder;
