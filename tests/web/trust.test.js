// The page used as people use a web app: several tabs, full or blocked storage,
// reloads right after painting, run-time errors, zoomed and small screens,
// touch, and resources that do not arrive.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./helpers.js');

const sessions = path.join(h.repo, 'tests/sessions');
let browser, url, skipReason;
h.sharedBrowser(s => ({browser, url, skipReason} = s));

// A browser context of its own (empty storage), or null when Chromium is missing.
async function freshContext(t) {
  if (!browser) {
    t.skip(skipReason);
    return null;
  }
  const context = await browser.createBrowserContext();
  t.after(() => context.close());
  return context;
}

// A page of the context, opened before the page's scripts run, with its errors gathered.
async function newPage(context, viewport = {width: 1000, height: 700, deviceScaleFactor: 1}) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', e => page.errors.push(e.message));
  page.on('console', m => { if (m.type() === 'error') page.errors.push(m.text()); });
  await page.setViewport(viewport);
  return page;
}

const running = page => page.waitForFunction(() => window.Module && Module.calledRun, {timeout: 30000});

async function openRunning(context, viewport) {
  const page = await newPage(context, viewport);
  await page.goto(url);
  await running(page);
  await h.frames(page, 5);
  return page;
}

// The page point (CSS pixels) at the middle of screen pixel x, y, at any scale.
async function pagePoint(page, x, y) {
  const r = await page.$eval('#screen', c => { const b = c.getBoundingClientRect(); return {x: b.left, y: b.top, w: b.width, h: b.height}; });
  return {x: r.x + (x + 0.5) * r.w / h.kWidth, y: r.y + (y + 0.5) * r.h / h.kHeight};
}

async function clickAt(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.mouse.move(p.x, p.y);
  await h.passes(page, 3);
  await page.mouse.down();
  await h.passes(page, 3);
  await page.mouse.up();
  await h.passes(page, 3);
}

const editorShown = page => page.waitForFunction(() => {
  const d = Module.canvas.getContext('2d').getImageData(100, 100, 1, 1).data;
  return d[0] === 0xCB && d[1] === 0xCB && d[2] === 0xCB;
}, {timeout: 5000});

async function passLogo(page) {
  await clickAt(page, 318, 421);
  await editorShown(page);
}

async function typeName(page, name) {
  await clickAt(page, 60, 452);
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  await h.frames(page, 3);
}

const readRunFile = (page, name) =>
  page.evaluate(n => Array.from(Module.FS.readFile('/run/' + n)), name).then(a => Buffer.from(a));
const runFileExists = (page, name) => page.evaluate(n => Module.FS.analyzePath('/run/' + n).exists, name);
const listed = (page, folder) => page.$$eval(`#files-${folder} a[download]`, as => as.map(a => a.download));
const shown = (page, id) => page.$eval('#' + id, e => !e.hidden && e.getBoundingClientRect().height > 0);

// The bytes a download link of the page gives.
const linkBytes = (page, selector) => page.$eval(selector, async a => {
  a.dispatchEvent(new MouseEvent('click', {cancelable: true}));  // the link makes its bytes on a click
  return Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()));
}).then(a => Buffer.from(a));

const kTakeOverRows = [
  {what: 'tab A left open and hidden while tab B saves and exports', hideA: true},
  {what: 'tab A left open while tab B saves and exports, then A reloads', hideA: false},
];

for (const row of kTakeOverRows) {
  test('two tabs never lose a file: ' + row.what, async t => {
    const context = await freshContext(t);
    if (!context) return;
    const a = await openRunning(context);
    await passLogo(a);
    // A second tab waits for the first and can take over.
    const b = await newPage(context);
    await b.goto(url);
    await b.waitForSelector('#other-tab:not([hidden])', {timeout: 10000});
    assert.match(await b.$eval('#other-tab', e => e.textContent), /Pixelmoor is open in another tab/);
    assert.equal(await b.evaluate(() => Module.calledRun === true), false, 'the second tab waits');
    await b.click('#take-over');
    await running(b);
    await a.waitForSelector('#taken-over:not([hidden])', {timeout: 10000});
    await h.playSession(b, path.join(sessions, 'editor.session'));
    await clickAt(b, 215, 440);  // save
    await h.playSession(b, path.join(sessions, 'export.session'));
    await b.evaluate(() => Module.pixelmoorSynced());
    // The first tab shows the other tab's files at once.
    await a.waitForFunction(() => [...document.querySelectorAll('#files-extimgs a')].some(e => e.download === 'moor1.pik'),
                            {timeout: 5000});
    assert.deepEqual(await listed(a, 'images'), ['moor1.pik']);
    const saved = await readRunFile(b, 'images/moor1.pik'), exported = await readRunFile(b, 'extimgs/moor1.pik');
    await b.close();
    if (row.hideA) {
      await a.evaluate(() => {
        Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
        document.dispatchEvent(new Event('visibilitychange'));
        window.dispatchEvent(new PageTransitionEvent('pagehide'));
      });
      await a.evaluate(() => Module.pixelmoorSynced());
    }
    await h.reload(a);
    assert.ok((await readRunFile(a, 'images/moor1.pik')).equals(saved), 'images/moor1.pik after the reload');
    assert.ok((await readRunFile(a, 'extimgs/moor1.pik')).equals(exported), 'extimgs/moor1.pik after the reload');
    assert.deepEqual(await listed(a, 'images'), ['moor1.pik']);
    assert.deepEqual(a.errors, []);
  });
}

test('a large file stored by one tab arrives whole in the other tab', async t => {
  const context = await freshContext(t);
  if (!context) return;
  const a = await openRunning(context);
  const b = await newPage(context);
  await b.goto(url);
  await b.waitForSelector('#other-tab:not([hidden])', {timeout: 10000});
  await b.click('#take-over');
  await running(b);
  // Above the size from which files go as a Blob, and one just below it.
  const sizes = {'extimgs/big.pik': 3 << 20, 'extimgs/under.pik': (1 << 20) - 1};
  const digests = await b.evaluate(async files => {
    const out = {};
    for (const p in files) {
      const bytes = new Uint8Array(files[p]).map((_, i) => 48 + (i * 7 + i / 4099) % 10);
      Module.FS.writeFile('/run/' + p, bytes);
      out[p] = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))).join(',');
    }
    await Module.pixelmoorSynced();
    return out;
  }, sizes);
  for (const p in sizes) {
    await a.waitForFunction(n => Module.FS.analyzePath('/run/' + n).exists, {timeout: 10000}, p);
    const got = await a.evaluate(async n => Array.from(new Uint8Array(
      await crypto.subtle.digest('SHA-256', Module.FS.readFile('/run/' + n)))).join(','), p);
    assert.equal(got, digests[p], p + ' in the other tab');
  }
  assert.deepEqual(await listed(a, 'extimgs'), ['big.pik', 'under.pik']);
  assert.deepEqual(a.errors, []);
  assert.deepEqual(b.errors, []);
});

test('a file deleted from the page is gone here, in the other tab and after a reload; the others stay', async t => {
  const context = await freshContext(t);
  if (!context) return;
  const page = await openRunning(context);
  const other = await newPage(context);
  await other.goto(url);
  await other.waitForSelector('#other-tab:not([hidden])', {timeout: 10000});
  await page.bringToFront();
  for (const name of ['keep.pik', 'gone.pik']) {
    await page.evaluate(n => Module.FS.writeFile('/run/extimgs/' + n, '1 1\r\n0 0 15 \r\n'), name);
  }
  await page.evaluate(() => Module.pixelmoorSynced());
  page.on('dialog', d => d.accept());
  await page.click('#files-extimgs button[title="Delete extimgs/gone.pik"]');
  await page.waitForFunction(() => !Module.FS.analyzePath('/run/extimgs/gone.pik').exists, {timeout: 5000});
  await page.evaluate(() => Module.pixelmoorSynced());
  assert.deepEqual(await listed(page, 'extimgs'), ['keep.pik']);
  await page.close();
  await other.bringToFront();
  await other.click('#take-over');
  await running(other);
  assert.deepEqual(await listed(other, 'extimgs'), ['keep.pik'], 'the list of the next tab');
  assert.equal(await runFileExists(other, 'extimgs/gone.pik'), false);
  assert.deepEqual(other.errors, []);
});

test('a full quota is said at once, in words, and the file stays on the page as a download', async t => {
  const context = await freshContext(t);
  if (!context) return;
  const page = await openRunning(context);
  const cdp = await page.createCDPSession();
  await cdp.send('Storage.overrideQuotaForOrigin', {origin: new URL(url).origin, quotaSize: 1});
  await h.playSession(page, path.join(sessions, 'editor.session'));
  await clickAt(page, 215, 440);  // save
  await page.evaluate(() => Module.pixelmoorSynced());
  await page.waitForSelector('#storage:not([hidden])', {timeout: 5000});
  assert.match(await page.$eval('#storage', e => e.textContent),
               /Could not keep (images\/moor1\.pik|the painting log) in this browser: the browser's storage for this page is full/);
  await page.waitForFunction(() => Module.pixelmoorRefused().has('images/moor1.pik'), {timeout: 5000});
  assert.ok(await page.$('#files-images li.not-kept a[download="moor1.pik"]'), 'the list marks the file');
  const offered = await linkBytes(page, '#files-images a[download="moor1.pik"]');
  assert.ok(offered.length > 0 && offered.equals(await readRunFile(page, 'images/moor1.pik')), 'the download gives the file');
  page.errors.length = 0;
});

test('blocked site data is said and stays said; the list says nothing is kept', async t => {
  const context = await freshContext(t);
  if (!context) return;
  const page = await newPage(context);
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', {get() { throw new DOMException('blocked', 'SecurityError'); }});
  });
  await page.goto(url);
  await running(page);
  await h.frames(page, 10);
  assert.ok(await shown(page, 'storage'));
  assert.match(await page.$eval('#storage', e => e.textContent), /keeps no files for this page \(site data is blocked/);
  assert.match(await page.$eval('#storage-note', e => e.textContent), /^Not kept/);
  // The program still runs and saves on the page.
  await h.playSession(page, path.join(sessions, 'editor.session'));
  await clickAt(page, 215, 440);
  await page.waitForSelector('#files-images a[download="moor1.pik"]', {timeout: 5000});
  assert.ok(await shown(page, 'storage'), 'the warning is still there');
  assert.deepEqual(page.errors, []);
});

// The log's records as [tool, colour, x, y, size, other].
const strokes = bytes => bytes.toString('latin1').split('\r\n').map(l => l.trim().split(/\s+/).map(Number)).filter(r => r.length === 6);

for (const delay of [0, 100, 400]) {
  test(`a reload ${delay} ms after a press keeps every dab`, async t => {
    const context = await freshContext(t);
    if (!context) return;
    const page = await openRunning(context);
    await passLogo(page);
    const start = await pagePoint(page, 100, 200);
    await page.mouse.move(start.x, start.y);
    await h.passes(page, 2);
    await page.mouse.down();
    for (let x = 100; x <= 160; x += 4) {
      const p = await pagePoint(page, x, 200);
      await page.mouse.move(p.x, p.y);
      await h.passes(page, 1);
    }
    await page.mouse.up();
    if (delay > 0) await h.sleep(delay);
    await page.reload();
    await running(page);
    await h.frames(page, 5);
    const kept = strokes(await readRunFile(page, 'kept/savebuf.buf'));
    // Start replays the leftover log onto the canvas: every dab is back on the screen.
    await passLogo(page);
    await page.mouse.move(0, 0);
    const painted = rgb => Array.from({length: 16}, (_, i) => 100 + 4 * i).every(x => h.hexAt(rgb, x, 200) !== 'CBCBCB');
    let screen = null;
    for (let i = 0; i < 50; ++i) {
      await h.frames(page, 3);
      screen = await h.canvasRgb(page);
      if (painted(screen)) break;
    }
    for (let x = 100; x <= 160; x += 4) {
      assert.ok(kept.some(r => r[2] === x && r[3] === 200), `the dab at ${x},200 is in the log after the reload`);
      assert.notEqual(h.hexAt(screen, x, 200), 'CBCBCB', `the dab at ${x},200 is back on the canvas`);
    }
    assert.deepEqual(page.errors, []);
  });
}

// A 1-bit grey PNG, small to send however large it is.
function greyPng(width, height) {
  const raw = Buffer.alloc(height * (1 + Math.ceil(width / 8)), 0xFF);  // white rows
  for (let y = 0; y < height; ++y) raw[y * (1 + Math.ceil(width / 8))] = 0;
  return h.pngFile(width, height, 1, 0, raw);
}

test('"Picture to import" refuses a picture over the converters\' limit and fits a large one to the canvas', async t => {
  const context = await freshContext(t);
  if (!context) return;
  const page = await openRunning(context);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pixelmoor-large-'));
  t.after(() => fs.rmSync(work, {recursive: true, force: true}));
  const cases = [
    {file: 'wide.png', width: 40000, height: 2, fit: true,
     result: 'Not converted: wide.png: too large (40000 x 2 pixels; at most 32768 x 32768 and 268435456 pixels)'},
    // A phone-sized file whose pixels would take 1.6 GB.
    {file: 'huge.png', width: 20000, height: 20000, fit: true,
     result: 'Not converted: huge.png: too large (20000 x 20000 pixels; at most 32768 x 32768 and 268435456 pixels)'},
    {file: 'big.png', width: 920, height: 700, fit: true, columns: 460, rows: 350},
    {file: 'small.png', width: 30, height: 20, fit: false, columns: 30, rows: 20},
    {file: 'junk.png', bytes: Buffer.from('not a picture at all'), fit: false, result: /^Not converted: .+/},
  ];
  for (const c of cases) {
    fs.writeFileSync(path.join(work, c.file), c.bytes || greyPng(c.width, c.height));
    const name = c.file.replace('.png', '');
    await (await page.$('#picture')).uploadFile(path.join(work, c.file));
    await page.waitForFunction(fit => document.getElementById('picture-fit').checked === fit, {timeout: 5000}, c.fit);
    await page.$eval('#picture-result', e => { e.textContent = ''; });
    await page.click('#picture-convert');
    await page.waitForFunction(() => document.getElementById('picture-result').textContent !== '', {timeout: 30000});
    const result = await page.$eval('#picture-result', e => e.textContent);
    if (c.result) {
      if (c.result instanceof RegExp) assert.match(result, c.result, c.file);
      else assert.equal(result, c.result);
      assert.equal(await runFileExists(page, 'extimgs/' + name + '.pik'), false);
      continue;
    }
    // White is a palette colour: every pixel of the fitted picture is a record.
    const records = (await readRunFile(page, 'extimgs/' + name + '.pik')).toString('latin1').trim().split('\r\n').slice(1)
      .map(l => l.trim().split(' ').map(Number));
    assert.equal(result, `extimgs/${name}.pik is ready for Import (${c.columns * c.rows} records).`, c.file);
    assert.equal(records.reduce((m, r) => Math.max(m, r[0]), 0), c.columns - 1, c.file + ' columns');
    assert.equal(records.reduce((m, r) => Math.max(m, r[1]), 0), c.rows - 1, c.file + ' rows');
  }
  assert.deepEqual(page.errors, []);
});

// A photo-sized picture: gradients off the palette with every third pixel of a
// palette colour, so exact gives many records and dither one per pixel.
function largePicture(width, height) {
  const palette = [[255, 255, 255], [255, 0, 0], [0x80, 0x00, 0xFF], [0x00, 0x00, 0xAA]];
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0, i = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x, i += 4) {
      const c = (x + y) % 3 === 0 ? palette[(x * 7 + y) % 4] : [x & 0xFF, (y * 3) & 0xFF, (x + 2 * y) & 0xFF];
      rgba[i] = c[0];
      rgba[i + 1] = c[1];
      rgba[i + 2] = c[2];
      rgba[i + 3] = 255;
    }
  }
  return h.pngOfRgba(width, height, rgba);
}

// The size and SHA-256 of extimgs/large.pik, taken in the page: the file is
// too large to hand over whole.
const largeDigest = page => page.evaluate(async () => {
  const bytes = Module.FS.readFile('/run/extimgs/large.pik');
  const hash = await crypto.subtle.digest('SHA-256', bytes);
  return {size: bytes.length, hash: Array.from(new Uint8Array(hash), b => b.toString(16).padStart(2, '0')).join('')};
});

const kLargeConversions = [
  {what: 'exact', mode: '0', options: []},
  {what: 'dither', mode: '2', options: ['--dither']},
];

test('a large picture converted without fit keeps the tab responsive, shows its progress, and is the .pik bmp2pik writes',
     async t => {
  const context = await freshContext(t);
  if (!context) return;
  const page = await openRunning(context);
  const width = 1600, height = 1200;
  const png = largePicture(width, height);
  let last = null;
  for (const c of kLargeConversions) {
    const {work, expected} = h.bmp2pikOf(t, 'large.png', png, c.options);
    await (await page.$('#picture')).uploadFile(path.join(work, 'large.png'));
    await page.waitForFunction(() => document.getElementById('picture-fit').checked, {timeout: 5000});
    await page.click('#picture-fit');  // the picture at its own size
    await page.select('#picture-colours', c.mode);
    await page.$eval('#picture-result', e => { e.textContent = ''; });
    // Every task of the tab over 50 ms, and every share of progress shown.
    await page.evaluate(() => {
      window.longTasks = [];
      window.longTaskWatch = new PerformanceObserver(list => longTasks.push(...list.getEntries().map(e => e.duration)));
      longTaskWatch.observe({type: 'longtask'});
      window.sharesShown = [];
      const bar = document.querySelector('#picture-progress progress');
      window.progressWatch = new MutationObserver(() => sharesShown.push(bar.value));
      progressWatch.observe(document.querySelector('#picture-progress span'), {childList: true, characterData: true, subtree: true});
    });
    await page.click('#picture-convert');
    await page.waitForFunction(() => document.getElementById('picture-result').textContent !== '', {timeout: 60000});
    await h.frames(page, 2);
    const seen = await page.evaluate(() => {
      longTaskWatch.disconnect();
      progressWatch.disconnect();
      return {longTasks, sharesShown, progressHidden: document.getElementById('picture-progress').hidden};
    });
    const records = expected.toString('latin1').trim().split('\r\n').length - 1;  // less the header
    assert.equal(await page.$eval('#picture-result', e => e.textContent),
                 `extimgs/large.pik is ready for Import (${records} records).`, c.what);
    assert.deepEqual(seen.longTasks.filter(d => d > 100), [], c.what + ': tasks of the tab over 100 ms');
    assert.ok(seen.sharesShown.some(s => s > 0 && s < 100), c.what + ': progress between the start and the end ' + seen.sharesShown);
    assert.deepEqual(seen.sharesShown, [...seen.sharesShown].sort((a, b) => a - b), c.what + ': progress only grows');
    assert.ok(seen.progressHidden, c.what + ': the progress goes at the end');
    const wanted = {size: expected.length, hash: crypto.createHash('sha256').update(expected).digest('hex')};
    assert.deepEqual(await largeDigest(page), wanted, c.what + ': the .pik of the page is what bmp2pik writes');
    last = wanted;
  }
  // Stored whole: a large file is kept in the browser in another form than a small one.
  await page.evaluate(() => Module.pixelmoorSynced());
  await h.reload(page);
  assert.deepEqual(await largeDigest(page), last, 'the .pik after a reload');
  assert.deepEqual(page.errors, []);
});

test('a damaged .pik import ends the program visibly, in words, with a Reload that starts it again', async t => {
  const context = await freshContext(t);
  if (!context) return;
  const page = await openRunning(context);
  await page.evaluate(() => Module.FS.writeFile('/run/extimgs/bad.pik', '3 1\r\n0 0 zz\r\n1 0\r\n'));
  await passLogo(page);
  await typeName(page, 'bad');
  const importButton = await pagePoint(page, 316, 456);
  await page.mouse.move(importButton.x, importButton.y);
  await h.passes(page, 3);
  await page.mouse.down();  // the program ends on this press: it makes no more passes
  await page.waitForSelector('#ended:not([hidden])', {timeout: 10000});
  await page.mouse.up();
  const text = await page.$eval('#ended-text', e => e.textContent);
  assert.match(text, /^Pixelmoor ended with error [1-9][0-9]*: Runtime error [0-9]+ at .+\.$/);
  assert.match(await page.$eval('#status', e => e.textContent), /ended with error/);
  // The program's own clean-up ran: the log stays for the next start, as on the desktop.
  assert.ok(await runFileExists(page, 'kept/savebuf.buf'), 'the log is kept');
  await Promise.all([page.waitForNavigation(), page.click('#reload')]);
  await running(page);
  assert.equal(await page.$eval('#ended', e => e.hidden), true);
});

// Drags along screen row 200 over every column, and along screen column 200
// over every row.
const kReachAxes = [
  {what: 'column', across: 'x', screenSize: 'w', pixels: h.kWidth},
  {what: 'row', across: 'y', screenSize: 'h', pixels: h.kHeight},
];

test('every screen column and row is reachable one device pixel at a time at pixel ratios 1.25 and 1.5', async t => {
  for (const ratio of [1.25, 1.5]) {
    for (const axis of kReachAxes) {
      const context = await freshContext(t);
      if (!context) return;
      const page = await openRunning(context, {width: 1000, height: 700, deviceScaleFactor: ratio});
      await passLogo(page);
      const r = await page.$eval('#screen', c => { const b = c.getBoundingClientRect(); return {x: b.left, y: b.top, w: b.width, h: b.height}; });
      const devicePerScreen = r[axis.screenSize] * ratio / axis.pixels;  // whole device pixels per screen pixel
      const fixed = await pagePoint(page, 200, 200);
      const at = d => (axis.across === 'x' ? page.mouse.move(r.x + (d + 0.5) / ratio, fixed.y)
                                           : page.mouse.move(fixed.x, r.y + (d + 0.5) / ratio));
      await at(100 * devicePerScreen);
      await h.passes(page, 2);
      await page.mouse.down();
      for (let d = 100 * devicePerScreen; d < 180 * devicePerScreen; ++d) {
        await at(d);
        await h.passes(page, 1);
      }
      await page.mouse.up();
      await page.mouse.move(0, 0);
      await h.frames(page, 3);
      const rgb = await h.canvasRgb(page);
      const missed = [];
      for (let k = 100; k < 180; ++k) {
        if (h.hexAt(rgb, axis.across === 'x' ? k : 200, axis.across === 'x' ? 200 : k) === 'CBCBCB') missed.push(k);
      }
      assert.deepEqual(missed, [], `${axis.what}s never painted at ratio ${ratio}`);
      // The log has a dab at each column (row), in order: none skipped, none out of place.
      const dabs = strokes(await readRunFile(page, 'bin/savebuf.buf'));
      const reached = axis.across === 'x' ? dabs.filter(d => d[3] === 200).map(d => d[2]) : dabs.filter(d => d[2] === 200).map(d => d[3]);
      assert.deepEqual([...new Set(reached)], Array.from({length: 80}, (_, i) => 100 + i), `${axis.what}s of the dabs at ratio ${ratio}`);
      assert.deepEqual(page.errors, []);
    }
  }
});

// Viewports from a small phone to a desktop: the whole screen shows, inside the window.
const kViewports = [
  {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  {width: 320, height: 568, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
  {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  {width: 800, height: 600, deviceScaleFactor: 1},
  {width: 600, height: 400, deviceScaleFactor: 1},
  {width: 1280, height: 800, deviceScaleFactor: 1},
];

test('the whole screen shows in every viewport from 320 CSS px wide, and the panel can be scrolled to', async t => {
  const context = await freshContext(t);
  if (!context) return;
  const page = await openRunning(context);
  for (const v of kViewports) {
    await page.setViewport(v);
    await h.frames(page, 3);
    const box = await page.evaluate(() => {
      const c = document.getElementById('screen').getBoundingClientRect(), s = document.getElementById('stage').getBoundingClientRect();
      return {c: {l: c.left, t: c.top, r: c.right, b: c.bottom, w: c.width, h: c.height},
              s: {l: s.left, t: s.top, r: s.right, b: s.bottom}, pageWidth: document.documentElement.scrollWidth};
    });
    const what = `${v.width} x ${v.height}`;
    assert.ok(box.c.l >= box.s.l - 0.5 && box.c.r <= box.s.r + 0.5 && box.c.t >= box.s.t - 0.5 && box.c.b <= box.s.b + 0.5,
              `${what}: the screen inside its stage ${JSON.stringify(box)}`);
    assert.ok(box.c.l >= -0.5 && box.c.t >= -0.5 && box.c.r <= v.width + 0.5 && box.c.b <= v.height + 0.5,
              `${what}: the screen inside the window ${JSON.stringify(box.c)}`);
    assert.ok(Math.abs(box.c.w * 3 - box.c.h * 4) < 2, `${what}: 4:3 kept`);
    assert.ok(box.c.w >= Math.min(v.width, 640) * 0.9 || box.c.h >= Math.min(v.height, 480) * 0.9,
              `${what}: the screen uses the room it has (${box.c.w} x ${box.c.h})`);
    assert.ok(box.pageWidth <= v.width + 1, `${what}: no part of the page beyond the window's width`);
    // The panel's last control can be brought into view.
    const convert = await page.$eval('#picture-convert', e => {
      e.scrollIntoView({block: 'end'});
      const b = e.getBoundingClientRect();
      return {t: b.top, b: b.bottom, l: b.left, r: b.right};
    });
    assert.ok(convert.t >= 0 && convert.b <= v.height + 0.5 && convert.l >= 0 && convert.r <= v.width + 0.5,
              `${what}: the panel is reachable ${JSON.stringify(convert)}`);
    await page.evaluate(() => window.scrollTo(0, 0));
  }
  // A phone-sized screen still maps the pointer onto the screen's pixels.
  await page.setViewport(kViewports[0]);
  await h.frames(page, 3);
  await passLogo(page);
  assert.deepEqual(page.errors, []);
});

// Touches at fractional page points, through the protocol (puppeteer's own
// touchscreen rounds them to whole CSS pixels).
async function touch(page, type, point) {
  if (!page.touchSession) page.touchSession = await page.createCDPSession();
  await page.touchSession.send('Input.dispatchTouchEvent',
                               {type, touchPoints: point ? [{x: point.x, y: point.y, id: 1}] : []});
}

async function touchDrag(page, y, from, to) {
  await touch(page, 'touchStart', await pagePoint(page, from, y));
  await h.passes(page, 2);
  for (let x = from; x <= to; ++x) {
    await touch(page, 'touchMove', await pagePoint(page, x, y));
    await h.passes(page, 1);
  }
  await touch(page, 'touchEnd');
  await h.passes(page, 3);
}

async function tap(page, x, y) {
  const p = await pagePoint(page, x, y);
  await touch(page, 'touchStart', p);
  await h.passes(page, 3);
  await touch(page, 'touchEnd');
  await h.passes(page, 3);
}

test('touch: a drag paints, the right button switch paints the other colour, a tap on the name field types', async t => {
  const context = await freshContext(t);
  if (!context) return;
  const page = await openRunning(context, kViewports[0]);
  // The logo screen looks at the pointer twice a second: a touch held on the start button.
  await touch(page, 'touchStart', await pagePoint(page, 318, 421));
  await editorShown(page);
  await touch(page, 'touchEnd');
  await h.passes(page, 3);
  await touchDrag(page, 150, 150, 200);
  await page.click('#right-button');
  await touchDrag(page, 250, 150, 200);
  await touchDrag(page, 10, 5, 6);  // the program's pointer off the strokes
  const rgb = await h.canvasRgb(page);
  const first = h.hexAt(rgb, 170, 150), second = h.hexAt(rgb, 170, 250);
  for (let x = 150; x <= 200; ++x) {
    assert.equal(h.hexAt(rgb, x, 150), first, `touch drag at ${x},150`);
    assert.equal(h.hexAt(rgb, x, 250), second, `right-button touch drag at ${x},250`);
  }
  assert.notEqual(first, 'CBCBCB', 'the drag painted');
  assert.notEqual(second, 'CBCBCB', 'the second drag painted');
  assert.notEqual(first, second, 'the right button paints its own colour');
  await page.click('#right-button');
  // A tap on the name field brings up the keyboard: the hidden entry takes the focus.
  await tap(page, 60, 452);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'key-entry');
  await page.keyboard.type('tap1');
  await page.keyboard.press('Enter');
  await h.passes(page, 3);
  await tap(page, 215, 440);  // save
  await page.evaluate(() => Module.pixelmoorSynced());
  assert.ok(await runFileExists(page, 'images/tap1.pik'), 'saved under the name typed on the on-screen keyboard');
  assert.deepEqual(page.errors, []);
});

test('a resource image that fails to fetch is skipped and the program starts', async t => {
  const context = await freshContext(t);
  if (!context) return;
  const page = await newPage(context);
  await page.setRequestInterception(true);
  page.on('request', r => (/\/bin\/image[1-4]\.PIK$/.test(r.url()) ? r.abort() : r.continue()));
  await page.goto(url);
  await running(page);
  await h.frames(page, 5);
  assert.doesNotMatch(await page.$eval('#status', e => e.textContent), /Could not start/);
  await passLogo(page);
  page.errors = page.errors.filter(e => !/Failed to load resource|net::ERR_FAILED/.test(e));
  assert.deepEqual(page.errors, []);
});

test('the page is installable and, once loaded, starts again offline', async t => {
  const context = await freshContext(t);
  if (!context) return;
  const page = await openRunning(context);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    return (await fetch(link.href)).json();
  });
  assert.equal(manifest.name, 'Pixelmoor');
  assert.ok(manifest.icons.length > 0 && manifest.start_url);
  await page.waitForFunction(() => navigator.serviceWorker.controller || navigator.serviceWorker.ready.then(() => true),
                             {timeout: 10000});
  await h.reload(page);  // now every file goes through the worker and is kept
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, {timeout: 10000});
  await page.setOfflineMode(true);
  t.after(() => page.setOfflineMode(false).catch(() => {}));
  // The service worker's own fetches go offline too, not only the page's.
  const serviceWorker = await (await context.waitForTarget(target => target.type() === 'service_worker')).createCDPSession();
  await serviceWorker.send('Network.enable');
  await serviceWorker.send('Network.emulateNetworkConditions', {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  await h.reload(page);
  await passLogo(page);
  // "Picture to import" too, though its worker was never fetched before.
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pixelmoor-offline-'));
  t.after(() => fs.rmSync(work, {recursive: true, force: true}));
  fs.writeFileSync(path.join(work, 'offline.png'), greyPng(30, 20));
  await (await page.$('#picture')).uploadFile(path.join(work, 'offline.png'));
  await page.click('#picture-convert');
  await page.waitForFunction(() => document.getElementById('picture-result').textContent !== '', {timeout: 30000});
  assert.equal(await page.$eval('#picture-result', e => e.textContent), 'extimgs/offline.pik is ready for Import (600 records).');
  assert.deepEqual(page.errors, []);
});

// The entry names of a zip archive with stored entries.
function zipNames(zip) {
  const names = [];
  for (let pos = 0; zip.readUInt32LE(pos) === 0x04034b50;) {
    const size = zip.readUInt32LE(pos + 18), nameLength = zip.readUInt16LE(pos + 26), extra = zip.readUInt16LE(pos + 28);
    names.push(zip.toString('latin1', pos + 30, pos + 30 + nameLength));
    pos += 30 + nameLength + extra + size;
  }
  return names.sort();
}

test('the tiles zip holds the last tile export only; the list reads no file until a link is clicked', async t => {
  const context = await freshContext(t);
  if (!context) return;
  const page = await openRunning(context);
  // Two tile exports as the program writes them: the second, of larger tiles,
  // writes fewer files and leaves the first one's others in place.
  const exportTiles = names => page.evaluate(async list => {
    for (const n of list) Module.FS.writeFile('/run/extimgs/' + n, '1 1\r\n0 0 15 \r\n');
    await Module.pixelmoorFilesChanged();
  }, names);
  await exportTiles(['tile0000.pik', 'tile0001.pik', 'tile0100.pik', 'tile0101.pik', 'tile0200.pik']);
  await h.sleep(20);  // a later modification time, as a later export has
  await exportTiles(['tile0000.pik', 'tile0001.pik']);
  const reads = await page.evaluate(() => {
    let n = 0;
    const read = Module.FS.readFile;
    Module.FS.readFile = (...args) => { ++n; return read(...args); };
    Module.pixelmoorOnFiles();  // the whole list drawn again
    Module.FS.readFile = read;
    return n;
  });
  assert.equal(reads, 0, 'drawing the list read files');
  assert.equal((await listed(page, 'extimgs')).length, 5, 'every tile is listed');
  assert.deepEqual(zipNames(await linkBytes(page, '#tiles-zip')), ['tile0000.pik', 'tile0001.pik']);
  assert.deepEqual(page.errors, []);
});
