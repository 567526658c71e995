// One scripted session (tests/sessions/editor.session) played on the headless
// device, in the SDL window under Xvfb and in the browser page: the three
// screens at its end must be the same, pixel for pixel.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync, spawn} = require('child_process');
const h = require('./helpers.js');

const session = path.join(h.repo, 'tests/sessions/editor.session');
const nativeProgram = path.join(h.nativeBuild, 'bin/pixelmoor');
const artwork = path.join(h.nativeBuild, 'run/bin');

function tempFolder(t, prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  return dir;
}

function headlessScreen(t) {
  const work = tempFolder(t, 'pixelmoor-headless-');
  execFileSync(path.join(h.nativeBuild, 'bin/session_screen'), [artwork, work, session]);
  return h.decodePpm(fs.readFileSync(path.join(work, 'screen.ppm'))).rgb;
}

const hasCommand = name => {
  try {
    execFileSync('sh', ['-c', 'command -v ' + name], {stdio: 'ignore'});
    return true;
  } catch {
    return false;
  }
};

// The window cannot be asked how many passes the program made: each pass of
// the session gets three frames' time, so every state is seen by at least as
// many passes as on the headless device.
const sleepFrames = n => h.sleep(n * 50);

// Starts Xvfb on a free display (800 x 600, so the window has scale 1).
async function startXvfb(t) {
  const work = tempFolder(t, 'pixelmoor-xvfb-');
  const fd = fs.openSync(path.join(work, 'display'), 'w');
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '800x600x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'ignore', fd]});
  t.after(() => xvfb.kill());
  for (let i = 0; i < 100; ++i) {
    const text = fs.readFileSync(path.join(work, 'display'), 'utf8').trim();
    if (text) return ':' + text;
    await h.sleep(100);
  }
  throw new Error('Xvfb did not start');
}

async function windowScreen(t) {
  const display = await startXvfb(t);
  const env = {...process.env, DISPLAY: display};
  const xdotool = (...args) => execFileSync('xdotool', args, {env, encoding: 'utf8'}).trim();
  const run = tempFolder(t, 'pixelmoor-window-');
  for (const d of ['bin', 'images', 'extimgs']) fs.mkdirSync(path.join(run, d));
  for (const f of fs.readdirSync(artwork)) fs.copyFileSync(path.join(artwork, f), path.join(run, 'bin', f));
  const program = spawn(nativeProgram, [], {cwd: path.join(run, 'bin'), env, stdio: 'ignore'});
  t.after(() => program.kill());
  let win = '';
  for (let i = 0; i < 100 && !win; ++i) {
    try { win = xdotool('search', '--name', '^Pixelmoor$').split('\n')[0]; } catch { await h.sleep(100); }
  }
  assert.ok(win, 'the window did not appear');
  await h.sleep(1000);
  const buttonOf = {left: '1', middle: '2', right: '3'};
  const keyOf = {enter: 'Return', escape: 'Escape', backspace: 'BackSpace'};
  for (const {name, args} of h.parseSession(session)) {
    if (name === 'move') xdotool('mousemove', '--window', win, args[0], args[1]);
    else if (name === 'click') {
      xdotool('mousemove', '--window', win, args[0], args[1]);
      await sleepFrames(3);
      xdotool('mousedown', '1');
      await sleepFrames(3);
      xdotool('mouseup', '1');
    } else if (name === 'press') xdotool('mousedown', buttonOf[args[0]]);
    else if (name === 'release') xdotool('mouseup', buttonOf[args[0]]);
    else if (name === 'type') xdotool('type', '--delay', '30', args[0]);
    else if (name === 'key') xdotool('key', keyOf[args[0]]);
    await sleepFrames(name === 'rest' ? Number(args[0]) : 3);
  }
  await sleepFrames(10);
  const shot = execFileSync('import', ['-window', win, '-depth', '8', 'ppm:-'], {env, maxBuffer: 1 << 24});
  const picture = h.decodePpm(shot);
  assert.deepEqual([picture.width, picture.height], [h.kWidth, h.kHeight], 'the window is the screen at scale 1');
  return picture.rgb;
}

async function browserScreen(t) {
  const launched = await h.launchBrowser();
  if (!launched.browser) return {reason: launched.reason};
  const {server, url} = await h.startServer();
  t.after(async () => {
    await launched.browser.close();
    server.close();
  });
  const page = await h.openPage(launched.browser, url);
  await h.playSession(page, session);
  await h.frames(page, 10);
  return {rgb: await h.canvasRgb(page)};
}

test('the same session gives the same screen on the headless device, in the SDL window and in the browser', async t => {
  assert.ok(fs.existsSync(nativeProgram), 'the native build is needed (' + h.nativeBuild + ')');
  const headless = headlessScreen(t);
  const browser = await browserScreen(t);
  if (!browser.rgb) {
    t.skip(browser.reason);
    return;
  }
  assert.equal(h.differences(browser.rgb, headless), '', 'browser against headless device');
  assert.notEqual(h.hexAt(headless, 100, 100), 'CBCBCB', 'the session painted the canvas');
  assert.ok(['Xvfb', 'xdotool', 'import'].every(hasCommand), 'Xvfb, xdotool and ImageMagick are needed (scripts/deps.sh)');
  const window = await windowScreen(t);
  assert.equal(h.differences(window, headless), '', 'SDL window against headless device');
});
