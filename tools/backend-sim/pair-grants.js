// The pairing grants the backend issued, so that the address in the screen's
// QR code leads somewhere: a phone (or a test that decoded the code) can look
// the grant up. Bounded: the oldest grants are forgotten first.
import { randomBytes } from 'node:crypto';

const KEPT = 1000;

export class PairGrants {
  #byId = new Map();

  /** Records a grant for {screenID, publicIP, publicIPv6?}; answers {id, expiresAt} (Unix seconds). */
  issue(details, lifetimeSeconds, nowMs = Date.now()) {
    const id = randomBytes(12).toString('base64url');
    const expiresAt = Math.floor(nowMs / 1000) + lifetimeSeconds;
    this.#byId.set(id, { ...details, expiresAt });
    if (this.#byId.size > KEPT) this.#byId.delete(this.#byId.keys().next().value);
    return { id, expiresAt };
  }

  lookup(id) {
    return this.#byId.get(id);
  }

  clear() {
    this.#byId.clear();
  }
}
