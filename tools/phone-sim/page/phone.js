// The simulated phone's page. It registers with the backend on the session
// socket, and for each screen that connects: says "webrtc_ready", reports its
// state, answers the screen's offer ("initwebrtc") with the test picture and
// tone, and trades candidates. window.phone is the handle the Node side uses.
import { AnsweringPeer } from './answering-peer.js';
import { decodeBase64, encodeBase64 } from './base64.js';
import { startTestPicture } from './test-picture.js';
import { startTone } from './tone.js';

const config = JSON.parse(decodeBase64(new URLSearchParams(location.search).get('config')));
const log = (line) => console.log(`[phone ${config.privateIP}] ${line}`);

// With beeps on, the tone sounds for a moment once a second, started with a frame; the
// latest starts (Unix ms) are kept for a benchmark to match against the screen's output.
const KEPT_BEEPS = 600;
const beepStarts = [];

const status = {
  socket: 'connecting',
  registered: null,
  screen: null,
  peer: 'none',
  offers: 0,
  screenReport: null,
  lastError: null,
};
let phoneState = { ...config.state };
let socket;
let peer;
let media;

function send(id, data = '') {
  if (socket?.readyState !== WebSocket.OPEN) throw new Error('not connected to the backend');
  socket.send(JSON.stringify({ id, data }));
}

const sendState = (id = 'connection_state') => send(id, JSON.stringify(phoneState));

function closePeer() {
  peer?.close();
  peer = undefined;
  status.peer = 'none';
}

async function answerOffer(offerSdp) {
  closePeer();
  status.offers += 1;
  const current = new AnsweringPeer({
    tracks: { video: media.picture.track, audio: media.tone?.track ?? null },
    iceServers: config.iceServers,
    send: config.send,
    onCandidate: (candidate) => send('icecandidate', JSON.stringify(candidate)),
    onStateChange: (state) => {
      if (peer !== current) return;
      status.peer = state;
      log(`peer ${state}`);
    },
  });
  peer = current;
  const answer = await current.answer(offerSdp);
  send('sdp', encodeBase64(JSON.stringify(answer)));
  current.startTrickle();
  log('answer sent');
}

const handlers = {
  registered: (data) => {
    status.registered = JSON.parse(data);
    log(`registered, announced to ${status.registered.announced} screen(s)`);
  },
  screen_connected: (data) => {
    status.screen = JSON.parse(data);
    log(`screen connected as ${status.screen.role}`);
    send('webrtc_ready');
    sendState();
  },
  screen_disconnected: () => {
    status.screen = null;
    closePeer();
    log('screen disconnected');
  },
  initwebrtc: (data) => answerOffer(decodeBase64(data)),
  icecandidate: async (data) => {
    const { candidate, sdpMid, sdpMLineIndex } = JSON.parse(data);
    if (!peer) throw new Error('candidate before any offer');
    await peer.addCandidate({ candidate, sdpMid: sdpMid || null, sdpMLineIndex });
  },
  connection_state: (data) => {
    status.screenReport = JSON.parse(data);
  },
  'no-route': () => log('backend has no route to a screen'),
};

function connect() {
  const query = new URLSearchParams({ sessionId: 'phone', ...config.registration });
  socket = new WebSocket(`${config.backendWsUrl}/v2/castscreen?${query}`);
  socket.onopen = () => {
    status.socket = 'open';
  };
  socket.onclose = (event) => {
    status.socket = 'closed';
    status.screen = null;
    closePeer();
    log(`backend socket closed (${event.code})`);
  };
  socket.onmessage = async (event) => {
    let message;
    try {
      message = JSON.parse(event.data);
      await handlers[message.id]?.(message.data ?? '');
    } catch (error) {
      status.lastError = `${message?.id ?? 'message'}: ${error.message}`;
      log(`failed to handle ${status.lastError}`);
    }
  };
}

async function start() {
  // Chromium gathers no local candidates until the page has had a media permission once.
  const permission = await navigator.mediaDevices.getUserMedia({ audio: true, video: true });
  permission.getTracks().forEach((track) => track.stop());
  const tone = config.sound === 'none' ? undefined : startTone(config.toneHz, config.sound);
  const beepEvery = config.sound === 'beeps' ? config.picture.fps : 0;
  media = {
    picture: startTestPicture({
      ...config.picture,
      label: `${config.privateIP} (${config.registration.role ?? 'any role'})`,
      onFrame: (frame) => {
        if (beepEvery === 0 || frame % beepEvery !== 0) return;
        beepStarts.push(tone.beep());
        beepStarts.splice(0, beepStarts.length - KEPT_BEEPS);
      },
    }),
    tone,
  };
  connect();
}

window.phone = {
  ready: start(),
  status: async () => ({
    ...status,
    state: phoneState,
    framesDrawn: media?.picture.frames() ?? 0,
    beepStarts: [...beepStarts],
    video: peer ? await peer.videoStats() : null,
  }),
  /** Merges changes into the phone state and reports it to the screen as `id` ("connection_state" or "game_mode"). */
  setState: (changes, id) => {
    phoneState = { ...phoneState, ...changes };
    sendState(id);
    return phoneState;
  },
  send,
  /** Holds the picture still (nothing is drawn, so no video goes out) or lets it move again. */
  holdPicture: (still) => media.picture.hold(still),
  leave: () => socket.close(1000, 'phone left'),
  join: () => {
    if (status.socket !== 'closed') throw new Error('still connected');
    status.socket = 'connecting';
    connect();
  },
};
