// The session socket (/v2/castscreen): relays signaling between a screen
// session (sessionId=screen, one per private IP and role) and the phone with
// that private IP (sessionId=phone). Only the messages each side is meant to
// receive are passed on; everything the screen sends is recorded for tests.
import { deviceEntryOf } from './phones.js';

/** Message ids the phone may send that reach the screen. */
export const PHONE_TO_SCREEN = ['webrtc_ready', 'sdp', 'icecandidate', 'connection_state', 'game_mode'];
/** Message ids the screen may send that reach the phone. */
export const SCREEN_TO_PHONE = ['initwebrtc', 'icecandidate', 'connection_state'];

const SCREEN_ROLES = ['primary', 'secondary'];
let nextSessionId = 1;

/** Reads a screen session's query; throws with a reason when the screen left out something it must send. */
export function screenSessionFromQuery(params) {
  for (const name of [
    'deviceID',
    'publicIP',
    'publicIPv6',
    'privateIP',
    'details',
    'screenIP',
    'token',
    'room_id',
    'role',
  ]) {
    if (!params.has(name)) throw new Error(`query parameter ${name} is missing`);
  }
  const role = params.get('role');
  if (!SCREEN_ROLES.includes(role)) throw new Error(`role must be one of ${SCREEN_ROLES}`);
  if (params.get('privateIP') === '') throw new Error('privateIP is empty');
  return { id: nextSessionId++, privateIP: params.get('privateIP'), role, screenIP: params.get('screenIP') };
}

export const frame = (id, data = '') => JSON.stringify({ id, data });

export class SessionRelay {
  #screens = new Set();

  /** phones: PhoneRegistry; listens: ListenHub; screenLog: RequestLog of the screen's messages. */
  constructor({
    phones,
    listens,
    screenLog,
    log,
    autoAnnounce,
    answerOverride = () => undefined,
    keepOrphanSessions = () => false,
  }) {
    Object.assign(this, { phones, listens, screenLog, log, autoAnnounce, answerOverride, keepOrphanSessions });
  }

  attachScreen(session, socket) {
    session.socket = socket;
    this.#screens.add(session);
    const phone = this.phones.findFor(session.privateIP, session.role);
    this.log(`session #${session.id} open (${session.role} for ${session.privateIP})`);
    socket.on('message', (data) => this.#fromScreen(session, data.toString('utf8')));
    socket.on('close', () => this.#screenClosed(session));
    if (!phone) {
      this.#toScreen(session, frame('no-route'));
      return;
    }
    session.phone = phone;
    phone.screen = session;
    this.#toPhone(
      phone,
      frame('screen_connected', JSON.stringify({ role: session.role, screen_ip: session.screenIP })),
    );
  }

  #fromScreen(session, text) {
    let packet;
    try {
      packet = JSON.parse(text);
    } catch {
      packet = undefined;
    }
    const id = typeof packet?.id === 'string' ? packet.id : null;
    this.screenLog.add({
      session: session.id,
      role: session.role,
      privateIP: session.privateIP,
      id,
      packet,
      raw: text,
    });
    if (!SCREEN_TO_PHONE.includes(id)) return;
    const phone = session.phone;
    if (!this.phones.isConnected(phone)) {
      // A backend that has not noticed the phone is gone says nothing.
      if (!this.keepOrphanSessions()) this.#toScreen(session, frame('no-route'));
    } else if (phone.screen === session) {
      this.#toPhone(phone, text);
    }
  }

  #screenClosed(session) {
    this.#screens.delete(session);
    this.log(`session #${session.id} closed (${session.role} for ${session.privateIP})`);
    const phone = session.phone;
    if (phone?.screen !== session) return;
    phone.screen = undefined;
    if (this.phones.isConnected(phone)) this.#toPhone(phone, frame('screen_disconnected'));
  }

  attachPhone(phone, socket) {
    phone.socket = socket;
    const previous = this.phones.add(phone);
    previous?.socket.close(4000, 'replaced by a newer phone with the same private IP');
    socket.on('message', (data) => this.#fromPhone(phone, data.toString('utf8')));
    socket.on('close', () => {
      this.phones.remove(phone);
      this.log(`phone ${phone.privateIP} gone`);
    });
    const announced = phone.announce && this.autoAnnounce() ? this.listens.announcePhone(phone) : 0;
    this.log(`phone ${phone.privateIP} registered (role ${phone.role ?? 'any'}, announced to ${announced})`);
    this.#toPhone(phone, frame('registered', JSON.stringify({ ...deviceEntryOf(phone), announced })));
  }

  #fromPhone(phone, text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch {
      this.#toPhone(phone, frame('error', 'message is not JSON'));
      return;
    }
    if (!PHONE_TO_SCREEN.includes(message?.id)) return;
    const override = message.id === 'sdp' ? this.answerOverride() : undefined;
    if (phone.screen) this.#toScreen(phone.screen, frame(message.id, override ?? message.data ?? ''));
    else this.#toPhone(phone, frame('no-route'));
  }

  /** Phones not in a session yet, which a newly opened listen socket is told about. */
  unboundPhones() {
    return this.phones.all().filter((phone) => phone.announce && phone.screen === undefined);
  }

  /** Sends a message from the backend to the screen sessions that pass the filter; answers how many got it. */
  sendToScreens(id, data, filter) {
    const targets = this.screens(filter);
    for (const session of targets) this.#toScreen(session, frame(id, data));
    return targets.length;
  }

  screens(filter = () => true) {
    return [...this.#screens].filter(filter);
  }

  #toScreen(session, text) {
    session.socket.send(text);
    this.log(`session #${session.id} <- ${idOf(text)}`);
  }

  #toPhone(phone, text) {
    phone.socket.send(text);
    this.log(`phone ${phone.privateIP} <- ${idOf(text)}`);
  }

  snapshot() {
    return this.screens().map((session) => ({
      id: session.id,
      role: session.role,
      privateIP: session.privateIP,
      screenIP: session.screenIP,
      phoneConnected: this.phones.isConnected(session.phone) && session.phone.screen === session,
    }));
  }
}

/** A message's id for the log (the data may carry the session token). */
const idOf = (text) => {
  try {
    return JSON.parse(text).id;
  } catch {
    return '(not JSON)';
  }
};
