// The web page's numbers, as a Markdown table: the size of what a visitor
// downloads (wasm + js, gzip -9), the time from navigation until the program
// runs and until the logo screen shows, and the CPU the page takes in the editor
// with the pointer resting, from Chromium's performance metrics (main-thread
// task time over wall time). Needs the web build (scripts/web --build-only) and
// the npm packages of tests/web.
//   IDLE_SECONDS=N  length of the idle measurement (default 10)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const h = require('../../tests/web/helpers.js');

const idleSeconds = Number(process.env.IDLE_SECONDS || 10);

function gzipSize(file) {
  return zlib.gzipSync(fs.readFileSync(file), {level: 9}).length;
}

async function metrics(cdp) {
  const {metrics} = await cdp.send('Performance.getMetrics');
  return Object.fromEntries(metrics.map(m => [m.name, m.value]));
}

(async () => {
  const launched = await h.launchBrowser();
  if (!launched.browser) {
    console.log('SKIP: ' + launched.reason);
    return;
  }
  const {browser} = launched;
  const {server, url} = await h.startServer();
  try {
    const wasm = path.join(h.site, 'pixelmoor.wasm'), js = path.join(h.site, 'pixelmoor.js');
    const page = await browser.newPage();
    await page.setViewport({width: 1000, height: 700, deviceScaleFactor: 1});
    const t0 = Date.now();
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.calledRun, {polling: 'raf', timeout: 30000});
    const running = Date.now() - t0;
    // The logo screen is up once its background colour 19 shows.
    await page.waitForFunction(() => {
      const d = Module.canvas.getContext('2d').getImageData(100, 300, 1, 1).data;
      return d[0] === 0x2C && d[1] === 0x2C && d[2] === 0x2C;
    }, {polling: 'raf', timeout: 30000});
    const logo = Date.now() - t0;

    const o = await h.canvasOrigin(page);
    await page.mouse.move(o.x + 318.5, o.y + 421.5);
    await page.mouse.down();
    await h.frames(page, 3);
    await page.mouse.up();
    await h.sleep(1000);
    await page.mouse.move(o.x + 300.5, o.y + 200.5);  // resting over the canvas
    await h.sleep(1000);

    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable', {timeDomain: 'timeTicks'});
    const before = await metrics(cdp);
    await h.sleep(idleSeconds * 1000);
    const after = await metrics(cdp);
    const wall = after.Timestamp - before.Timestamp;
    const share = name => (100 * (after[name] - before[name]) / wall).toFixed(2);

    console.log('| web page | value |');
    console.log('|---|---|');
    console.log(`| pixelmoor.wasm, gzip -9 | ${(gzipSize(wasm) / 1024).toFixed(1)} KiB (${(fs.statSync(wasm).size / 1024).toFixed(1)} KiB plain) |`);
    console.log(`| pixelmoor.js, gzip -9 | ${(gzipSize(js) / 1024).toFixed(1)} KiB (${(fs.statSync(js).size / 1024).toFixed(1)} KiB plain) |`);
    const shipped = fs.readFileSync(path.join(h.site, 'bin/files.txt'), 'utf8').split('\n').filter(Boolean);
    const art = shipped.reduce((n, f) => n + gzipSize(path.join(h.site, 'bin', f)), 0);
    console.log(`| resource images (bin/), gzip -9 each | ${(art / 1024).toFixed(1)} KiB |`);
    console.log(`| navigation to program running (loopback) | ${running} ms |`);
    console.log(`| navigation to logo screen shown | ${logo} ms |`);
    console.log(`| idle editor, pointer resting: main-thread task time | ${share('TaskDuration')} % of a core over ${wall.toFixed(1)} s |`);
    console.log(`| of which script | ${share('ScriptDuration')} % |`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch(e => {
  console.error(e);
  process.exit(1);
});
