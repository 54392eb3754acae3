// The phones currently connected to the backend (the phone side of the session
// socket), keyed by private IP, and the announcement each one makes.
import { randomBytes } from 'node:crypto';

export const PHONE_ROLES = ['primary', 'secondary'];

/** Reads a phone's registration from its session-socket query; throws with a reason when it is unusable. */
export function phoneFromQuery(params, remoteAddress) {
  const privateIP = params.get('privateIP') ?? '';
  if (privateIP === '') throw new Error('privateIP is required');
  const role = params.get('role') || undefined;
  if (role !== undefined && !PHONE_ROLES.includes(role)) throw new Error(`role must be one of ${PHONE_ROLES}`);
  const version = params.get('version');
  if (version !== null && !/^\d+$/.test(version)) throw new Error('version must be a whole number');
  const room = params.has('room_id')
    ? { room_id: params.get('room_id') }
    : { room_code: params.get('room_code') ?? randomBytes(3).toString('hex').toUpperCase() };
  return {
    privateIP,
    publicIP: params.get('publicIP') || remoteAddress,
    token: params.get('token') || randomBytes(18).toString('base64'),
    room,
    deviceType: params.get('deviceType') || 'phone',
    version: version === null ? undefined : Number(version),
    screenIP: params.get('screenIP') || undefined,
    role,
    announce: params.get('announce') !== 'false',
    seenAt: Date.now(),
  };
}

/** The announcement of a phone as the listen socket carries it. */
export function deviceEntryOf(phone) {
  const entry = {
    device_type: phone.deviceType,
    public_ip: phone.publicIP,
    private_ip: phone.privateIP,
    token: phone.token,
    ...phone.room,
    timestamp: phone.seenAt,
  };
  if (phone.version !== undefined) entry.version = phone.version;
  return entry;
}

export class PhoneRegistry {
  #byPrivateIP = new Map();

  /** Adds a phone; a phone already registered under the same private IP is returned so the caller can close it. */
  add(phone) {
    const previous = this.#byPrivateIP.get(phone.privateIP);
    this.#byPrivateIP.set(phone.privateIP, phone);
    return previous;
  }

  remove(phone) {
    if (this.#byPrivateIP.get(phone.privateIP) === phone) this.#byPrivateIP.delete(phone.privateIP);
  }

  get(privateIP) {
    return this.#byPrivateIP.get(privateIP);
  }

  isConnected(phone) {
    return phone !== undefined && this.#byPrivateIP.get(phone.privateIP) === phone;
  }

  /** The phone that a screen session for this private IP and role reaches. */
  findFor(privateIP, role) {
    const phone = this.#byPrivateIP.get(privateIP);
    return phone && (phone.role === undefined || phone.role === role) ? phone : undefined;
  }

  all() {
    return [...this.#byPrivateIP.values()];
  }

  validTokens() {
    return new Set(this.all().map((phone) => phone.token));
  }
}
