// Answers that a test forces on an endpoint instead of its normal behaviour:
// a status, a raw or JSON body, a delay, or a connection cut without answer.
// Each forced answer holds for a number of requests, or until cleared.

export const FORCEABLE_ENDPOINTS = ['myip', 'lock', 'exists', 'pair', 'nts', 'config'];

export class ForcedAnswers {
  #byEndpoint = new Map();

  /** answer: {status?, body?, headers?, times?, destroy?, delayMs?}; times absent = until cleared. */
  set(endpoint, answer) {
    if (!FORCEABLE_ENDPOINTS.includes(endpoint)) throw new Error(`unknown endpoint "${endpoint}"`);
    if (answer.times !== undefined && !(Number.isInteger(answer.times) && answer.times > 0)) {
      throw new Error('times must be a positive integer');
    }
    if (!answer.destroy && !Number.isInteger(answer.status ?? 200)) throw new Error('status must be an integer');
    this.#byEndpoint.set(endpoint, { ...answer });
  }

  clear(endpoint) {
    if (endpoint === undefined) this.#byEndpoint.clear();
    else this.#byEndpoint.delete(endpoint);
  }

  /** The forced answer for one request to this endpoint, counting it down; undefined when none. */
  take(endpoint) {
    const answer = this.#byEndpoint.get(endpoint);
    if (answer === undefined) return undefined;
    if (answer.times !== undefined && --answer.times === 0) this.#byEndpoint.delete(endpoint);
    return answer;
  }

  snapshot() {
    return Object.fromEntries(this.#byEndpoint);
  }
}

/** Sends a forced answer on res (or cuts the connection). */
export async function sendForcedAnswer(req, res, answer, corsHeaders) {
  if (answer.delayMs) await new Promise((resolve) => setTimeout(resolve, answer.delayMs));
  if (answer.destroy) {
    req.socket.destroy();
    return;
  }
  const isText = typeof answer.body === 'string';
  const body = answer.body === undefined ? '' : isText ? answer.body : JSON.stringify(answer.body);
  const contentType = isText ? 'text/plain; charset=utf-8' : 'application/json; charset=utf-8';
  res.writeHead(answer.status ?? 200, { 'Content-Type': contentType, ...corsHeaders, ...answer.headers });
  res.end(body);
}
