// Bounded, ordered record of what reached the simulator (HTTP requests, socket
// upgrades, messages a screen sent), so tests can check the screen's exact
// request shapes. The bound keeps a long demo run from growing without limit.

const DEFAULT_CAPACITY = 5000;

export class RequestLog {
  #entries = [];
  #nextSeq = 1;

  constructor(capacity = DEFAULT_CAPACITY) {
    this.capacity = capacity;
  }

  add(entry) {
    const record = { seq: this.#nextSeq++, at: Date.now(), ...entry };
    this.#entries.push(record);
    if (this.#entries.length > this.capacity) this.#entries.shift();
    return record;
  }

  /** Entries after sequence number `since` whose fields equal every given filter value. */
  find(filters = {}, since = 0) {
    return this.#entries.filter(
      (entry) =>
        entry.seq > since &&
        Object.entries(filters).every(([key, value]) => value === undefined || entry[key] === value),
    );
  }

  clear() {
    this.#entries = [];
  }
}
