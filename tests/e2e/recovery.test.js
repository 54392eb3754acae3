// A screen that heals itself: started while the backend is down, it shows
// the pairing code within seconds of the backend's return; a phone that
// vanishes mid-cast turns into the disconnected view within seconds, and a
// new cast works afterwards; an answer that is not SDP sends the screen home.
// Each step's time is printed for the record.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { fittedRect, waitForPicture } from './picture.js';
import { qrTextIn } from './qr.js';
import { SCREEN_SIZE, sleep, startStack } from './stack.js';

const PICTURE = { width: 1280, height: 720 };
const WHOLE_SCREEN = { x: 0, y: 0, ...SCREEN_SIZE };
const OUTAGE_MS = 20000;

let stack;

before(async () => {
  stack = await startStack({ name: 'recovery', settings: { outage: true } });
});
after(async () => {
  await stack?.close();
});

const listenCount = async () => (await stack.control.requests({ path: '/v2/castscreen/listen' })).length;

/** Waits until the screen opens a new listen connection, which it does on the home route only. */
async function waitForHome(listensBefore, timeoutMs) {
  await stack.control.waitFor(async () => (await listenCount()) > listensBefore, {
    timeoutMs,
    what: 'the home screen listening for phones',
  });
}

async function castFrom(privateIP, label) {
  const stdoutFrom = stack.screen.stdout.lines.length;
  const phone = await stack.phones.addPhone({ privateIP, role: 'primary' });
  await stack.screen.stdout.waitFor(/^\[webrtc:primary\] create_offer called$/, { from: stdoutFrom, timeoutMs: 60000 });
  await phone.waitForStreaming();
  await waitForPicture(stack.shots, label, fittedRect(WHOLE_SCREEN, PICTURE, 0));
  return phone;
}

test('a screen started while the backend is down asks again within 5 s of its return and shows the pairing code', async () => {
  await sleep(OUTAGE_MS); // the outage itself: the screen must keep trying through it
  assert.equal((await stack.control.requests({ path: '/v2/castscreen/lock' })).length, 0);
  await stack.control.updateSettings({ outage: false });
  const upAt = Date.now();
  // The time a screenshot is taken, not read, is when the code was seen.
  let code = null;
  let shownAt = Date.now();
  while (!code && Date.now() - upAt < 30000) {
    shownAt = Date.now();
    code = await qrTextIn((await stack.shots.take('pairing-after-outage')).path, WHOLE_SCREEN);
    if (code && !/\/pair\//.test(code)) code = null;
  }
  const firstAfterReturn = {};
  for (const path of ['/v2/myip', '/v2/castscreen/lock', '/v2/pair/qr/issue']) {
    const first = (await stack.control.requests({ path })).find((request) => request.at >= upAt);
    firstAfterReturn[path] = first ? first.at - upAt : null;
    console.log(`# backend up -> first ${path}: ${first ? first.at - upAt : 'none'} ms`);
  }
  console.log(`# backend up -> pairing QR shown: ${shownAt - upAt} ms`);
  assert.match(code ?? '', /^https:\/\/127\.0\.0\.1:47443\/pair\/\S+$/);
  // How soon the screen tries again is its retry schedule's doing; how soon
  // the code is then painted and read back moves with the machine's load.
  const lockAfter = firstAfterReturn['/v2/castscreen/lock'];
  assert.ok(lockAfter !== null && lockAfter < 5000, `asked for its lock within 5 s of the backend's return (${lockAfter} ms)`);
});

test('a phone that vanishes mid-cast shows the disconnected view within 5 s, and a new cast works', async () => {
  await stack.control.updateSettings({ keepOrphanSessions: true });
  const phone = await castFrom('192.168.1.31', 'before-phone-gone');
  const stderrFrom = stack.screen.stderr.lines.length;
  const listensBefore = await listenCount();
  const killedAt = Date.now();
  await phone.close();
  await stack.screen.stderr.waitFor(/CONSOLE LOG primary screen disconnected$/, { from: stderrFrom, timeoutMs: 10000 });
  const elapsed = Date.now() - killedAt;
  await stack.shots.take('phone-gone');
  console.log(`# phone killed -> disconnected view: ${elapsed} ms`);
  assert.ok(elapsed < 5000, `disconnected view within 5 s (took ${elapsed} ms)`);
  await stack.screen.stderr.waitFor(/^\[PlumoReceiver\] No media for \d+ ms; requesting a key frame$/, {
    from: stderrFrom,
    timeoutMs: 1000,
  });
  await stack.screen.stderr.waitFor(
    /^\[PlumoReceiver\] No media for \d+ ms; reporting the connection as disconnected$/,
    {
      from: stderrFrom,
      timeoutMs: 1000,
    },
  );

  // The backend keeps the session; the ICE checks find the phone gone, the
  // connection fails and the screen goes home, where a new phone reaches it.
  await waitForHome(listensBefore, 90000);
  console.log(`# phone killed -> home again: ${Date.now() - killedAt} ms`);
  await stack.control.updateSettings({ keepOrphanSessions: false });
  const next = await castFrom('192.168.1.32', 'cast-after-phone-gone');
  await next.close();
});

test('an answer that is not SDP sends the screen home within 2 s', async () => {
  const listensBefore = await listenCount();
  await stack.control.drop({ socket: 'session' });
  await waitForHome(listensBefore, 10000);
  const notSdp = Buffer.from(JSON.stringify({ type: 'answer', sdp: 'this is not SDP' })).toString('base64');
  await stack.control.updateSettings({ answerOverride: notSdp });
  const stderrFrom = stack.screen.stderr.lines.length;
  const listensAtHome = await listenCount();
  await stack.phones.addPhone({ privateIP: '192.168.1.33', role: 'primary' });
  await stack.screen.stderr.waitFor(/^\[PlumoReceiver\] setRemoteDescription failed: /, {
    from: stderrFrom,
    timeoutMs: 60000,
  });
  const refusedAt = Date.now();
  await waitForHome(listensAtHome, 10000);
  const elapsed = Date.now() - refusedAt;
  console.log(`# bad answer -> home: ${elapsed} ms`);
  assert.ok(elapsed < 2000, `home within 2 s of the refused answer (took ${elapsed} ms)`);
  await stack.control.updateSettings({ answerOverride: null });
});
