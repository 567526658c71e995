// Writes the README's picture of the page, docs/web.png: the editor in headless
// Chromium after tests/sessions/editor.session. Needs the web build.
'use strict';
const path = require('path');
const h = require('./helpers.js');

(async () => {
  const launched = await h.launchBrowser();
  if (!launched.browser) throw new Error(launched.reason);
  const {server, url} = await h.startServer();
  try {
    const page = await h.openPage(launched.browser, url);
    await page.setViewport({width: 1000, height: 660, deviceScaleFactor: 1});
    await h.playSession(page, path.join(h.repo, 'tests/sessions/editor.session'));
    await h.playSession(page, path.join(h.repo, 'tests/sessions/export.session'));
    await page.evaluate(() => Module.pixelmoorSynced());
    await h.frames(page, 10);
    const out = path.join(h.repo, 'docs/web.png');
    await page.screenshot({path: out});
    console.log('Wrote ' + out);
  } finally {
    await launched.browser.close();
    server.close();
  }
})().catch(e => {
  console.error(e.message || e);
  process.exit(1);
});
