// Writes the README's pictures of the page: docs/web.png, the editor in
// headless Chromium on a desktop window after tests/sessions/editor.session,
// and docs/web-phone.png, the same on a phone-sized viewport (390 x 844).
// Needs the web build.
'use strict';
const path = require('path');
const h = require('./helpers.js');

const kShots = [
  {file: 'docs/web.png', viewport: {width: 1000, height: 660, deviceScaleFactor: 1}},
  // (Not marked mobile: puppeteer reloads the page when that changes.)
  {file: 'docs/web-phone.png', viewport: {width: 390, height: 844, deviceScaleFactor: 1}},
];

(async () => {
  const launched = await h.launchBrowser();
  if (!launched.browser) throw new Error(launched.reason);
  const {server, url} = await h.startServer();
  try {
    for (const shot of kShots) {
      const context = await launched.browser.createBrowserContext();
      const page = await h.openPage(context, url);
      await page.setViewport({width: 1000, height: 660, deviceScaleFactor: 1});
      await h.frames(page, 3);
      await h.playSession(page, path.join(h.repo, 'tests/sessions/editor.session'));
      await h.playSession(page, path.join(h.repo, 'tests/sessions/export.session'));
      await page.evaluate(() => Module.pixelmoorSynced());
      await page.setViewport(shot.viewport);
      await h.frames(page, 10);
      const out = path.join(h.repo, shot.file);
      await page.screenshot({path: out});
      console.log('Wrote ' + out);
      await context.close();
    }
  } finally {
    await launched.browser.close();
    server.close();
  }
})().catch(e => {
  console.error(e.message || e);
  process.exit(1);
});
