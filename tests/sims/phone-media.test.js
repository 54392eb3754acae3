// The simulated phone end to end against a real WebRTC peer playing the
// screen: two phones at once (primary and secondary) each reach their own
// screen session, answer its offer with H.264, and the screen receives moving
// frames whose stripe reads back, and the 440 Hz tone; phone-state commands
// reach the screen.
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { fullTime } from '../../tools/phone-sim/page/stripe-layout.js';
import { serveFolder, startPhoneSim } from '../../tools/phone-sim/index.js';
import { SCREEN_ID, sessionQuery, startSim } from './helpers.js';

const PHONES = [
  { privateIP: '192.168.1.20', role: 'primary', width: 1280, height: 720 },
  { privateIP: '192.168.1.21', role: 'secondary', width: 640, height: 360 },
];

let sim;
let phoneSim;
let screenPages;

before(async () => {
  sim = await startSim();
  phoneSim = await startPhoneSim({
    backendWsUrl: sim.wsUrl,
    certPem: sim.certPem,
  });
  screenPages = await serveFolder(fileURLToPath(new URL('./screen-peer', import.meta.url)));
});

after(async () => {
  await phoneSim?.close();
  await screenPages?.close();
  await sim?.stop();
});

async function openScreen({ privateIP, role }) {
  const config = {
    backendWsUrl: sim.wsUrl,
    privateIP,
    screenIP: SCREEN_ID,
    sessionQuery: sessionQuery({ privateIP, role }),
    stripeModuleUrl: new URL('stripe-layout.js', phoneSim.pageUrl).href,
  };
  const context = await phoneSim.browser.newContext();
  const page = await context.newPage();
  await page.goto(
    `${screenPages.url}/screen-peer.html?config=${Buffer.from(JSON.stringify(config)).toString('base64')}`,
  );
  await page.waitForFunction(() => window.screenPeer !== undefined);
  return page;
}

async function waitForScreen(page, predicate, what) {
  const deadline = Date.now() + 60000;
  for (;;) {
    const status = await page.evaluate(() => window.screenPeer.status());
    if (predicate(status)) return status;
    if (Date.now() > deadline)
      throw new Error(
        `timed out waiting for ${what}: ${JSON.stringify({ ...status, messages: status.messages.length })}`,
      );
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

test('two phones stream picture and tone to their own screen sessions, and report state on command', async () => {
  const phones = await Promise.all(PHONES.map((options) => phoneSim.addPhone(options)));
  const screens = await Promise.all(PHONES.map(openScreen));

  for (const [index, page] of screens.entries()) {
    const { width, height, role } = PHONES[index];
    const status = await waitForScreen(
      page,
      (s) => s.connection === 'connected' && s.framesDecoded >= 30 && s.stripe !== null && s.toneHz !== null,
      `${role} media`,
    );
    assert.equal(status.codec, 'video/H264', role);
    assert.deepEqual(status.size, [width, height], role);
    assert.ok(status.stripe.frame > 0, `${role} frame number ${status.stripe.frame}`);
    const age = status.stripe.readAt - fullTime(status.stripe.timeLow32, status.stripe.readAt);
    assert.ok(age >= 0 && age < 5000, `${role} stripe time is ${age} ms old`);
    assert.ok(Math.abs(status.toneHz - 440) < 10, `${role} tone at ${status.toneHz} Hz`);
    assert.deepEqual(
      status.messages.map((message) => message.id).filter((id) => ['webrtc_ready', 'sdp'].includes(id)),
      ['webrtc_ready', 'sdp'],
    );

    const later = await waitForScreen(page, (s) => s.framesDecoded >= status.framesDecoded + 15, `${role} more frames`);
    assert.ok(later.stripe.frame > status.stripe.frame, `${role} picture moves on`);
  }

  const phoneStatus = await phones[0].waitForStreaming();
  assert.equal(phoneStatus.video.codec, 'video/H264');
  assert.equal(phoneStatus.screen.role, 'primary');

  const commands = [
    {
      changes: { orientation: 'landscapeLeft', screenCapture: true },
      id: 'connection_state',
    },
    {
      changes: {
        layoutType: 'splitscreen',
        resolutionW: 1920,
        resolutionH: 1080,
      },
      id: 'game_mode',
    },
  ];
  for (const { changes, id } of commands) {
    await phones[0].setState(changes, id);
    const status = await waitForScreen(
      screens[0],
      (s) =>
        s.messages.some((m) => m.id === id && Object.entries(changes).every(([k, v]) => JSON.parse(m.data)[k] === v)),
      `${id} with ${JSON.stringify(changes)}`,
    );
    const report = JSON.parse(status.messages.findLast((m) => m.id === id).data);
    assert.equal(report.role, 'primary');
  }
  const secondaryIds = (await screens[1].evaluate(() => window.screenPeer.status())).messages.map((m) => m.id);
  assert.ok(!secondaryIds.includes('game_mode'), 'the primary phone state stays on the primary session');
});
