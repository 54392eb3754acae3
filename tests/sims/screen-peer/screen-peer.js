// A stand-in for the screen in the simulator tests: opens the screen's session
// socket, and on the phone's "webrtc_ready" makes a receive-only offer (video,
// then audio) as the screen does, applies the answer and candidates, and
// measures what arrives: decoded frames, codec, the picture's stripe, and the
// loudest audio frequency.
const config = JSON.parse(atob(new URLSearchParams(location.search).get('config')));
const { readStripe, pixelSampler } = await import(config.stripeModuleUrl);

const video = document.querySelector('video');
const audio = document.querySelector('audio');
const received = { messages: [], analyser: null };
let pc;
let socket;

const toBase64 = (text) => btoa(String.fromCharCode(...new TextEncoder().encode(text)));
const fromBase64 = (base64) => new TextDecoder().decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));

function send(id, data = '') {
  socket.send(
    JSON.stringify({
      id,
      data,
      private_ip: config.privateIP,
      public_ip: '127.0.0.1',
      payload_time: Date.now(),
      screen_ip: config.screenIP,
    }),
  );
}

async function offer() {
  pc = new RTCPeerConnection({ bundlePolicy: 'max-bundle' });
  pc.addTransceiver('video', { direction: 'recvonly' });
  pc.addTransceiver('audio', { direction: 'recvonly' });
  pc.onicecandidate = ({ candidate }) => {
    if (candidate)
      send(
        'icecandidate',
        JSON.stringify({
          candidate: candidate.candidate,
          sdpMid: candidate.sdpMid,
          sdpMLineIndex: candidate.sdpMLineIndex,
        }),
      );
  };
  pc.ontrack = ({ track, streams }) => {
    if (track.kind === 'video') video.srcObject = streams[0] ?? new MediaStream([track]);
    else listen(track);
  };
  await pc.setLocalDescription(await pc.createOffer());
  send('initwebrtc', toBase64(pc.localDescription.sdp));
}

function listen(track) {
  audio.srcObject = new MediaStream([track]);
  const context = new AudioContext();
  const analyser = new AnalyserNode(context, { fftSize: 8192 });
  context.createMediaStreamSource(new MediaStream([track])).connect(analyser);
  context.resume();
  received.analyser = { analyser, sampleRate: context.sampleRate };
}

const handlers = {
  webrtc_ready: offer,
  sdp: (data) => pc.setRemoteDescription(JSON.parse(fromBase64(data))),
  icecandidate: (data) => pc.addIceCandidate(JSON.parse(data)),
};

socket = new WebSocket(`${config.backendWsUrl}/v2/castscreen?${config.sessionQuery}`);
socket.onmessage = async (event) => {
  const message = JSON.parse(event.data);
  received.messages.push(message);
  await handlers[message.id]?.(message.data);
};

function loudestFrequency() {
  if (!received.analyser) return null;
  const { analyser, sampleRate } = received.analyser;
  const levels = new Float32Array(analyser.frequencyBinCount);
  analyser.getFloatFrequencyData(levels);
  let loudest = 0;
  for (let bin = 1; bin < levels.length; bin++) if (levels[bin] > levels[loudest]) loudest = bin;
  return levels[loudest] > -80 ? (loudest * sampleRate) / analyser.fftSize : null;
}

function stripe() {
  if (video.videoWidth === 0) return null;
  const canvas = new OffscreenCanvas(video.videoWidth, video.videoHeight);
  const context = canvas.getContext('2d');
  context.drawImage(video, 0, 0);
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
  const sampler = pixelSampler(
    { pixels: data, width: canvas.width, channels: 4 },
    { x: 0, y: 0, width: canvas.width, height: canvas.height },
  );
  return { ...readStripe(sampler), readAt: Date.now() };
}

window.screenPeer = {
  async status() {
    const stats = pc ? [...(await pc.getStats()).values()] : [];
    const inbound = stats.find((entry) => entry.type === 'inbound-rtp' && entry.kind === 'video');
    const codec = inbound && stats.find((entry) => entry.id === inbound.codecId);
    return {
      messages: received.messages,
      connection: pc?.connectionState ?? 'none',
      framesDecoded: inbound?.framesDecoded ?? 0,
      codec: codec?.mimeType ?? null,
      size: [video.videoWidth, video.videoHeight],
      stripe: stripe(),
      toneHz: loudestFrequency(),
    };
  },
};
