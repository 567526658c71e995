// The page around the paint program: scaling and full screen, pointer and
// touch input, the list of the user's files with download links, .pik uploads,
// "Picture to import", and what the page says when storage fails or the
// program ends. What it must know of the program comes from page-facts.js,
// which the build writes from the program's own definitions.
'use strict';

const screenCanvas = document.getElementById('screen');
const stage = document.getElementById('stage');
const statusLine = document.getElementById('status');
const {width: kWidth, height: kHeight} = pixelmoorFacts.screen;
screenCanvas.width = kWidth;
screenCanvas.height = kHeight;

// Largest whole number of device pixels per screen pixel at which the screen
// fits the stage, at least 1.
function fitScale(width, height) {
  return Math.max(1, Math.min(Math.floor(width / kWidth), Math.floor(height / kHeight)));
}

// Whole device pixels per screen pixel where the stage has room for the whole
// screen, so every pixel has the same size; in a smaller stage the fraction
// that fits, so that nothing of the screen is ever cut off.
function rescale() {
  const ratio = window.devicePixelRatio || 1;
  const room = Math.min(stage.clientWidth / kWidth, stage.clientHeight / kHeight);
  const scale = room < 1 ? Math.max(0.1, room) * ratio : fitScale(stage.clientWidth * ratio, stage.clientHeight * ratio);
  screenCanvas.style.width = (kWidth * scale / ratio) + 'px';
  screenCanvas.style.height = (kHeight * scale / ratio) + 'px';
  screenCanvas.dataset.scale = String(scale);
}
window.addEventListener('resize', rescale);
new ResizeObserver(rescale).observe(stage);
rescale();

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else stage.requestFullscreen().catch(() => {});
  screenCanvas.focus();
}
document.getElementById('fullscreen').addEventListener('click', toggleFullScreen);
document.addEventListener('fullscreenchange', rescale);

// Pointer events of every kind (mouse, touch, pen) go to the program with
// fractional positions, so every screen pixel is reachable at any zoom. The
// "right button" switch makes touch and pen paint with the secondary colour.
const rightButton = document.getElementById('right-button');
const keyEntry = document.getElementById('key-entry');
const kNameField = pixelmoorFacts.nameField;
let pointerHeld = 0;

function sendPointer(e, pressed) {
  if (!Module.calledRun || !Module._pixelmoorPointer) return;
  const r = screenCanvas.getBoundingClientRect();
  Module._pixelmoorPointer(e.clientX - r.left, e.clientY - r.top, r.width, r.height, pointerHeld, pressed);
}

function buttonsOf(e) {
  if (e.pointerType === 'mouse') return e.buttons & 7;
  const down = e.buttons & 1 || e.type === 'pointerdown' ? 1 : 0;
  return down && rightButton.checked ? 2 : down;
}

function onNameField(e) {
  const r = screenCanvas.getBoundingClientRect();
  const x = (e.clientX - r.left) * kWidth / r.width, y = (e.clientY - r.top) * kHeight / r.height;
  return x >= kNameField.x1 && x <= kNameField.x2 && y >= kNameField.y1 && y <= kNameField.y2;
}

screenCanvas.addEventListener('contextmenu', e => e.preventDefault());
screenCanvas.addEventListener('pointerdown', e => {
  const before = pointerHeld;
  pointerHeld = buttonsOf(e);
  screenCanvas.setPointerCapture(e.pointerId);
  sendPointer(e, pointerHeld & ~before);
  // The canvas takes the focus so that keys reach the name entry; no text
  // selection or scrolling starts from a press on the screen.
  e.preventDefault();
  screenCanvas.focus();
});
screenCanvas.addEventListener('pointermove', e => {
  if (e.pointerType === 'mouse') pointerHeld = e.buttons & 7;
  sendPointer(e, 0);
});
for (const type of ['pointerup', 'pointercancel']) {
  screenCanvas.addEventListener(type, e => {
    pointerHeld = e.pointerType === 'mouse' && type === 'pointerup' ? e.buttons & 7 : 0;
    sendPointer(e, 0);
    // A tap on the name field brings up the on-screen keyboard.
    if (type === 'pointerup' && e.pointerType !== 'mouse' && onNameField(e)) keyEntry.focus();
  });
}

// The text entry for on-screen keyboards: what is typed goes to the program as keys.
const kEntryKeys = {Enter: 13, Backspace: 8, Escape: 27};
keyEntry.addEventListener('keydown', e => {
  if (!(e.key in kEntryKeys) || !Module._pixelmoorKeyByte) return;
  e.preventDefault();
  Module._pixelmoorKeyByte(kEntryKeys[e.key]);
  if (e.key === 'Enter' || e.key === 'Escape') keyEntry.blur();
});
keyEntry.addEventListener('input', e => {
  if (!Module._pixelmoorKeyByte) return;
  if (e.inputType === 'deleteContentBackward') Module._pixelmoorKeyByte(8);
  for (const c of e.data || '') if (c >= ' ' && c <= '~') Module._pixelmoorKeyByte(c.charCodeAt(0));
  keyEntry.value = '';
});

const runFolder = pixelmoorFacts.runFolder;
// Drawings, and the exports and the files to import.
const {drawingsFolder, rasterFolder} = pixelmoorFacts;
const storedFolders = [drawingsFolder, rasterFolder];
const storageNote = document.getElementById('storage-note');
const storageLine = document.getElementById('storage');

// Names of the tiles that the tile export writes: "tile", row, column, ".pik".
const isTileName = name => /^tile[0-9]+\.pik$/i.test(name);
let lastTiles = [];  // the tiles of the last tile export

function fileBytes(p) { return Module.FS.readFile(runFolder + '/' + p); }

// Download links get their bytes when clicked, so the list reads no file.
function downloadOnClick(a, name, bytesOf, type) {
  a.download = name;
  a.href = '#';
  a.addEventListener('click', () => {
    if (a.dataset.url) URL.revokeObjectURL(a.dataset.url);
    a.dataset.url = URL.createObjectURL(new Blob([bytesOf()], {type}));
    a.href = a.dataset.url;
  });
}

// A stored path's name without its folder.
const baseName = p => p.slice(p.indexOf('/') + 1);

function fileItem(p) {
  const name = baseName(p);
  const item = document.createElement('li');
  const a = document.createElement('a');
  a.textContent = name;
  downloadOnClick(a, name, () => fileBytes(p), 'application/octet-stream');
  const size = Module.FS.stat(runFolder + '/' + p).size;
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'remove';
  remove.textContent = '×';
  remove.title = 'Delete ' + p;
  remove.addEventListener('click', () => {
    if (confirm('Delete ' + p + ' from this browser?')) Module.pixelmoorRemoveFile(p);
  });
  item.append(a, ' (' + size + ' bytes) ', remove);
  const why = Module.pixelmoorRefused().get(p);
  if (why) {
    item.classList.add('not-kept');
    item.title = 'Not kept in this browser: ' + why;
  }
  return item;
}

// The list from the names the store knows; only the folders a change touched
// are drawn again.
function showFiles(changed) {
  const stored = Module.pixelmoorStoredFiles();
  const folders = changed ? new Set(changed.map(p => p.slice(0, p.indexOf('/')))) : new Set(storedFolders);
  const writtenTiles = (changed || []).filter(p => p.startsWith(rasterFolder + '/') && isTileName(baseName(p)) && stored.includes(p));
  if (writtenTiles.length > 0) lastTiles = writtenTiles;
  lastTiles = lastTiles.filter(p => stored.includes(p));
  for (const folder of storedFolders) {
    if (!folders.has(folder)) continue;
    const list = document.getElementById('files-' + folder);
    list.replaceChildren(...stored.filter(p => p.startsWith(folder + '/')).map(fileItem));
  }
  document.getElementById('tiles-zip').hidden = lastTiles.length === 0;
}

downloadOnClick(document.getElementById('tiles-zip'), 'tiles.zip',
                () => storedZip(lastTiles.map(p => ({name: baseName(p), bytes: fileBytes(p)}))), 'application/zip');

// Storage trouble is said at once and stays on the page.
function storageProblem(text) {
  storageLine.hidden = false;
  storageLine.textContent = text;
  if (!Module.pixelmoorStorageWorks()) storageNote.textContent = 'Not kept: this browser keeps nothing for the page. ' +
                                                                 'Click a name to download it before you close the tab.';
  if (Module.calledRun) showFiles();
}

// Asks that the browser keep the files, and shows the use and the quota.
async function showStorageUse() {
  if (!navigator.storage || !navigator.storage.estimate) return;
  try {
    if (navigator.storage.persist) await navigator.storage.persist();
    const {usage, quota} = await navigator.storage.estimate();
    const mb = n => (n / 1048576).toFixed(n < 10485760 ? 1 : 0) + ' MB';
    document.getElementById('storage-use').textContent = mb(usage) + ' of ' + mb(quota) + ' used';
  } catch { /* the browser does not say */ }
}

// A zip archive whose entries are stored uncompressed (the .pik text files
// compress well, but the archive is only a way to take them all at once).
function storedZip(entries) {
  const crcTable = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c >>> 0;
  }
  const crc32 = bytes => {
    let c = 0xFFFFFFFF;
    for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const parts = [], central = [];
  let offset = 0;
  for (const {name, bytes} of entries) {
    const nameBytes = new TextEncoder().encode(name);
    const crc = crc32(bytes);
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034b50, true);
    local.setUint16(4, 10, true);
    local.setUint32(14, crc, true);
    local.setUint32(18, bytes.length, true);
    local.setUint32(22, bytes.length, true);
    local.setUint16(26, nameBytes.length, true);
    const entry = new DataView(new ArrayBuffer(46));
    entry.setUint32(0, 0x02014b50, true);
    entry.setUint16(4, 20, true);
    entry.setUint16(6, 10, true);
    entry.setUint32(16, crc, true);
    entry.setUint32(20, bytes.length, true);
    entry.setUint32(24, bytes.length, true);
    entry.setUint16(28, nameBytes.length, true);
    entry.setUint32(42, offset, true);
    parts.push(local, nameBytes, bytes);
    central.push(entry, nameBytes);
    offset += 30 + nameBytes.length + bytes.length;
  }
  const centralSize = central.reduce((n, p) => n + p.byteLength, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, entries.length, true);
  end.setUint16(10, entries.length, true);
  end.setUint32(12, centralSize, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...central, end]);
}

// A file name the name entry can reach: letters, digits, '_' and '-'.
function safeName(name) {
  return name.replace(/[^A-Za-z0-9_.\-]/g, '_').replace(/^\.+/, '_');
}

document.getElementById('upload').addEventListener('change', async e => {
  const FS = Module.FS;
  for (const file of e.target.files) {
    FS.writeFile(runFolder + '/' + rasterFolder + '/' + safeName(file.name), new Uint8Array(await file.arrayBuffer()));
  }
  e.target.value = '';
  Module.pixelmoorFilesChanged();
});

const picture = document.getElementById('picture');
const pictureName = document.getElementById('picture-name');
const pictureColours = document.getElementById('picture-colours');
const pictureConvert = document.getElementById('picture-convert');
const pictureResult = document.getElementById('picture-result');

// A name the name entry can type, so that Import reaches the file: 1 to
// nameLength name characters, the first one a name may start with.
const kNameLength = pixelmoorFacts.nameLength;
const kNamePattern = pixelmoorFacts.nameStart + pixelmoorFacts.nameCharacter + '{0,' + (kNameLength - 1) + '}';
const isEntryName = name => new RegExp('^' + kNamePattern + '$').test(name);
const isNameCharacter = c => new RegExp('^' + pixelmoorFacts.nameCharacter + '$').test(c);
const isNameStart = c => new RegExp('^' + pixelmoorFacts.nameStart + '$').test(c);
// The name characters of text, from the first one a name may start with.
function nameCharacters(text) {
  const kept = [...text].filter(isNameCharacter);
  while (kept.length > 0 && !isNameStart(kept[0])) kept.shift();
  return kept.join('');
}
pictureName.maxLength = kNameLength;
pictureName.size = kNameLength + 1;
pictureName.pattern = kNamePattern;

picture.addEventListener('change', () => {
  const file = picture.files[0];
  pictureConvert.disabled = !file || !Module.calledRun;
  if (file) pictureName.value = nameCharacters(file.name.replace(/\.[^.]*$/, '')).slice(0, kNameLength) || 'picture';
});

// What "fit" scales pictures down to: what an import keeps, the canvas's size.
const {width: kCanvasWidth, height: kCanvasHeight} = pixelmoorFacts.importCut;
const pictureFit = document.getElementById('picture-fit');
document.getElementById('picture-fit-size').textContent = kCanvasWidth + ' × ' + kCanvasHeight;

// The picture converted in a worker of its own (picture-work.js): decoded
// without colour management, refused over the converters' limit, scaled down
// to fit the canvas when asked (high quality), and mapped by the converters'
// code with the colour mode of the list (0 exact, 1 nearest, 2 dither). The tab
// only stores the result. Returns the file's name and its number of records.
function pictureToRaster(file, name, mode, fit) {
  return new Promise((resolve, reject) => {
    const worker = new Worker('picture-worker.js');
    const end = () => {
      worker.terminate();
      showPictureProgress(null);
    };
    showPictureProgress(0);
    worker.onmessage = async e => {
      const reply = e.data;
      if (typeof reply.progress === 'number') return showPictureProgress(reply.progress);
      end();
      if (reply.error) return reject(new Error(reply.error));
      if (reply.failed) return reject(new Error('could not write ' + name + '.pik (' + reply.failed + ')'));
      try {
        Module.FS.writeFile(runFolder + '/' + rasterFolder + '/' + name + '.pik', reply.bytes, {canOwn: true});
        await Module.pixelmoorFilesChanged();
        resolve({file: name + '.pik', records: reply.records});
      } catch (error) {
        reject(error);
      }
    };
    worker.onerror = e => {
      e.preventDefault();
      end();
      reject(new Error(e.message || 'the converter could not be loaded or stopped'));
    };
    const size = probedSize && probedSize.file === file ? {width: probedSize.width, height: probedSize.height} : null;
    worker.postMessage({file, size, mode, fit: fit ? {width: kCanvasWidth, height: kCanvasHeight} : null});
  });
}

const pictureProgress = document.getElementById('picture-progress');

// The share of the picture's rows mapped so far; null hides it.
function showPictureProgress(share) {
  pictureProgress.hidden = share === null;
  if (share === null) return;
  pictureProgress.querySelector('progress').value = share;
  pictureProgress.querySelector('span').textContent = share < 100 ? 'Converting… ' + share + ' %' : 'Writing the records…';
}

let probedSize = null;  // {file, width, height} of the picture chosen last

// "Fit to the canvas" is on by default for a picture larger than the canvas.
// The size from an image element that is never drawn: browsers decode its
// pixels only to draw it, and a huge picture's would take gigabytes.
picture.addEventListener('change', () => {
  const file = picture.files[0];
  if (!file) return;
  const probe = new Image();
  const url = URL.createObjectURL(file);
  probe.onload = () => {
    URL.revokeObjectURL(url);
    if (picture.files[0] !== file) return;
    probedSize = {file, width: probe.naturalWidth, height: probe.naturalHeight};
    pictureFit.checked = probe.naturalWidth > kCanvasWidth || probe.naturalHeight > kCanvasHeight;
  };
  probe.onerror = () => URL.revokeObjectURL(url);  // said when it is converted
  probe.src = url;
});

pictureConvert.addEventListener('click', async () => {
  const file = picture.files[0];
  const name = pictureName.value;
  if (!file) return;
  if (!isEntryName(name)) {
    pictureResult.textContent = 'The name needs 1 to ' + kNameLength + ' letters, digits, _ or -, not starting with -.';
    return;
  }
  pictureConvert.disabled = true;
  try {
    const done = await pictureToRaster(file, name, Number(pictureColours.value), pictureFit.checked);
    pictureResult.textContent = rasterFolder + '/' + done.file + ' is ready for Import (' + done.records +
                                (done.records === 1 ? ' record).' : ' records).');
  } catch (e) {
    pictureResult.textContent = 'Not converted: ' + (e.message || e);
  } finally {
    pictureConvert.disabled = false;
  }
});

// The end of the program, whatever ended it: said over the screen, in words,
// with a button to start again.
let lastError = '';
function showEnded(text) {
  document.getElementById('ended-text').textContent = text;
  document.getElementById('ended').hidden = false;
  statusLine.textContent = text;
}

function showCover(id) {
  document.getElementById(id).hidden = false;
}

document.getElementById('reload').addEventListener('click', () => location.reload());

var Module = {
  canvas: screenCanvas,
  print: text => console.log(text),
  printErr: text => {
    console.error(text);
    lastError = text;
    statusLine.textContent = text;
  },
  onRuntimeInitialized() {
    document.getElementById('loading').hidden = true;
    statusLine.textContent = 'Running. Click the screen to give it the keys.';
    pictureConvert.disabled = !picture.files[0];
    showFiles();
    showStorageUse();
    screenCanvas.focus();
    // Offline use, once the page runs (it does not slow the first load).
    if (navigator.serviceWorker) navigator.serviceWorker.register('sw.js').catch(() => {});
  },
  onAbort: what => showEnded('Pixelmoor has stopped: ' + (lastError || what || 'an internal error') + '.'),
  pixelmoorOnFiles: changed => { showFiles(changed); showStorageUse(); },
  pixelmoorStorageProblem: storageProblem,
  pixelmoorToggleFullScreen: toggleFullScreen,
  pixelmoorFailed: text => { document.getElementById('loading').hidden = true; showEnded('Could not start: ' + text); },
  pixelmoorProgress: text => { document.getElementById('loading-text').textContent = text; },
  pixelmoorEnded: code => {
    if (code === 0) showEnded('Pixelmoor has ended.');
    else showEnded('Pixelmoor ended with error ' + code + (lastError ? ': ' + lastError : '.'));
  },
  pixelmoorInOtherTab: takeOver => {
    showCover('other-tab');
    statusLine.textContent = 'Pixelmoor is open in another tab.';
    document.getElementById('take-over').onclick = () => {
      document.getElementById('other-tab').hidden = true;
      statusLine.textContent = 'Loading…';
      takeOver();
    };
  },
  pixelmoorTakenOver: () => {
    showCover('taken-over');
    statusLine.textContent = 'Pixelmoor went on in another tab; this one stopped editing.';
  },
};
