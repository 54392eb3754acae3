// Client of the backend simulator's control API, for tests and the demo.
// Every method answers the parsed JSON answer and throws with the API's error text.

export class BackendControl {
  constructor(controlUrl) {
    this.controlUrl = controlUrl.replace(/\/$/, '');
  }

  async #call(method, path, body) {
    const response = await fetch(`${this.controlUrl}${path}`, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`control ${method} ${path}: ${answer.error}`);
    return answer;
  }

  state = () => this.#call('GET', '/state');
  reset = () => this.#call('POST', '/reset');
  /** changes: {myipAddress, pairLifetimeSeconds, iceServers, ntsTokens, autoAnnounce, lockGraceMs, outage,
   *  answerOverride, keepOrphanSessions} */
  updateSettings = (changes) => this.#call('PATCH', '/settings', changes);
  configRows = () => this.#call('GET', '/config/rows');
  setConfigRows = (rows) => this.#call('PUT', '/config/rows', rows);
  /** answer: {endpoint, status?, body?, headers?, times?, destroy?, delayMs?} */
  forceAnswer = (answer) => this.#call('POST', '/answers', answer);
  clearForcedAnswers = (endpoint) =>
    this.#call('DELETE', endpoint ? `/answers?endpoint=${encodeURIComponent(endpoint)}` : '/answers');
  /** announcement: {privateIP, entry?, omit?, to?} or {entry} or {raw} */
  announce = (announcement) => this.#call('POST', '/announce', announcement);
  /** message: {id, data?, role?, privateIP?}, sent by the backend to matching screen sessions */
  sendToScreen = (message) => this.#call('POST', '/send', message);
  /** target: {socket: listen|session|phone, how?: close|terminate, code?, role?, privateIP?, screenIP?} */
  drop = (target) => this.#call('POST', '/drop', target);
  requests = (filters = {}) => this.#call('GET', `/requests${queryOf(filters)}`);
  /** What the screen sent on session sockets; filters: {role, privateIP, id, since} */
  sent = (filters = {}) => this.#call('GET', `/sent${queryOf(filters)}`);

  /** Polls read() every 100 ms until it answers something truthy; throws after timeoutMs. */
  async waitFor(read, { timeoutMs = 10000, what = 'condition' } = {}) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await read(this);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}

const queryOf = (filters) => {
  const defined = Object.entries(filters).filter(([, value]) => value !== undefined);
  return defined.length === 0 ? '' : `?${new URLSearchParams(defined.map(([key, value]) => [key, String(value)]))}`;
};
