// The HTTPS and WSS face of the backend: routes requests to the endpoints,
// upgrades to the listen and session sockets, applies the origin policy and
// forced answers, and records everything that arrives.
import { WebSocketServer } from 'ws';
import { endpointFor } from './endpoints/index.js';
import { sendForcedAnswer } from './forced-answers.js';
import { readBody, sendJson, splitUrl } from './http-util.js';
import { listenFromQuery } from './listen-hub.js';
import { phoneFromQuery } from './phones.js';
import { screenSessionFromQuery } from './session-relay.js';

const LISTEN_PATH = '/v2/castscreen/listen';
const SESSION_PATH = '/v2/castscreen';

/** The request line for the log, without the session token's value. */
const loggable = (url) => url.replace(/([?&]token=)[^&]*/, '$1…');

/** The caller's address without the IPv4-mapped prefix. */
const remoteAddressOf = (req) => (req.socket.remoteAddress ?? '').replace(/^::ffff:/, '');

export function createRequestHandler(backend, originPolicy) {
  const handle = answerRequest(backend, originPolicy);
  return async (req, res) => {
    try {
      await handle(req, res);
    } catch (error) {
      backend.log(`${req.method} ${loggable(req.url)} failed: ${error.stack}`);
      if (!res.headersSent) sendJson(res, 500, { error: 'simulator fault' });
      else res.destroy();
    }
  };
}

function answerRequest(backend, originPolicy) {
  return async (req, res) => {
    const { path, rawQuery, query, params } = splitUrl(req.url);
    let body;
    try {
      body = await readBody(req);
    } catch (error) {
      sendJson(res, 413, { error: error.message });
      return;
    }
    backend.requests.add({ method: req.method, path, rawQuery, query, headers: req.headers, body });
    backend.log(`${req.method} ${loggable(req.url)}`);
    if (req.method === 'OPTIONS') {
      originPolicy.answerPreflight(req, res);
      return;
    }
    const cors = originPolicy.headersFor(req);
    if (!originPolicy.allows(req.headers.origin)) {
      sendJson(res, 403, { error: `origin ${req.headers.origin} not allowed` });
      return;
    }
    const endpoint = endpointFor(path);
    if (!endpoint) {
      sendJson(res, 404, { error: `no such endpoint ${path}` }, cors);
      return;
    }
    if (req.method !== endpoint.method) {
      sendJson(res, 405, { error: `${path} takes ${endpoint.method}` }, { ...cors, Allow: endpoint.method });
      return;
    }
    const forced = backend.forced.take(endpoint.name);
    if (forced) {
      await sendForcedAnswer(req, res, forced, cors);
      return;
    }
    let json;
    try {
      json = body.trim() === '' ? undefined : JSON.parse(body);
    } catch {
      sendJson(res, 400, { error: 'body is not JSON' }, cors);
      return;
    }
    const answer = endpoint.handle(
      { path, params, headers: req.headers, json, remoteAddress: remoteAddressOf(req) },
      backend,
    );
    sendJson(res, answer.status, answer.json, { ...cors, ...answer.headers });
  };
}

/** Answers {handleUpgrade, terminateAll}: the upgrade handler and a way to cut every open socket at shutdown. */
export function createSocketEndpoints(backend, originPolicy) {
  const sockets = new WebSocketServer({ noServer: true });
  const terminateAll = () => {
    for (const client of sockets.clients) client.terminate();
  };
  const handleUpgrade = (req, socket, head) => {
    const { path, rawQuery, query, params } = splitUrl(req.url);
    backend.requests.add({ method: 'GET', upgrade: true, path, rawQuery, query, headers: req.headers, body: '' });
    backend.log(`upgrade ${loggable(req.url)}`);
    const refuse = (status, reason) => {
      backend.log(`upgrade refused (${status}): ${reason}`);
      socket.end(`HTTP/1.1 ${status} ${reason.replace(/[\r\n]/g, ' ')}\r\nConnection: close\r\n\r\n`);
    };
    if (!originPolicy.allows(req.headers.origin)) return refuse(403, `origin ${req.headers.origin} not allowed`);
    let attach;
    try {
      attach = socketAttacher(backend, path, params, remoteAddressOf(req));
    } catch (error) {
      return refuse(400, error.message);
    }
    if (!attach) return refuse(404, `no socket at ${path}`);
    sockets.handleUpgrade(req, socket, head, (ws) => {
      ws.on('error', (error) => backend.log(`socket ${path} error: ${error.message}`));
      attach(ws);
    });
  };
  return { handleUpgrade, terminateAll };
}

/** What to do with a socket on this path and query, or undefined for an unknown path; throws on a bad query. */
function socketAttacher(backend, path, params, remoteAddress) {
  if (path === LISTEN_PATH) {
    const listen = listenFromQuery(params);
    return (ws) => backend.listenOpened(listen, ws);
  }
  if (path !== SESSION_PATH) return undefined;
  if (params.get('sessionId') === 'screen') {
    const session = screenSessionFromQuery(params);
    return (ws) => backend.sessions.attachScreen(session, ws);
  }
  if (params.get('sessionId') === 'phone') {
    const phone = phoneFromQuery(params, remoteAddress);
    return (ws) => backend.sessions.attachPhone(phone, ws);
  }
  throw new Error('sessionId must be "screen" or "phone"');
}
