// The control API (plain HTTP on loopback) through which tests and the demo
// steer the simulated backend and read what the screen sent. Every answer is
// JSON; errors answer 400 with {error}.
import { BadRequest, parseJsonBody, readBody, sendJson, splitUrl } from './http-util.js';
import { deviceEntryOf } from './phones.js';

const SOCKET_KINDS = ['listen', 'session', 'phone'];

/** routes: "METHOD /path" -> (body, params, backend) => answer value. */
const ROUTES = {
  'GET /state': (_body, _params, backend) => backend.snapshot(),
  'POST /reset': (_body, _params, backend) => {
    backend.reset();
    return { reset: true };
  },
  'PATCH /settings': (body, _params, backend) => {
    backend.updateSettings(requireObject(body));
    return backend.snapshot().settings;
  },
  'GET /config/rows': (_body, _params, backend) => backend.configRows,
  'PUT /config/rows': (body, _params, backend) => {
    if (!Array.isArray(body)) throw new BadRequest('body must be a list of {name, value} rows');
    backend.configRows = body.map((row) => ({ name: row?.name ?? null, value: row?.value ?? null }));
    return backend.configRows;
  },
  'POST /answers': (body, _params, backend) => {
    const { endpoint, ...answer } = requireObject(body);
    backend.forced.set(endpoint, answer);
    return backend.forced.snapshot();
  },
  'DELETE /answers': (_body, params, backend) => {
    backend.forced.clear(params.get('endpoint') ?? undefined);
    return backend.forced.snapshot();
  },
  'POST /announce': (body, _params, backend) => announce(requireObject(body), backend),
  'POST /send': (body, _params, backend) => {
    const { id, data = '', role, privateIP } = requireObject(body);
    if (typeof id !== 'string') throw new BadRequest('id is required');
    const sent = backend.sessions.sendToScreens(id, data, (session) => matches(session, { role, privateIP }));
    return { sent };
  },
  'POST /drop': (body, _params, backend) => drop(requireObject(body), backend),
  'GET /requests': (_body, params, backend) =>
    backend.requests.find(
      { path: params.get('path') ?? undefined, method: params.get('method') ?? undefined },
      Number(params.get('since') ?? 0),
    ),
  'GET /sent': (_body, params, backend) =>
    backend.screenMessages.find(
      {
        role: params.get('role') ?? undefined,
        privateIP: params.get('privateIP') ?? undefined,
        id: params.get('id') ?? undefined,
      },
      Number(params.get('since') ?? 0),
    ),
};

export function createControlHandler(backend) {
  return async (req, res) => {
    const { path, params } = splitUrl(req.url);
    const key = `${req.method} ${path}`;
    const route = Object.hasOwn(ROUTES, key) ? ROUTES[key] : undefined;
    if (!route) {
      sendJson(res, 404, { error: `no control route ${req.method} ${path}` });
      return;
    }
    try {
      const body = parseJsonBody(await readBody(req));
      sendJson(res, 200, route(body, params, backend));
    } catch (error) {
      sendJson(res, 400, { error: error.message });
    }
  };
}

function requireObject(body) {
  if (typeof body !== 'object' || body === null || Array.isArray(body))
    throw new BadRequest('body must be a JSON object');
  return body;
}

const matches = (target, filters) =>
  Object.entries(filters).every(([key, value]) => value === undefined || target[key] === value);

/**
 * Sends an announcement to listen sockets. {privateIP} announces that connected phone
 * (overriding fields with `entry`, leaving out the fields named in `omit`), {entry} sends
 * the given object as it is, {raw} sends a raw text frame. `to` narrows the listen
 * sockets: {screenIP, splitScreen}.
 */
function announce({ privateIP, entry, omit = [], raw, to = {} }, backend) {
  let frame;
  if (raw !== undefined) {
    frame = String(raw);
  } else if (privateIP !== undefined) {
    const phone = backend.phones.get(privateIP);
    if (!phone) throw new BadRequest(`no phone connected with private IP ${privateIP}`);
    const announced = { ...deviceEntryOf(phone), ...entry };
    for (const field of omit) delete announced[field];
    frame = JSON.stringify(announced);
  } else if (entry !== undefined) {
    frame = JSON.stringify(entry);
  } else {
    throw new BadRequest('give privateIP, entry or raw');
  }
  return { sent: backend.listens.broadcast(frame, (listen) => matches(listen, to)), frame };
}

/** Closes sockets: {socket: listen|session|phone, how: close|terminate, code?, role?, privateIP?, screenIP?}. */
function drop({ socket, how = 'close', code = 1000, ...filters }, backend) {
  if (!SOCKET_KINDS.includes(socket)) throw new BadRequest(`socket must be one of ${SOCKET_KINDS}`);
  if (!['close', 'terminate'].includes(how)) throw new BadRequest('how must be "close" or "terminate"');
  const candidates = {
    listen: () => backend.listens.matching(),
    session: () => backend.sessions.screens(),
    phone: () => backend.phones.all(),
  }[socket]();
  const targets = candidates.filter((target) => matches(target, filters));
  for (const target of targets) {
    if (how === 'terminate') target.socket.terminate();
    else target.socket.close(code);
  }
  return { dropped: targets.length };
}
