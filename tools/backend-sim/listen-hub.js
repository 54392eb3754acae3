// The screens' listen sockets (/v2/castscreen/listen) and the announcements
// sent on them. Nothing is read from these sockets: they only carry the
// backend's announcements of phones to the screen.
import { deviceEntryOf } from './phones.js';

let nextListenId = 1;

/** Reads the listen query; throws with a reason when the screen left out something it must send. */
export function listenFromQuery(params) {
  for (const name of [
    'sessionId',
    'deviceID',
    'publicIP',
    'publicIPv6',
    'tabID',
    'screenIP',
    'details',
    'splitScreen',
  ]) {
    if (!params.has(name)) throw new Error(`query parameter ${name} is missing`);
  }
  if (params.get('sessionId') !== 'screen') throw new Error('sessionId must be "screen"');
  if (!['true', 'false'].includes(params.get('splitScreen'))) throw new Error('splitScreen must be "true" or "false"');
  const privateIPs = params.get('privateIPs');
  return {
    id: nextListenId++,
    screenIP: params.get('screenIP'),
    tabID: params.get('tabID'),
    splitScreen: params.get('splitScreen') === 'true',
    privateIPs: privateIPs ? privateIPs.split(',') : [],
    details: decodeDetails(params.get('details')),
  };
}

function decodeDetails(base64) {
  try {
    return JSON.parse(Buffer.from(base64, 'base64').toString('utf8'));
  } catch {
    throw new Error('details is not Base64 of a JSON object');
  }
}

/** Whether a phone's own announcement goes to this listen socket. */
export function phoneSuitsListen(phone, listen) {
  if (phone.screenIP !== undefined && phone.screenIP !== listen.screenIP) return false;
  if (listen.privateIPs.includes(phone.privateIP)) return false;
  if (phone.role === 'primary') return !listen.splitScreen;
  if (phone.role === 'secondary') return listen.splitScreen;
  return true;
}

export class ListenHub {
  #listens = new Set();

  constructor(log) {
    this.log = log;
  }

  add(listen, socket) {
    listen.socket = socket;
    listen.openedAt = Date.now();
    this.#listens.add(listen);
    socket.on('close', () => {
      this.#listens.delete(listen);
      this.log(`listen #${listen.id} closed (screen ${listen.screenIP})`);
    });
    this.log(`listen #${listen.id} open (screen ${listen.screenIP}, split ${listen.splitScreen})`);
  }

  hasOpen(screenIP, tabID) {
    return [...this.#listens].some((listen) => listen.screenIP === screenIP && listen.tabID === tabID);
  }

  /** Sends the phone's announcement to the open listen sockets (all, or those given) that it suits; answers how many got it. */
  announcePhone(phone, candidates = [...this.#listens]) {
    const targets = candidates.filter((listen) => phoneSuitsListen(phone, listen));
    for (const listen of targets) this.#send(listen, JSON.stringify(deviceEntryOf(phone)));
    return targets.length;
  }

  /** Sends a raw frame to the listen sockets that pass the filter; answers how many got it. */
  broadcast(frame, filter = () => true) {
    const targets = [...this.#listens].filter(filter);
    for (const listen of targets) this.#send(listen, frame);
    return targets.length;
  }

  #send(listen, frame) {
    listen.socket.send(frame);
    this.log(`listen #${listen.id} <- announcement (${frame.length} bytes)`);
  }

  matching(filter = () => true) {
    return [...this.#listens].filter(filter);
  }

  snapshot() {
    return [...this.#listens].map(({ socket, ...listen }) => listen);
  }
}
