// The real page in headless Chromium: what it shows, painting, saving across a
// reload, export and its download link, uploads and "Picture to import".
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const h = require('./helpers.js');

const sessions = path.join(h.repo, 'tests/sessions');
let browser, url, skipReason;
h.sharedBrowser(s => ({browser, url, skipReason} = s));

// A fresh page in a browser context of its own, so IndexedDB starts empty.
async function freshPage(t, viewport) {
  if (!browser) {
    t.skip(skipReason);
    return null;
  }
  const context = await browser.createBrowserContext();
  t.after(() => context.close());
  const page = await h.openPage(context, url, viewport);
  t.after(() => assert.deepEqual(page.errors, [], 'errors on the page'));
  return page;
}

// Files of the browser's run folder.
const readRunFile = (page, name) =>
  page.evaluate(n => Array.from(Module.FS.readFile('/run/' + n)), name).then(a => Buffer.from(a));
const runFileExists = (page, name) => page.evaluate(n => Module.FS.analyzePath('/run/' + n).exists, name);

async function clickAt(page, x, y) {
  const o = await h.canvasOrigin(page);
  await page.mouse.move(o.x + x + 0.5, o.y + y + 0.5);
  await h.passes(page, 3);
  await page.mouse.down();
  await h.passes(page, 3);
  await page.mouse.up();
  await h.passes(page, 3);
}

// The logo screen looks at the pointer only twice a second: the pointer stays
// on the start button until the editor shows.
async function passLogo(page) {
  await clickAt(page, 318, 421);
  await page.waitForFunction(() => {
    const d = Module.canvas.getContext('2d').getImageData(100, 100, 1, 1).data;
    return d[0] === 0xCB && d[1] === 0xCB && d[2] === 0xCB;
  }, {timeout: 5000});
}

async function typeName(page, name) {
  await clickAt(page, 60, 452);
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  await h.frames(page, 3);
}

// Colours of the standard palette at places the screen layout fixes.
const kLogoPlaces = [
  {x: 100, y: 300, hex: '2C2C2C', what: 'logo screen background, colour 19'},
  {x: 150, y: 60, hex: '2C2C2C', what: 'logo screen background left of the picture'},
];
const kEditorPlaces = [
  {x: 100, y: 100, hex: 'CBCBCB', what: 'empty canvas, colour 29'},
  {x: 504, y: 404, hex: 'CBCBCB', what: 'canvas corner, colour 29'},
  {x: 10, y: 200, hex: '2C2C2C', what: 'background, colour 19'},
];

test('the logo screen and the editor show the palette colours at their places, on the canvas and on screen', async t => {
  const page = await freshPage(t);
  if (!page) return;
  for (const [places, screenName] of [[kLogoPlaces, 'logo'], [kEditorPlaces, 'editor']]) {
    if (screenName === 'editor') await passLogo(page);
    await page.mouse.move(0, 0);  // the pointer sprite off the places
    await h.frames(page, 3);
    const canvas = await h.canvasRgb(page);
    const shot = await h.screenshotRgb(page);
    for (const p of places) {
      assert.equal(h.hexAt(canvas, p.x, p.y), p.hex, `${p.what} read from the canvas`);
      assert.equal(h.hexAt(shot, p.x, p.y), p.hex, `${p.what} in a screenshot`);
    }
    assert.equal(h.differences(canvas, shot), '', `the ${screenName} screen on the page is the canvas, pixel for pixel`);
  }
});

test('the screen scales by whole numbers, crisp, with the system pointer hidden, and the pointer maps back', async t => {
  const page = await freshPage(t);
  if (!page) return;
  // A window without room for the whole screen scales it down to what fits
  // (a stage of 600 x 400 CSS pixels on a narrow window: 5/6).
  for (const [width, height, scale] of [[1000, 700, 1], [1700, 1100, 2], [2300, 1500, 3], [600, 400, 5 / 6]]) {
    await page.setViewport({width, height, deviceScaleFactor: 1});
    await h.frames(page, 2);
    const style = await page.$eval('#screen', c => ({w: c.getBoundingClientRect().width, h: c.getBoundingClientRect().height,
      rendering: getComputedStyle(c).imageRendering, cursor: getComputedStyle(c).cursor}));
    // Layout rounds to 1/64 of a CSS pixel.
    assert.deepEqual([style.w, style.h].map(n => Math.round(n * 8) / 8), [640 * scale, 480 * scale].map(n => Math.round(n * 8) / 8),
                     `viewport ${width} x ${height}`);
    assert.equal(style.rendering, 'pixelated');
    assert.equal(style.cursor, 'none');
  }
  // At scale 2 the start button's screen place is twice as far from the corner.
  await page.setViewport({width: 1700, height: 1100, deviceScaleFactor: 1});
  await h.frames(page, 2);
  const o = await h.canvasOrigin(page);
  await page.mouse.move(o.x + 2 * 318 + 1, o.y + 2 * 421 + 1);
  await page.mouse.down();
  await h.frames(page, 3);
  await page.mouse.up();
  await page.waitForFunction(() => Module.canvas.getContext('2d').getImageData(100, 100, 1, 1).data[0] === 0xCB,
                             {timeout: 5000});
});

test('F11 on the canvas toggles full screen for the page', async t => {
  const page = await freshPage(t);
  if (!page) return;
  await clickAt(page, 5, 5);
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === 'stage', {timeout: 5000});
  await page.keyboard.press('F11');
  await page.waitForFunction(() => !document.fullscreenElement, {timeout: 5000});
});

test('painting with two tools, a typed name, save, reload (the work restored) and open give the same pixels back', async t => {
  const page = await freshPage(t);
  if (!page) return;
  await h.playSession(page, path.join(sessions, 'editor.session'));
  await clickAt(page, 215, 440);  // save
  await page.evaluate(() => Module.pixelmoorSynced());
  const painted = await h.canvasRgb(page);
  const canvasArea = rgb => Buffer.concat(Array.from({length: 361}, (_, i) =>
    rgb.subarray(((45 + i) * 640 + 45) * 3, ((45 + i) * 640 + 506) * 3)));
  assert.notEqual(h.hexAt(painted, 100, 100), 'CBCBCB', 'the session painted');
  const log = await readRunFile(page, 'kept/savebuf.buf');
  assert.ok(log.length > 0, 'the stroke log is kept in the browser storage');

  await h.reload(page);
  assert.ok(await runFileExists(page, 'images/moor1.pik'), 'the drawing is still there after the reload');
  assert.deepEqual(await readRunFile(page, 'kept/savebuf.buf'), log, 'the stroke log as it was synced');
  // The start button replays the kept log: the unsaved work is back at once.
  await clickAt(page, 318, 421);
  await page.mouse.move(0, 0);
  let restored = null;
  for (let i = 0; i < 50; ++i) {
    await h.frames(page, 3);
    restored = await h.canvasRgb(page);
    if (canvasArea(restored).equals(canvasArea(painted))) break;
  }
  assert.ok(canvasArea(restored).equals(canvasArea(painted)), 'the restored canvas: ' + h.differences(restored, painted));
  await typeName(page, 'moor1');
  await clickAt(page, 257, 440);  // open
  await page.mouse.move(0, 0);
  await h.frames(page, 5);
  const reopened = await h.canvasRgb(page);
  assert.ok(canvasArea(reopened).equals(canvasArea(painted)), 'the reopened canvas: ' + h.differences(reopened, painted));
});

// Runs the native paint program on the headless device through the same sessions.
function nativeSession(t, ...names) {
  const tool = path.join(h.nativeBuild, 'bin/session_screen');
  if (!fs.existsSync(tool)) return null;
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pixelmoor-native-'));
  t.after(() => fs.rmSync(work, {recursive: true, force: true}));
  execFileSync(tool, [path.join(h.nativeBuild, 'run/bin'), work, ...names.map(n => path.join(sessions, n))]);
  return work;
}

// Plays the sessions natively and in the page; returns the native run folder.
async function bothWays(t, page, ...names) {
  const native = nativeSession(t, ...names);
  assert.ok(native, 'the native build with session_screen is needed (' + h.nativeBuild + ')');
  for (const name of names) await h.playSession(page, path.join(sessions, name));
  await page.evaluate(() => Module.pixelmoorSynced());
  return native;
}

test('save and export write the bytes the Linux program writes, and the download link gives them', async t => {
  const page = await freshPage(t);
  if (!page) return;
  const native = await bothWays(t, page, 'editor.session', 'export.session');
  for (const file of ['images/moor1.pik', 'extimgs/moor1.pik']) {
    const expected = fs.readFileSync(path.join(native, file));
    assert.ok(expected.length > 0);
    assert.ok((await readRunFile(page, file)).equals(expected), file + ' in the browser as on Linux');
  }
  // The download link of the list beside the screen.
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'pixelmoor-downloads-'));
  t.after(() => fs.rmSync(downloads, {recursive: true, force: true}));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
                 {behavior: 'allow', downloadPath: downloads, browserContextId: page.browserContext().id});
  await page.click('#files-extimgs a[download="moor1.pik"]');
  const downloaded = path.join(downloads, 'moor1.pik');
  for (let i = 0; i < 100 && !fs.existsSync(downloaded); ++i) await h.sleep(100);
  assert.ok(fs.readFileSync(downloaded).equals(fs.readFileSync(path.join(native, 'extimgs/moor1.pik'))),
            'the downloaded export');
});

// The entries of a zip archive whose entries are stored, by name.
function storedEntries(zip) {
  const entries = {};
  for (let pos = 0; zip.readUInt32LE(pos) === 0x04034b50;) {
    const method = zip.readUInt16LE(pos + 8), size = zip.readUInt32LE(pos + 18);
    const nameLength = zip.readUInt16LE(pos + 26), extra = zip.readUInt16LE(pos + 28);
    assert.equal(method, 0, 'stored');
    const name = zip.toString('latin1', pos + 30, pos + 30 + nameLength);
    entries[name] = zip.subarray(pos + 30 + nameLength + extra, pos + 30 + nameLength + extra + size);
    pos += 30 + nameLength + extra + size;
  }
  return entries;
}

test('tile export writes the tiles the Linux program writes, and the zip link holds them all', async t => {
  const page = await freshPage(t);
  if (!page) return;
  const native = await bothWays(t, page, 'editor.session', 'tiles.session');
  const names = fs.readdirSync(path.join(native, 'extimgs')).sort();
  assert.ok(names.length > 1, 'tiles written');
  assert.deepEqual(await page.evaluate(() => Module.FS.readdir('/run/extimgs').filter(n => n[0] !== '.').sort()), names);
  for (const name of names) {
    assert.ok((await readRunFile(page, 'extimgs/' + name)).equals(fs.readFileSync(path.join(native, 'extimgs', name))), name);
  }
  const zip = Buffer.from(await page.evaluate(async () => {
    const link = document.getElementById('tiles-zip');
    if (link.hidden) return [];
    link.dispatchEvent(new MouseEvent('click', {cancelable: true}));  // the zip is made when the link is clicked
    return Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer()));
  }));
  const entries = storedEntries(zip);
  assert.deepEqual(Object.keys(entries).sort(), names);
  for (const name of names) assert.ok(entries[name].equals(fs.readFileSync(path.join(native, 'extimgs', name))), 'zip ' + name);
  // The zip's checksums, through a reader that checks them.
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pixelmoor-zip-'));
  t.after(() => fs.rmSync(work, {recursive: true, force: true}));
  fs.writeFileSync(path.join(work, 'tiles.zip'), zip);
  execFileSync('python3', ['-c', 'import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)',
                           path.join(work, 'tiles.zip')]);
});

// A 24-bit bottom-up BMP of the given rows of 0xRRGGBB colours.
function bmpOf(rows) {
  const h = rows.length, w = rows[0].length, stride = (w * 3 + 3) & ~3;
  const b = Buffer.alloc(54 + stride * h);
  b.write('BM', 0, 'ascii');
  b.writeUInt32LE(b.length, 2);
  b.writeUInt32LE(54, 10);
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(w, 18);
  b.writeInt32LE(h, 22);
  b.writeUInt16LE(1, 26);
  b.writeUInt16LE(24, 28);
  b.writeUInt32LE(stride * h, 34);
  rows.forEach((row, y) => row.forEach((c, x) => {
    const o = 54 + (h - 1 - y) * stride + x * 3;
    b[o] = c & 0xFF; b[o + 1] = (c >> 8) & 0xFF; b[o + 2] = c >> 16;
  }));
  return b;
}

// An 8-bit RGBA PNG of the given rows of [r, g, b, a] pixels, with no colour
// space chunk, so the browser and the converters' PNG decoder give the same values.
function pngOf(rows) {
  const height = rows.length, width = rows[0].length;
  const rgba = Buffer.alloc(width * height * 4);
  rows.forEach((row, y) => row.forEach((p, x) => rgba.set(p, (y * width + x) * 4)));
  return h.pngOfRgba(width, height, rgba);
}

// The palette's mapped colours by index, from the GIMP palette of the native build.
function mappedColours() {
  const colours = new Map();
  for (const line of fs.readFileSync(path.join(h.nativeBuild, 'packaging/pixelmoor.gpl'), 'latin1').split('\n')) {
    const m = /^\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*$/.exec(line);
    if (m) colours.set(Number(m[4]), (Number(m[1]) << 16) | (Number(m[2]) << 8) | Number(m[3]));
  }
  return colours;
}

// "Picture to import" in the page, in the colour mode of the list's value;
// returns the .pik the page wrote.
async function convertInPage(page, picturePath, name, mode) {
  const input = await page.$('#picture');
  await input.uploadFile(picturePath);
  assert.equal(await page.$eval('#picture-name', e => e.value), name);
  if (mode !== undefined) await page.select('#picture-colours', mode);
  await page.click('#picture-convert');
  await page.waitForFunction(() => document.getElementById('picture-result').textContent !== '', {timeout: 30000});
  return {result: await page.$eval('#picture-result', e => e.textContent), pik: await readRunFile(page, 'extimgs/' + name + '.pik')};
}

// The records of a .pik as [x, y, index].
const recordsOf = pik => pik.toString('latin1').trim().split('\r\n').slice(1).map(l => l.trim().split(' ').map(Number));

// Imports the file by name in the editor and returns the screen; the picture's
// pixel x, y shows at 45 + x, 45 + y.
async function importShown(page, name) {
  await passLogo(page);
  await typeName(page, name);
  await clickAt(page, 316, 456);  // import
  await page.mouse.move(0, 0);
  await h.frames(page, 3);
  return h.canvasRgb(page);
}

test('a BMP picture becomes the .pik bmp2pik writes, and Import draws it', async t => {
  const page = await freshPage(t);
  if (!page) return;
  // Palette colours, a colour off the palette (left out) and white.
  const rows = [];
  for (let y = 0; y < 12; ++y) rows.push(Array.from({length: 20}, (_, x) =>
    [0x8000FF, 0xFFFFFF, 0x123457, 0x0000AA, 0x55FF55, 0xFF5555][(x + y) % 6]));
  const {work, expected} = h.bmp2pikOf(t, 'bmpimp.bmp', bmpOf(rows), null);

  const {result, pik} = await convertInPage(page, path.join(work, 'bmpimp.bmp'), 'bmpimp');
  assert.match(result, /ready for Import/);
  assert.ok(pik.equals(expected), 'the .pik of the page is what bmp2pik writes');

  const shown = await importShown(page, 'bmpimp');
  const records = recordsOf(expected);
  assert.ok(records.length > 0 && records.length < 240, 'the off-palette colour is left out');
  assert.match(result, new RegExp('\\(' + records.length + ' records\\)'));
  // The frame repair after the import draws the canvas outline over its top row and left column.
  for (const [x, y] of records.filter(([x, y]) => x > 0 && y > 0)) {
    assert.equal(parseInt(h.hexAt(shown, 45 + x, 45 + y), 16), rows[y][x], `imported pixel ${x},${y}`);
  }
});

// Tall enough for two bands of error diffusion, small enough to show whole.
test('a PNG photo dithered in the page is the .pik bmp2pik --dither writes, and Import draws it', async t => {
  const page = await freshPage(t);
  if (!page) return;
  const width = 64, height = 300;
  const rows = [];
  for (let y = 0; y < height; ++y) rows.push(Array.from({length: width}, (_, x) => {
    // Smooth gradients off the palette, some exact palette colours (pure red
    // and white) and fully transparent pixels.
    const k = y * width + x;
    if (k % 17 === 5) return [255, 255, 255, 255];
    if (k % 19 === 7) return [255, 0, 0, 255];
    return [(x * 4 + 3) & 0xFF, (y * 255 / (height - 1)) | 0, ((x + y) * 3) & 0xFF, k % 23 === 11 ? 0 : 255];
  }));
  const {work, expected} = h.bmp2pikOf(t, 'photo.png', pngOf(rows), ['--dither']);
  const nearest = h.bmp2pikOf(t, 'photo.png', pngOf(rows), ['--nearest']).expected;
  assert.ok(!expected.equals(nearest), 'the picture is one dithering changes');

  const {result, pik} = await convertInPage(page, path.join(work, 'photo.png'), 'photo', '2');
  assert.ok(pik.equals(expected), 'the .pik of the page is what bmp2pik --dither writes');
  const records = recordsOf(expected);
  assert.match(result, new RegExp('^extimgs/photo\\.pik is ready for Import \\(' + records.length + ' records\\)\\.$'));
  const transparent = rows.flat().filter(p => p[3] === 0).length;
  assert.equal(records.length, width * height - transparent, 'every pixel but the transparent ones has a record');

  const shown = await importShown(page, 'photo');
  const colours = mappedColours();
  for (const [x, y, index] of records.filter(([x, y]) => x > 0 && y > 0)) {
    assert.equal(parseInt(h.hexAt(shown, 45 + x, 45 + y), 16), colours.get(index), `imported pixel ${x},${y}`);
  }
});

// The name entry cannot type a name that starts with "-" (nor any other
// character than letters, digits, _ and -), so Import could not reach such a file.
test('a picture gets only a name the name entry can type', async t => {
  const page = await freshPage(t);
  if (!page) return;
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pixelmoor-picture-name-'));
  t.after(() => fs.rmSync(work, {recursive: true, force: true}));
  fs.writeFileSync(path.join(work, '--my pic!.png'), pngOf([[[0, 0, 170, 255]]]));
  await page.waitForFunction(() => Module.calledRun, {timeout: 30000});
  const input = await page.$('#picture');
  await input.uploadFile(path.join(work, '--my pic!.png'));
  assert.equal(await page.$eval('#picture-name', e => e.value), 'mypic', 'the name offered for the file');
  const cases = [
    {name: '-ab', done: false}, {name: 'a b', done: false}, {name: 'abcdefgh', done: false}, {name: '', done: false},
    {name: 'ab-', done: true}, {name: '_a', done: true}, {name: 'abcdefg', done: true},
  ];
  for (const c of cases) {
    await page.$eval('#picture-name', (e, v) => { e.value = v; }, c.name);
    await page.$eval('#picture-result', e => { e.textContent = ''; });
    await page.click('#picture-convert');
    await page.waitForFunction(() => document.getElementById('picture-result').textContent !== '', {timeout: 30000});
    const result = await page.$eval('#picture-result', e => e.textContent);
    if (c.done) assert.match(result, /ready for Import/, c.name);
    else assert.match(result, /^The name needs 1 to 7 letters, digits, _ or -, not starting with -\.$/, c.name);
    assert.equal(await runFileExists(page, 'extimgs/' + c.name + '.pik'), c.done, c.name);
  }
});

test('uploaded .pik files land in extimgs/ and in the list, and stay after a reload', async t => {
  const page = await freshPage(t);
  if (!page) return;
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pixelmoor-upload-'));
  t.after(() => fs.rmSync(work, {recursive: true, force: true}));
  const pik = Buffer.from('3 1\r\n0 0 34 \r\n1 0 15 \r\n2 0 34 \r\n', 'latin1');
  fs.writeFileSync(path.join(work, 'up.pik'), pik);
  const input = await page.$('#upload');
  await input.uploadFile(path.join(work, 'up.pik'));
  await page.waitForSelector('#files-extimgs a[download="up.pik"]', {timeout: 10000});
  await page.evaluate(() => Module.pixelmoorSynced());
  await h.reload(page);
  assert.ok((await readRunFile(page, 'extimgs/up.pik')).equals(pik));
  await page.waitForSelector('#files-extimgs a[download="up.pik"]', {timeout: 10000});
});

test('a stroke log written out between saves reaches the browser storage within about a second', async t => {
  const page = await freshPage(t);
  if (!page) return;
  await passLogo(page);
  // As the log's own flush would leave it: records in bin/savebuf.buf, nothing saved.
  const records = '1 0 100 100 1 15\r\n1 0 101 100 1 15\r\n';
  await page.evaluate(text => Module.FS.writeFile('/run/bin/savebuf.buf', text), records);
  await page.waitForFunction(text => {
    const kept = '/run/kept/savebuf.buf';
    return Module.FS.analyzePath(kept).exists && new TextDecoder().decode(Module.FS.readFile(kept)) === text;
  }, {timeout: 5000}, records);
  await page.evaluate(() => Module.pixelmoorSynced());
  await h.reload(page);
  assert.equal((await readRunFile(page, 'kept/savebuf.buf')).toString('latin1'), records, 'kept across the reload');
});
