// Small request/response helpers shared by the backend endpoints and the
// control API, so each handler reads as the exchange it implements.

const MAX_BODY_BYTES = 1 << 20;

/** Reads the whole request body as UTF-8 text (at most 1 MiB). */
export function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        reject(new Error('request body too large'));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

/** Parses a JSON body, or answers undefined when it is empty; throws a BadRequest on bad JSON. */
export function parseJsonBody(text) {
  if (text.trim() === '') return undefined;
  try {
    return JSON.parse(text);
  } catch (error) {
    throw new BadRequest(`body is not JSON: ${error.message}`);
  }
}

/** An error that the handlers turn into a 400 answer with its message. */
export class BadRequest extends Error {}

export function sendJson(res, status, value, headers = {}) {
  sendText(res, status, JSON.stringify(value), { 'Content-Type': 'application/json; charset=utf-8', ...headers });
}

export function sendText(res, status, text, headers = {}) {
  res.writeHead(status, { 'Cache-Control': 'no-store', ...headers });
  res.end(text);
}

/** The request's path and its query as ordered [name, value] pairs (order is part of what the screen sends). */
export function splitUrl(rawUrl) {
  const url = new URL(rawUrl, 'http://sim.invalid');
  return {
    path: url.pathname,
    rawQuery: url.search.startsWith('?') ? url.search.slice(1) : url.search,
    query: [...url.searchParams.entries()],
    params: url.searchParams,
  };
}
