// Stands in for the screen on the backend simulator's session socket, so a
// reference receiver (a browser page, the bare pipeline) gets the same phone
// and the same signaling as plumo-tv: it sends the receiver's offer
// ("initwebrtc"), hands the phone's answer ("sdp") and candidates to the
// receiver, and passes the receiver's candidates on once the offer is out.
import { WebSocket } from './tools-packages.js';

const base64 = (text) => Buffer.from(text, 'utf8').toString('base64');
const fromBase64 = (text) => Buffer.from(text, 'base64').toString('utf8');

/**
 * sim: the backend simulator ({wsUrl, certPem}); phone: the simulated phone to cast from. receiver:
 * {offer() -> sdp, answer(sdp), addCandidate({candidate, sdpMid, sdpMLineIndex}), onCandidate(callback)}.
 * Resolves with {close()} once the socket is open.
 */
export async function openScreenSession({ sim, phone, receiver, log = () => {} }) {
  // A screen session opened before the phone has registered finds no route to it.
  await phone.waitFor((status) => status.registered !== null, { what: 'registration' });
  const privateIP = phone.privateIP;
  const query = new URLSearchParams({
    sessionId: 'screen',
    deviceID: 'glass-bench',
    publicIP: '127.0.0.1',
    publicIPv6: '',
    privateIP,
    details: 'glass-bench',
    screenIP: 'glass-bench',
    token: 'glass-bench',
    room_id: 'glass-bench',
    role: 'primary',
  });
  const socket = new WebSocket(`${sim.wsUrl}/v2/castscreen?${query}`, { ca: sim.certPem });
  const send = (id, data) => socket.send(JSON.stringify({ id, data }));
  let offerSent = false;
  const pending = [];
  receiver.onCandidate((candidate) => {
    if (offerSent) send('icecandidate', JSON.stringify(candidate));
    else pending.push(candidate);
  });
  const handlers = {
    webrtc_ready: async () => {
      send('initwebrtc', base64(await receiver.offer()));
      offerSent = true;
      pending.splice(0).forEach((candidate) => send('icecandidate', JSON.stringify(candidate)));
    },
    sdp: (data) => receiver.answer(JSON.parse(fromBase64(data)).sdp),
    icecandidate: (data) => receiver.addCandidate(JSON.parse(data)),
  };
  socket.on('message', async (text) => {
    const { id, data } = JSON.parse(text.toString('utf8'));
    try {
      await handlers[id]?.(data);
    } catch (error) {
      log(`screen session: ${id} failed: ${error.message}`);
    }
  });
  await new Promise((resolve, reject) => {
    socket.once('open', resolve);
    socket.once('error', reject);
  });
  return { close: () => socket.close() };
}
