// The web page's numbers, as a Markdown table: the size of what a visitor
// downloads (wasm + js, gzip -9), the time from navigation until the program
// runs and until the logo screen shows, and the CPU the page takes in the editor
// with the pointer resting and moving, from Chromium's performance metrics
// (main-thread task time over wall time); and, with Chromium's network
// throttled to 10 Mbit/s and 20 ms latency, the bytes transferred until the
// logo screen shows, the time until then, and the same for a reload. Needs the web build (scripts/web --build-only) and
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

const logoShown = page => page.waitForFunction(() => {
  if (!window.Module || !Module.calledRun) return false;
  const d = Module.canvas.getContext('2d').getImageData(100, 300, 1, 1).data;
  return d[0] === 0x2C && d[1] === 0x2C && d[2] === 0x2C;
}, {polling: 'raf', timeout: 60000});

// A first visit and a reload in a fresh context over a throttled network.
async function throttledLoad(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({width: 1000, height: 700, deviceScaleFactor: 1});
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
                   {offline: false, latency: 20, downloadThroughput: 10e6 / 8, uploadThroughput: 5e6 / 8});
    let bytes = 0;
    cdp.on('Network.loadingFinished', e => { bytes += e.encodedDataLength; });
    const visit = async go => {
      bytes = 0;
      const t0 = Date.now();
      await go();
      await logoShown(page);
      return {ms: Date.now() - t0, bytes};
    };
    const first = await visit(() => page.goto(url));
    const again = await visit(() => page.reload());
    return {first: first.ms, firstBytes: first.bytes, again: again.ms, againBytes: again.bytes};
  } finally {
    await context.close();
  }
}

// The editor's passes a second while a stroke goes round the canvas, with
// `files` small files stored in extimgs/ (each press end stores the log).
async function paintingRate(browser, url, files) {
  const context = await browser.createBrowserContext();
  try {
    const page = await h.openPage(context, url);
    await page.evaluate(async n => {
      for (let i = 0; i < n; ++i) Module.FS.writeFile('/run/extimgs/f' + i + '.pik', '1 1\r\n0 0 15 \r\n');
      await Module.pixelmoorSynced();
    }, files);
    const o = await h.canvasOrigin(page);
    await page.mouse.move(o.x + 318.5, o.y + 421.5);
    await page.mouse.down();
    await h.frames(page, 3);
    await page.mouse.up();
    await h.sleep(1500);
    const start = await page.evaluate(() => [Module.pixelmoorWaits, performance.now()]);
    for (let stroke = 0; stroke < 6; ++stroke) {
      await page.mouse.move(o.x + 275 + 150, o.y + 225);
      await page.mouse.down();
      for (let i = 0; i < 60; ++i) {
        await page.mouse.move(o.x + 275 + 150 * Math.cos(i / 10), o.y + 225 + 150 * Math.sin(i / 10));
        await h.sleep(8);
      }
      await page.mouse.up();
    }
    const end = await page.evaluate(() => [Module.pixelmoorWaits, performance.now()]);
    return (end[0] - start[0]) * 1000 / (end[1] - start[1]);
  } finally {
    await context.close();
  }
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

    // The pointer circling over the canvas, a move every 16 ms.
    const moving0 = await metrics(cdp);
    const moveUntil = Date.now() + idleSeconds * 1000;
    for (let i = 0; Date.now() < moveUntil; ++i) {
      await page.mouse.move(o.x + 275 + 150 * Math.cos(i / 20), o.y + 225 + 150 * Math.sin(i / 20));
      await h.sleep(16);
    }
    const moving1 = await metrics(cdp);
    const moving = (100 * (moving1.TaskDuration - moving0.TaskDuration) / (moving1.Timestamp - moving0.Timestamp)).toFixed(2);

    const throttled = await throttledLoad(browser, url);
    const emptyRate = await paintingRate(browser, url, 0);
    const fullRate = await paintingRate(browser, url, 1000);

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
    console.log(`| editor, pointer moving: main-thread task time | ${moving} % of a core |`);
    console.log(`| passes a second while painting, no files stored | ${emptyRate.toFixed(1)} |`);
    console.log(`| passes a second while painting, 1,000 files stored | ${fullRate.toFixed(1)} |`);
    console.log(`| 10 Mbit/s: transferred until the logo screen | ${(throttled.firstBytes / 1048576).toFixed(2)} MB |`);
    console.log(`| 10 Mbit/s: navigation to logo screen shown | ${throttled.first} ms |`);
    console.log(`| 10 Mbit/s: reload to logo screen shown (from cache) | ${throttled.again} ms, ${(throttled.againBytes / 1024).toFixed(1)} KiB transferred |`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch(e => {
  console.error(e);
  process.exit(1);
});
