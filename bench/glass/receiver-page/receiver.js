// The benchmark's browser reference: Chromium's own receive path showing the
// phone's stream in a <video> that fills the window, sound included unless
// asked for video only (then Chromium has no sound to hold the picture back
// for). It offers receive-only video (one codec, with its retransmission) and
// audio, as the screen does; window.receiver is the handle the benchmark signals through,
// and window.sendCandidate the benchmark's function for local candidates.
const video = document.querySelector('video');
let pc;

async function offer(codec, { audio = true } = {}) {
  // Chromium gathers no local candidates on loopback until the page has had a media permission once.
  const permission = await navigator.mediaDevices.getUserMedia({ audio: true, video: true });
  permission.getTracks().forEach((track) => track.stop());
  pc = new RTCPeerConnection({ bundlePolicy: 'max-bundle' });
  pc.onicecandidate = ({ candidate }) => {
    if (candidate) window.sendCandidate(candidate.toJSON());
  };
  pc.ontrack = ({ streams }) => {
    video.srcObject = streams[0];
  };
  const videoTransceiver = pc.addTransceiver('video', { direction: 'recvonly' });
  const wanted = RTCRtpReceiver.getCapabilities('video').codecs.filter((entry) =>
    [`video/${codec}`, 'video/rtx'].includes(entry.mimeType),
  );
  videoTransceiver.setCodecPreferences(wanted);
  if (audio) pc.addTransceiver('audio', { direction: 'recvonly' });
  await pc.setLocalDescription(await pc.createOffer());
  return pc.localDescription.sdp;
}

window.receiver = {
  offer,
  answer: (sdp) => pc.setRemoteDescription({ type: 'answer', sdp }),
  addCandidate: (candidate) => pc.addIceCandidate(candidate),
};
