// The page around the paint program: scaling and full screen, the list of the
// user's files with download links, .pik uploads and "Picture to import".
'use strict';

const screenCanvas = document.getElementById('screen');
const stage = document.getElementById('stage');
const statusLine = document.getElementById('status');
const kWidth = 640, kHeight = 480;

// Largest whole-number scale at which the screen fits the stage, at least 1.
function fitScale(width, height) {
  return Math.max(1, Math.min(Math.floor(width / kWidth), Math.floor(height / kHeight)));
}

function rescale() {
  const ratio = window.devicePixelRatio || 1;
  // Whole device pixels per screen pixel, so every pixel has the same size.
  const scale = fitScale(stage.clientWidth * ratio, stage.clientHeight * ratio);
  screenCanvas.style.width = (kWidth * scale / ratio) + 'px';
  screenCanvas.style.height = (kHeight * scale / ratio) + 'px';
  screenCanvas.dataset.scale = String(scale);
}
window.addEventListener('resize', rescale);
rescale();

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else stage.requestFullscreen().catch(() => {});
  screenCanvas.focus();
}
document.getElementById('fullscreen').addEventListener('click', toggleFullScreen);
document.addEventListener('fullscreenchange', rescale);

// The right button paints; the canvas takes the focus so that keys reach the name entry.
screenCanvas.addEventListener('contextmenu', e => e.preventDefault());
screenCanvas.addEventListener('mousedown', () => screenCanvas.focus());

const runFolder = '/run';
const storedFolders = ['images', 'extimgs'];
let downloadUrls = [];

function listFiles(folder) {
  const FS = Module.FS;
  return FS.readdir(folder).filter(n => n !== '.' && n !== '..' && FS.isFile(FS.stat(folder + '/' + n).mode)).sort();
}

function downloadLink(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], {type}));
  downloadUrls.push(url);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.textContent = name;
  return a;
}

// Names of the tiles that the tile export writes: "tile", row, column, ".pik".
const isTileName = name => /^tile[0-9]+\.pik$/i.test(name);

function showFiles() {
  const FS = Module.FS;
  for (const url of downloadUrls) URL.revokeObjectURL(url);
  downloadUrls = [];
  const tiles = [];
  for (const folder of storedFolders) {
    const list = document.getElementById('files-' + folder);
    list.replaceChildren();
    for (const name of listFiles(runFolder + '/' + folder)) {
      const bytes = FS.readFile(runFolder + '/' + folder + '/' + name);
      const item = document.createElement('li');
      item.append(downloadLink(name, bytes, 'application/octet-stream'), ' (' + bytes.length + ' bytes)');
      list.append(item);
      if (folder === 'extimgs' && isTileName(name)) tiles.push({name, bytes});
    }
  }
  const zip = document.getElementById('tiles-zip');
  zip.hidden = tiles.length === 0;
  if (tiles.length > 0) {
    const url = URL.createObjectURL(new Blob([storedZip(tiles)], {type: 'application/zip'}));
    downloadUrls.push(url);
    zip.href = url;
    zip.download = 'tiles.zip';
  }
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
    FS.writeFile(runFolder + '/extimgs/' + safeName(file.name), new Uint8Array(await file.arrayBuffer()));
  }
  e.target.value = '';
  Module.pixelmoorFilesChanged();
});

const picture = document.getElementById('picture');
const pictureName = document.getElementById('picture-name');
const pictureColours = document.getElementById('picture-colours');
const pictureConvert = document.getElementById('picture-convert');
const pictureResult = document.getElementById('picture-result');

picture.addEventListener('change', () => {
  const file = picture.files[0];
  pictureConvert.disabled = !file || !Module.calledRun;
  if (file) pictureName.value = file.name.replace(/\.[^.]*$/, '').replace(/[^A-Za-z0-9_\-]/g, '').slice(0, 7) || 'picture';
});

// Decodes the picture in the browser, without colour management, and hands its
// RGBA pixels to the converter code compiled into the page, with the colour
// mode of the list (0 exact, 1 nearest, 2 dither). Returns the file's name and
// its number of records.
async function pictureToRaster(file, name, mode) {
  const bitmap = await createImageBitmap(file, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const context = canvas.getContext('2d', {willReadFrequently: true});
  context.drawImage(bitmap, 0, 0);
  const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
  const path = new TextEncoder().encode(runFolder + '/extimgs/' + name + '.pik\0');
  const buffer = Module._malloc(pixels.length + path.length);
  if (!buffer) throw new Error('not enough memory for the picture');
  let records;
  try {
    Module.HEAPU8.set(pixels, buffer);
    Module.HEAPU8.set(path, buffer + pixels.length);
    // Called straight, not through ccall: the program itself is suspended in
    // its wait, and ccall would take this call for the end of that wait.
    records = Module._pixelmoorPictureToRaster(buffer, bitmap.width, bitmap.height, buffer + pixels.length, mode);
    if (records < 0) throw new Error('could not write ' + name + '.pik (error ' + -records + ')');
  } finally {
    Module._free(buffer);
  }
  await Module.pixelmoorFilesChanged();
  return {file: name + '.pik', records};
}

pictureConvert.addEventListener('click', async () => {
  const file = picture.files[0];
  const name = pictureName.value;
  if (!file) return;
  if (!/^[A-Za-z0-9_\-]{1,7}$/.test(name)) {
    pictureResult.textContent = 'The name needs 1 to 7 letters, digits, _ or -.';
    return;
  }
  pictureConvert.disabled = true;
  try {
    const done = await pictureToRaster(file, name, Number(pictureColours.value));
    pictureResult.textContent = 'extimgs/' + done.file + ' is ready for Import (' + done.records +
                                (done.records === 1 ? ' record).' : ' records).');
  } catch (e) {
    pictureResult.textContent = 'Not converted: ' + (e.message || e);
  } finally {
    pictureConvert.disabled = false;
  }
});

var Module = {
  canvas: screenCanvas,
  print: text => console.log(text),
  printErr: text => { console.error(text); statusLine.textContent = text; },
  onRuntimeInitialized() {
    statusLine.textContent = 'Running. Click the screen to give it the keys.';
    pictureConvert.disabled = !picture.files[0];
    showFiles();
    screenCanvas.focus();
  },
  pixelmoorOnFiles: showFiles,
  pixelmoorToggleFullScreen: toggleFullScreen,
  pixelmoorFailed: text => { statusLine.textContent = 'Could not start: ' + text; },
  pixelmoorEnded: code => {
    statusLine.textContent = code === 0 ? 'Pixelmoor has ended. Reload the page to start again.'
                                        : 'Pixelmoor ended with error ' + code + '. Reload the page to start again.';
  },
};
