// The undo keys in the page: Ctrl+Z takes a stroke back, Ctrl+Y and
// Ctrl+Shift+Z do it again, the stroke log follows, and the browser's own undo
// never sees the keys.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const h = require('./helpers.js');

let browser, url, skipReason;
h.sharedBrowser(s => ({browser, url, skipReason} = s));

// Moves to x, y of the screen and holds the buttons' state for a few passes.
async function pointerAt(page, x, y) {
  const o = await h.canvasOrigin(page);
  await page.mouse.move(o.x + x + 0.5, o.y + y + 0.5);
  await h.passes(page, 3);
}

async function ctrlKey(page, key, shift = false) {
  await page.keyboard.down('Control');
  if (shift) await page.keyboard.down('Shift');
  await page.keyboard.press(key);
  if (shift) await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
  await h.passes(page, 5);
}

const logOf = page => page.evaluate(() => new TextDecoder().decode(Module.FS.readFile('/run/bin/savebuf.buf')));

test('Ctrl+Z undoes a stroke, Ctrl+Y and Ctrl+Shift+Z redo it, and the browser does not get the keys', async t => {
  if (!browser) {
    t.skip(skipReason);
    return;
  }
  const context = await browser.createBrowserContext();
  t.after(() => context.close());
  const page = await h.openPage(context, url);
  t.after(() => assert.deepEqual(page.errors, [], 'errors on the page'));
  await pointerAt(page, 318, 421);  // the logo screen's start button
  await page.mouse.down();
  await h.passes(page, 3);
  await page.mouse.up();
  await page.waitForFunction(() => {
    const d = Module.canvas.getContext('2d').getImageData(100, 100, 1, 1).data;
    return d[0] === 0xCB && d[1] === 0xCB && d[2] === 0xCB;
  }, {timeout: 5000});
  // Whether the page let the browser act on each Ctrl key.
  await page.evaluate(() => {
    window.ctrlKeysLetThrough = [];
    window.addEventListener('keydown', e => {
      if (e.ctrlKey && /^[zy]$/i.test(e.key)) window.ctrlKeysLetThrough.push(!e.defaultPrevented);
    });
  });
  await pointerAt(page, 100, 100);
  await page.mouse.down();
  // Held in place for passes of its own: a press that came in the same pass as
  // the next move would start the stroke there, not at 100, 100.
  await h.passes(page, 3);
  for (const [x, y] of [[140, 120], [200, 150]]) await pointerAt(page, x, y);
  await page.mouse.up();
  await pointerAt(page, 620, 300);
  const painted = await h.canvasRgb(page);
  assert.notEqual(h.hexAt(painted, 100, 100), 'CBCBCB', 'the stroke painted');
  const paintedLog = await logOf(page);
  assert.ok(paintedLog.length > 0, 'the stroke was logged');

  const canvas = rgb => Buffer.concat(Array.from({length: 359}, (_, i) => rgb.subarray(((46 + i) * 640 + 46) * 3, ((46 + i) * 640 + 505) * 3)));
  await ctrlKey(page, 'z');
  const undone = await h.canvasRgb(page);
  for (const [x, y] of [[100, 100], [140, 120], [200, 150]]) assert.equal(h.hexAt(undone, x, y), 'CBCBCB', `undone at ${x},${y}`);
  assert.equal(await logOf(page), '', 'the log is cut back');
  await ctrlKey(page, 'y');
  assert.ok(canvas(await h.canvasRgb(page)).equals(canvas(painted)), 'Ctrl+Y gives the stroke back');
  assert.equal(await logOf(page), paintedLog, 'and its records');
  await ctrlKey(page, 'z');
  await ctrlKey(page, 'Z', true);
  assert.ok(canvas(await h.canvasRgb(page)).equals(canvas(painted)), 'Ctrl+Shift+Z gives the stroke back');
  const letThrough = await page.evaluate(() => window.ctrlKeysLetThrough);
  assert.equal(letThrough.length, 4, 'the keys reached the page: ' + letThrough.length);
  for (const [i, through] of letThrough.entries()) assert.equal(through, false, `Ctrl key ${i} was left to the browser`);
});
