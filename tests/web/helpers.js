// Shared by the browser tests and the idle benchmark: Debian's Chromium through
// puppeteer-core, the page served from build-web/site, pixels of the canvas and
// of screenshots, and the session files of tests/sessions played in the page.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');
const {serve} = require('../../web/serve.js');

const repo = path.resolve(__dirname, '../..');
const site = process.env.PIXELMOOR_SITE || path.join(repo, 'build-web/site');
const nativeBuild = process.env.PIXELMOOR_NATIVE_BUILD || path.join(repo, 'build-test');
const kWidth = 640, kHeight = 480;

// Chromium from a setting, else from PATH.
function findChromium() {
  if (process.env.PIXELMOOR_CHROMIUM) return process.env.PIXELMOOR_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name], {encoding: 'utf8'}).trim();
    } catch { /* next */ }
  }
  return null;
}

// Starts headless Chromium with a fresh profile; the reason instead when it cannot start.
async function launchBrowser() {
  const executablePath = findChromium();
  if (!executablePath) return {reason: 'no chromium on PATH (or in PIXELMOOR_CHROMIUM)'};
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pixelmoor-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  try {
    const browser = await puppeteer.launch({executablePath, headless: true, args, userDataDir: profile});
    browser.once('disconnected', () => fs.rm(profile, {recursive: true, force: true, maxRetries: 5}, () => {}));
    return {browser};
  } catch (e) {
    fs.rmSync(profile, {recursive: true, force: true});
    return {reason: 'chromium (' + executablePath + ') did not start: ' + e.message.split('\n')[0]};
  }
}

function startServer() {
  return new Promise(resolve => serve(site, 0, (server, port) => resolve({server, url: `http://127.0.0.1:${port}/`})));
}

const sleep = ms => new Promise(r => setTimeout(r, ms));

// Waits for n of the page's frames: the program takes one pass per frame.
function frames(page, n) {
  return page.evaluate(n => new Promise(resolve => {
    let k = 0;
    const step = () => (++k >= n ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), n);
}

// Opens the page at scale 1 and waits until the program runs.
async function openPage(browser, url) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', e => page.errors.push(e.message));
  page.on('console', m => { if (m.type() === 'error') page.errors.push(m.text()); });
  await page.setViewport({width: 1000, height: 700, deviceScaleFactor: 1});
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.calledRun, {timeout: 30000});
  await frames(page, 5);
  return page;
}

async function reload(page) {
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.calledRun, {timeout: 30000});
  await frames(page, 5);
}

// Top-left corner of the canvas in page pixels.
function canvasOrigin(page) {
  return page.$eval('#screen', c => { const r = c.getBoundingClientRect(); return {x: r.left, y: r.top}; });
}

// The canvas as RGB bytes, row after row.
async function canvasRgb(page) {
  const rgba = await page.evaluate(() => {
    const d = Module.canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return rgbOfRgba(Buffer.from(rgba, 'base64'));
}

function rgbOfRgba(rgba) {
  const rgb = Buffer.alloc(rgba.length / 4 * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
  }
  return rgb;
}

// What the page shows where the canvas is, from a screenshot, as RGB bytes.
async function screenshotRgb(page) {
  const o = await canvasOrigin(page);
  const png = await page.screenshot({type: 'png', clip: {x: o.x, y: o.y, width: kWidth, height: kHeight}});
  return decodePng(Buffer.from(png)).rgb;
}

// Decodes an 8-bit RGB or RGBA, non-interlaced PNG (what Chromium and
// ImageMagick write) to RGB bytes.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      const depth = data[8], colour = data[9];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || data[12] !== 0) throw new Error('unsupported PNG');
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 0xFF;
    }
    for (let x = 0; x < width; ++x) line.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    prev = line;
  }
  return {width, height, rgb: out};
}

// A binary PPM (what the headless device's screen dump writes) to RGB bytes.
function decodePpm(buf) {
  const m = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(buf.toString('latin1', 0, 40));
  if (!m) throw new Error('not a PPM');
  return {width: +m[1], height: +m[2], rgb: buf.subarray(m[0].length)};
}

const hexAt = (rgb, x, y) => rgb.subarray((y * kWidth + x) * 3, (y * kWidth + x) * 3 + 3).toString('hex').toUpperCase();

// The places where two screens differ, for a readable failure.
function differences(a, b, limit = 5) {
  const found = [];
  let count = 0;
  for (let i = 0; i < kWidth * kHeight; ++i) {
    if (a[3 * i] !== b[3 * i] || a[3 * i + 1] !== b[3 * i + 1] || a[3 * i + 2] !== b[3 * i + 2]) {
      if (found.length < limit) found.push(`${i % kWidth},${Math.floor(i / kWidth)}`);
      ++count;
    }
  }
  return count === 0 ? '' : `${count} pixels differ, first at ${found.join(' ')}`;
}

// The commands of a session file (see tests/support/SessionScript.hpp).
function parseSession(file) {
  const commands = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const words = line.replace(/#.*/, '').trim().split(/\s+/).filter(Boolean);
    if (words.length > 0) commands.push({name: words[0], args: words.slice(1)});
  }
  return commands;
}

const kHold = 3;  // passes every command holds its state, as on the headless device

// Waits until the program has made n more waits (one a pass of its loop), as
// the headless device counts them.
function passes(page, n) {
  return page.evaluate(n => new Promise(resolve => {
    const until = (Module.pixelmoorWaits || 0) + n;
    const look = () => ((Module.pixelmoorWaits || 0) >= until ? resolve() : requestAnimationFrame(look));
    look();
  }), n);
}

// Plays a session in the page with puppeteer's mouse and keyboard, in step
// with the program's passes.
async function playSession(page, file) {
  const o = await canvasOrigin(page);
  const at = (x, y) => page.mouse.move(o.x + Number(x) + 0.5, o.y + Number(y) + 0.5);
  for (const {name, args} of parseSession(file)) {
    if (name === 'move') await at(args[0], args[1]);
    else if (name === 'click') {
      await at(args[0], args[1]);
      await passes(page, kHold);
      await page.mouse.down({button: 'left'});
      await passes(page, kHold);
      await page.mouse.up({button: 'left'});
    } else if (name === 'press') await page.mouse.down({button: args[0]});
    else if (name === 'release') await page.mouse.up({button: args[0]});
    else if (name === 'type') await page.keyboard.type(args[0]);
    else if (name === 'key') await page.keyboard.press({enter: 'Enter', escape: 'Escape', backspace: 'Backspace'}[args[0]]);
    else if (name !== 'rest') throw new Error('unknown session command ' + name);
    await passes(page, name === 'rest' ? Number(args[0]) : kHold);
  }
  await passes(page, kHold);
}

// A PNG of the given header fields and filtered rows, with no colour space
// chunk, so the browser and SDL2_image decode it to the same values.
function pngFile(width, height, bitDepth, colourType, raw) {
  const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = bytes => {
    let c = 0xFFFFFFFF;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = bitDepth;
  header[9] = colourType;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// An 8-bit RGBA PNG of width x height pixels, given row after row.
function pngOfRgba(width, height, rgba) {
  const raw = Buffer.alloc(height * (1 + 4 * width));  // each row with filter 0
  for (let y = 0; y < height; ++y) rgba.copy(raw, y * (1 + 4 * width) + 1, y * 4 * width, (y + 1) * 4 * width);
  return pngFile(width, height, 8, 6, raw);
}

// The native bmp2pik run on a picture in a folder of its own, with its options
// (null: its dialogue); returns the folder and the .pik it wrote.
function bmp2pikOf(t, file, bytes, options) {
  const bmp2pik = path.join(nativeBuild, 'bin/bmp2pik');
  if (!fs.existsSync(bmp2pik)) throw new Error('the native bmp2pik is needed (' + nativeBuild + ')');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pixelmoor-picture-'));
  t.after(() => fs.rmSync(work, {recursive: true, force: true}));
  fs.writeFileSync(path.join(work, file), bytes);
  const base = file.replace(/\.[^.]*$/, '');
  if (options === null) execFileSync(bmp2pik, [], {cwd: work, input: base + '\n\n'});  // the dialogue
  else execFileSync(bmp2pik, [...options, '-q', '-o', base + '.PIK', file], {cwd: work});
  return {work, expected: fs.readFileSync(path.join(work, base + '.PIK'))};
}

// One browser and one page server for a test file: set receives {browser, url,
// skipReason} once they are there (skipReason alone when Chromium cannot start).
function sharedBrowser(set) {
  const {before, after} = require('node:test');
  let browser, server;
  before(async () => {
    if (!fs.existsSync(path.join(site, 'pixelmoor.wasm'))) throw new Error(`no web build in ${site}: run scripts/web --build-only`);
    const launched = await launchBrowser();
    if (!launched.browser) {
      console.log('SKIP: ' + launched.reason);
      set({skipReason: launched.reason});
      return;
    }
    browser = launched.browser;
    let url;
    ({server, url} = await startServer());
    set({browser, url});
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
  });
}

module.exports = {
  sharedBrowser,
  repo, site, nativeBuild, kWidth, kHeight, launchBrowser, startServer, sleep, frames, openPage, reload,
  passes, canvasOrigin, canvasRgb, screenshotRgb, decodePng, decodePpm, hexAt, differences, parseSession, playSession,
  pngFile, pngOfRgba, bmp2pikOf,
};
