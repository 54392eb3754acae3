// A phone whose picture stands still (a paused game, a menu) sends no video
// while it does, and without sound nothing but its reports. The screen must
// keep showing the still picture as it is: no "disconnected", no key-frame
// request, and the picture moves again the moment the phone's does. Each
// case is cast with and without sound; the times are printed for the record.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { fittedRect, waitForPicture } from './picture.js';
import { SCREEN_SIZE, sleep, startStack } from './stack.js';

const PICTURE = { width: 1280, height: 720 };
const RECT = fittedRect({ x: 0, y: 0, ...SCREEN_SIZE }, PICTURE, 0);
const STILL_MS = 10000;
// What the screen must not do over a still picture.
const NOT_OVER_A_STILL_PICTURE =
  /^\[PlumoReceiver\] (No media for |No decoded frame for |Media resumed after )|^\[PlumoReceiver\]\[latency\] .* crept to |CONSOLE LOG primary screen disconnected$/;

let stack;

before(async () => {
  stack = await startStack({ name: 'still' });
});
after(async () => {
  await stack?.close();
});

const listenCount = async () => (await stack.control.requests({ path: '/v2/castscreen/listen' })).length;

async function castFrom(privateIP, sound) {
  const stdoutFrom = stack.screen.stdout.lines.length;
  const phone = await stack.phones.addPhone({ privateIP, role: 'primary', sound });
  await stack.screen.stdout.waitFor(/^\[webrtc:primary\] create_offer called$/, { from: stdoutFrom, timeoutMs: 60000 });
  await phone.waitForStreaming();
  await waitForPicture(stack.shots, `${sound}-moving`, RECT);
  return phone;
}

async function endCast(phone) {
  const listensBefore = await listenCount();
  await stack.control.drop({ socket: 'session' });
  await stack.control.waitFor(async () => (await listenCount()) > listensBefore, {
    timeoutMs: 20000,
    what: 'the home screen listening for phones',
  });
  await phone.close();
}

for (const [index, sound] of ['none', 'steady'].entries()) {
  const withOrWithout = sound === 'none' ? 'without' : 'with';
  test(`a picture still for 10 s ${withOrWithout} sound stays on screen as it is and moves again at once`, async (t) => {
    const phone = await castFrom(`192.168.1.${40 + index}`, sound);
    // The next case needs the pairing screen back, whatever this one found.
    t.after(() => endCast(phone));
    const stderrFrom = stack.screen.stderr.lines.length;
    const requestsBefore = (await phone.status()).video.keyFrameRequests;
    // The reference: how soon a screenshot shows a newer frame of the moving picture.
    const drawnBefore = (await phone.status()).framesDrawn;
    const referenceFrom = Date.now();
    await waitForPicture(stack.shots, `${sound}-reference`, RECT, 0, 10000, (stripe) => stripe.frame > drawnBefore);
    const referenceMs = Date.now() - referenceFrom;

    await phone.holdPicture(true);
    const { framesDrawn: lastDrawn, video: atHold } = await phone.status();
    const sentAtHold = atHold.framesSent;
    await sleep(STILL_MS); // the still picture itself
    const sentDuringHold = (await phone.status()).video.framesSent - sentAtHold;
    assert.ok(sentDuringHold <= 1, `the phone sent no video while its picture stood still (${sentDuringHold} frames)`);

    await phone.holdPicture(false);
    const movedAt = Date.now();
    const { stripe: resumed } = await waitForPicture(
      stack.shots,
      `${sound}-resumed`,
      RECT,
      0,
      10000,
      (stripe) => stripe.frame > lastDrawn,
    );
    const resumeMs = Date.now() - movedAt;
    console.log(
      `# ${withOrWithout} sound: phone moves again -> picture moves on screen: ${resumeMs} ms ` +
        `(a newer frame of the moving picture: ${referenceMs} ms; ratio ${(resumeMs / referenceMs).toFixed(2)})`,
    );
    // Waiting out a freeze for a key frame would take a second more.
    assert.ok(resumeMs < referenceMs + 1000, `the picture moves again at once (took ${resumeMs} ms)`);
    // Two seconds of moving picture: past the watchdog's one-second grace for
    // video that comes back, so any key-frame request it would make is made.
    await waitForPicture(
      stack.shots,
      `${sound}-moving-on`,
      RECT,
      0,
      10000,
      (stripe) => stripe.frame >= resumed.frame + 60,
    );
    await phone.waitFor((status) => status.video.framesSent > sentAtHold + 60, { what: 'video sent again' });

    assert.deepEqual(stack.screen.stderr.matching(NOT_OVER_A_STILL_PICTURE, stderrFrom), []);
    const requests = (await phone.status()).video.keyFrameRequests - requestsBefore;
    console.log(`# ${withOrWithout} sound: key-frame requests over the still picture: ${requests}`);
    assert.equal(requests, 0, 'no key frame was asked for');
  });
}
