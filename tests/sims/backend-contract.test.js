// Contract of the backend simulator: each endpoint and socket answers the
// screen's exact requests the way the screen relies on, and the control API
// steers those answers.
import assert from 'node:assert/strict';
import { createSocket } from 'node:dgram';
import { after, before, beforeEach, describe, test } from 'node:test';
import {
  SCREEN_ID,
  SCREEN_ORIGIN,
  listenQuery,
  openSocket,
  phoneQuery,
  query,
  request,
  screenPacket,
  sessionQuery,
  startSim,
  toolsRequire,
} from './helpers.js';

let sim;
before(async () => {
  sim = await startSim();
});
after(() => sim.stop());
beforeEach(() => sim.control.reset());

const lockPath = (tabID, fields = {}) =>
  `/v2/castscreen/lock?${query(Object.entries({ publicIP: '127.0.0.1', publicIPv6: '', screenIP: SCREEN_ID, tabID, ...fields }))}`;
const takeLock = (tabID, fields) =>
  request(sim, 'POST', lockPath(tabID, fields), {
    headers: { 'Content-Type': 'application/json', Origin: SCREEN_ORIGIN },
  });
const existsPath = (privateIP) =>
  `/v2/exists?${query([
    ['publicIP', '127.0.0.1'],
    ['privateIP', privateIP],
    ['screenIP', SCREEN_ID],
    ['publicIPv6', ''],
  ])}`;

describe('cross-origin rules', () => {
  test('the screen page origin and loopback test pages pass a preflight; others are refused', async () => {
    const cases = [
      { origin: SCREEN_ORIGIN, status: 204 },
      { origin: 'http://127.0.0.1:5173', status: 204 },
      { origin: 'https://evil.example', status: 403 },
    ];
    for (const { origin, status } of cases) {
      const answer = await request(sim, 'OPTIONS', lockPath('tab-1'), {
        headers: {
          Origin: origin,
          'Access-Control-Request-Method': 'POST',
          'Access-Control-Request-Headers': 'content-type',
        },
      });
      assert.equal(answer.status, status, origin);
      if (status === 204) {
        assert.equal(answer.headers['access-control-allow-origin'], origin);
        assert.equal(answer.headers['access-control-allow-headers'], 'content-type');
      }
    }
    const refused = await request(sim, 'GET', '/v2/myip', {
      headers: { Origin: 'https://evil.example' },
    });
    assert.equal(refused.status, 403);
    await assert.rejects(
      openSocket(sim, `/v2/castscreen/listen?${listenQuery()}`, {
        origin: 'https://evil.example',
      }),
      /403/,
    );
  });
});

test('unknown paths answer 404 and wrong methods 405', async () => {
  const cases = [
    { method: 'GET', path: '/nope', status: 404 },
    { method: 'GET', path: '/v2/castscreen/lock', status: 405 },
  ];
  for (const { method, path, status } of cases) {
    assert.equal((await request(sim, method, path)).status, status, `${method} ${path}`);
  }
});

describe('GET /v2/myip', () => {
  test('answers the caller address, or the one a test set, with CORS for the screen', async () => {
    const plain = await request(sim, 'GET', '/v2/myip', {
      headers: { Origin: SCREEN_ORIGIN },
    });
    assert.deepEqual([plain.status, plain.json], [200, { ip: '127.0.0.1' }]);
    assert.equal(plain.headers['access-control-allow-origin'], SCREEN_ORIGIN);
    await sim.control.updateSettings({ myipAddress: '203.0.113.7' });
    assert.deepEqual((await request(sim, 'GET', '/v2/myip')).json, {
      ip: '203.0.113.7',
    });
  });

  test('forced answers give blanks, a missing field, a failure status, a cut connection', async () => {
    const cases = [
      {
        answer: { body: { ip: '  198.51.100.4\n' } },
        expect: { status: 200, json: { ip: '  198.51.100.4\n' } },
      },
      { answer: { body: {} }, expect: { status: 200, json: {} } },
      {
        answer: { status: 502, body: 'Bad Gateway' },
        expect: { status: 502, text: 'Bad Gateway' },
      },
    ];
    for (const { answer, expect } of cases) {
      await sim.control.forceAnswer({ endpoint: 'myip', times: 1, ...answer });
      const got = await request(sim, 'GET', '/v2/myip');
      assert.equal(got.status, expect.status);
      if (expect.json) assert.deepEqual(got.json, expect.json);
      if (expect.text) assert.equal(got.text, expect.text);
    }
    await sim.control.forceAnswer({ endpoint: 'myip', destroy: true });
    await assert.rejects(request(sim, 'GET', '/v2/myip'));
    await sim.control.clearForcedAnswers('myip');
    assert.equal((await request(sim, 'GET', '/v2/myip')).status, 200);
  });
});

describe('POST /v2/castscreen/lock', () => {
  test('one tab holds a screen: 200 for it, 409 for another while it listens, free once it stops', async () => {
    await sim.control.updateSettings({ lockGraceMs: 0 });
    assert.equal((await takeLock('tab-1')).status, 200);
    const listen = await openSocket(sim, `/v2/castscreen/listen?${listenQuery({ tabID: 'tab-1' })}`);
    assert.equal((await takeLock('tab-1')).status, 200);
    assert.equal((await takeLock('tab-2')).status, 409);
    listen.socket.close();
    await listen.closed;
    await sim.control.waitFor(async (c) => (await c.state()).listens.length === 0, { what: 'listen closed' });
    assert.equal((await takeLock('tab-2')).status, 200);
  });

  test('a fresh lock is kept for the grace period before its tab listens', async () => {
    assert.equal((await takeLock('tab-1')).status, 200);
    assert.equal((await takeLock('tab-2')).status, 409);
  });

  test('refuses requests that leave out a parameter or the JSON content type', async () => {
    const noV6 = await request(
      sim,
      'POST',
      `/v2/castscreen/lock?${query([
        ['publicIP', '1.2.3.4'],
        ['screenIP', SCREEN_ID],
        ['tabID', 't'],
      ])}`,
      {
        headers: { 'Content-Type': 'application/json' },
      },
    );
    assert.equal(noV6.status, 400);
    assert.match(noV6.json.error, /publicIPv6/);
    assert.equal((await request(sim, 'POST', lockPath('tab-1'))).status, 415);
  });

  test('forced answers override the lock, then it works again', async () => {
    await sim.control.forceAnswer({
      endpoint: 'lock',
      status: 500,
      body: 'Internal Server Error',
      times: 2,
    });
    assert.equal((await takeLock('tab-1')).status, 500);
    assert.equal((await takeLock('tab-1')).status, 500);
    assert.equal((await takeLock('tab-1')).status, 200);
    await sim.control.forceAnswer({ endpoint: 'lock', status: 409 });
    assert.equal((await takeLock('tab-1')).status, 409);
    const [logged] = (await sim.control.requests({ path: '/v2/castscreen/lock' })).slice(-1);
    assert.deepEqual(logged.query, [
      ['publicIP', '127.0.0.1'],
      ['publicIPv6', ''],
      ['screenIP', SCREEN_ID],
      ['tabID', 'tab-1'],
    ]);
  });
});

describe('GET /v2/exists', () => {
  test('200 only while the phone with that private IP is connected, and only for its screen', async () => {
    assert.equal((await request(sim, 'GET', existsPath('10.0.0.5'))).status, 404);
    const phone = await openSocket(sim, `/v2/castscreen?${phoneQuery({ privateIP: '10.0.0.5' })}`);
    assert.equal((await request(sim, 'GET', existsPath('10.0.0.5'))).status, 200);
    assert.equal((await request(sim, 'GET', existsPath('10.0.0.6'))).status, 404);
    phone.socket.close();
    await phone.closed;
    await sim.control.waitFor(async () => (await request(sim, 'GET', existsPath('10.0.0.5'))).status === 404, {
      what: 'phone gone',
    });
    const other = await openSocket(
      sim,
      `/v2/castscreen?${phoneQuery({ privateIP: '10.0.0.7', screenIP: 'zzzzzzzzzzzz' })}`,
    );
    assert.equal((await request(sim, 'GET', existsPath('10.0.0.7'))).status, 404);
    other.socket.close();
  });
});

describe('POST /v2/pair/qr/issue', () => {
  const issue = (body) =>
    request(sim, 'POST', '/v2/pair/qr/issue', {
      headers: { 'Content-Type': 'application/json', Origin: SCREEN_ORIGIN },
      body: JSON.stringify(body),
    });

  test('issues a grant expiring after the configured lifetime', async () => {
    await sim.control.updateSettings({ pairLifetimeSeconds: 45 });
    const now = Math.floor(Date.now() / 1000);
    const { status, json } = await issue({
      screenID: SCREEN_ID,
      publicIP: '127.0.0.1',
    });
    assert.equal(status, 200);
    assert.match(json.qr_url, /^https:\/\/127\.0\.0\.1:\d+\/pair\/[\w-]+$/);
    assert.ok(json.expires_at >= now + 45 && json.expires_at <= now + 46, `expires_at ${json.expires_at}`);
    const shown = await request(sim, 'GET', new URL(json.qr_url).pathname);
    assert.deepEqual(shown.json, {
      screenID: SCREEN_ID,
      publicIP: '127.0.0.1',
      expires_at: json.expires_at,
      expired: false,
    });
    assert.equal((await request(sim, 'GET', '/pair/never-issued')).status, 404);
  });

  test('refuses bodies the screen never sends', async () => {
    const cases = [
      { screenID: 'short', publicIP: '127.0.0.1' },
      { screenID: SCREEN_ID, publicIP: '' },
      { screenID: SCREEN_ID, publicIP: '127.0.0.1', publicIPv6: '' },
    ];
    for (const body of cases) assert.equal((await issue(body)).status, 400, JSON.stringify(body));
  });

  test('forced failures', async () => {
    await sim.control.forceAnswer({ endpoint: 'pair', status: 503, times: 1 });
    assert.equal((await issue({ screenID: SCREEN_ID, publicIP: '127.0.0.1' })).status, 503);
  });
});

describe('GET /twilio/nts', () => {
  test('ICE servers for a connected phone token, 401 for any other or none', async () => {
    const phone = await openSocket(sim, `/v2/castscreen?${phoneQuery({ privateIP: '10.0.0.5', token: 'tok+/=' })}`);
    const ok = await request(sim, 'GET', '/twilio/nts', {
      headers: { Authorization: 'Bearer tok+/=', Origin: SCREEN_ORIGIN },
    });
    assert.equal(ok.status, 200);
    assert.deepEqual(ok.json.ice_servers, [{ url: sim.stunUrl, urls: sim.stunUrl }]);
    for (const headers of [{ Authorization: 'Bearer nope' }, {}, { Authorization: 'tok+/=' }]) {
      assert.equal((await request(sim, 'GET', '/twilio/nts', { headers })).status, 401, JSON.stringify(headers));
    }
    phone.socket.close();
  });

  test('the STUN server it lists answers a binding request with the caller address', async () => {
    const [host, port] = sim.stunUrl.replace('stun:', '').split(':');
    const client = createSocket('udp4');
    await new Promise((resolve) => client.bind(0, '127.0.0.1', resolve));
    const clientPort = client.address().port;
    const binding = Buffer.alloc(20);
    binding.writeUInt16BE(0x0001, 0);
    binding.writeUInt32BE(0x2112a442, 4);
    binding.write('0123456789ab', 8, 'latin1');
    const answered = new Promise((resolve) => client.once('message', resolve));
    client.send(binding, Number(port), host);
    const answer = await answered;
    client.close();
    assert.equal(answer.readUInt16BE(0), 0x0101);
    assert.equal(answer.toString('latin1', 8, 20), '0123456789ab');
    assert.equal(answer.readUInt16BE(20), 0x0020);
    assert.equal(answer.readUInt16BE(26) ^ 0x2112, clientPort);
    const address = [...answer.subarray(28, 32)].map((byte, i) => byte ^ [0x21, 0x12, 0xa4, 0x42][i]).join('.');
    assert.equal(address, '127.0.0.1');
  });
});

describe('GET /rest/v1/global-configuration', () => {
  /** fetch for the Supabase client that trusts the simulator's certificate. */
  const trustingFetch = async (url, init = {}) => {
    const headers = Object.fromEntries(new Headers(init.headers).entries());
    const answer = await request(sim, init.method ?? 'GET', new URL(url).pathname + new URL(url).search, { headers });
    return new Response(answer.text, {
      status: answer.status,
      headers: answer.headers,
    });
  };

  test('answers the Supabase client rows of schema plumo, nulls and duplicates as stored', async () => {
    const rows = [
      { name: 'backend_hostname', value: '127.0.0.1:47443' },
      { name: 'next_maintenance', value: null },
      { name: 'next_maintenance', value: '2030-05-01T02:00:00 UTC' },
    ];
    await sim.control.setConfigRows(rows);
    const { createClient } = toolsRequire('@supabase/supabase-js');
    const client = createClient(sim.url, 'sb_publishable_placeholder_key_0123456789abcd', {
      db: { schema: 'plumo' },
      auth: { persistSession: false, autoRefreshToken: false },
      global: { fetch: trustingFetch },
      realtime: { transport: toolsRequire('ws') },
    });
    const { data, error } = await client.from('global-configuration').select('name, value');
    assert.equal(error, null);
    assert.deepEqual(data, rows);
    const [logged] = await sim.control.requests({
      path: '/rest/v1/global-configuration',
    });
    assert.equal(logged.headers['accept-profile'], 'plumo');
    assert.deepEqual(logged.query, [['select', 'name,value']]);
  });

  test('refuses a request without the key or for another schema, as PostgREST does', async () => {
    const select = '/rest/v1/global-configuration?select=name,value';
    const noKey = await request(sim, 'GET', select, {
      headers: { 'Accept-Profile': 'plumo' },
    });
    assert.equal(noKey.status, 401);
    const otherSchema = await request(sim, 'GET', select, {
      headers: { apikey: 'k' },
    });
    assert.deepEqual([otherSchema.status, otherSchema.json.code], [406, 'PGRST106']);
  });
});

describe('wss /v2/castscreen/listen', () => {
  const phoneFields = {
    privateIP: '192.168.1.20',
    token: 'tok',
    room_code: 'ROOM1',
    deviceType: 'ios',
    version: '2',
  };

  test('announces a phone that registers, and a waiting phone to a socket that opens later', async () => {
    const early = await openSocket(sim, `/v2/castscreen/listen?${listenQuery()}`);
    const before = Date.now();
    const phone = await openSocket(sim, `/v2/castscreen?${phoneQuery(phoneFields)}`);
    const entry = await early.next();
    assert.deepEqual(Object.keys(entry), [
      'device_type',
      'public_ip',
      'private_ip',
      'token',
      'room_code',
      'timestamp',
      'version',
    ]);
    assert.deepEqual(
      { ...entry, timestamp: 0 },
      {
        device_type: 'ios',
        public_ip: '127.0.0.1',
        private_ip: '192.168.1.20',
        token: 'tok',
        room_code: 'ROOM1',
        timestamp: 0,
        version: 2,
      },
    );
    assert.ok(entry.timestamp >= before - 1000 && entry.timestamp <= Date.now());
    const late = await openSocket(sim, `/v2/castscreen/listen?${listenQuery({ tabID: 'tab-2' })}`);
    assert.deepEqual(await late.next(), entry);
    phone.socket.close();
    early.socket.close();
    late.socket.close();
  });

  test('a split-screen socket hears only phones it does not stream from yet', async () => {
    const primary = await openSocket(sim, `/v2/castscreen?${phoneQuery({ privateIP: '192.168.1.20' })}`);
    const split = await openSocket(
      sim,
      `/v2/castscreen/listen?${listenQuery({ splitScreen: true, privateIPs: ['192.168.1.20'] })}`,
    );
    const secondary = await openSocket(
      sim,
      `/v2/castscreen?${phoneQuery({ privateIP: '192.168.1.21', role: 'secondary' })}`,
    );
    assert.equal((await split.next()).private_ip, '192.168.1.21');
    assert.deepEqual(split.pending(), []);
    for (const socket of [primary, split, secondary]) socket.socket.close();
  });

  test('control announcements: shaped entries, raw frames; dropping the socket', async () => {
    await sim.control.updateSettings({ autoAnnounce: false });
    const listen = await openSocket(sim, `/v2/castscreen/listen?${listenQuery()}`);
    const phone = await openSocket(sim, `/v2/castscreen?${phoneQuery(phoneFields)}`);
    await sim.control.announce({
      privateIP: '192.168.1.20',
      entry: { room_id: 'R2', timestamp: 5 },
      omit: ['token'],
    });
    const shaped = await listen.next();
    assert.deepEqual(
      [shaped.room_code, shaped.room_id, shaped.timestamp, 'token' in shaped],
      ['ROOM1', 'R2', 5, false],
    );
    await sim.control.announce({ raw: 'not json' });
    assert.equal(await listen.next(), 'not json');
    assert.deepEqual(await sim.control.drop({ socket: 'listen', screenIP: SCREEN_ID }), { dropped: 1 });
    assert.equal(await listen.closed, 1000);
    phone.socket.close();
  });

  test('refuses a socket whose query lacks what the screen always sends', async () => {
    const withoutDetails = listenQuery().replace(/&details=[^&]*/, '');
    await assert.rejects(openSocket(sim, `/v2/castscreen/listen?${withoutDetails}`), /400/);
  });
});

describe('wss /v2/castscreen', () => {
  const PHONE_IP = '192.168.1.30';

  test('"no-route" when no phone has that private IP and role', async () => {
    const lone = await openSocket(sim, `/v2/castscreen?${sessionQuery({ privateIP: PHONE_IP })}`);
    assert.deepEqual(await lone.next(), { id: 'no-route', data: '' });
    const phone = await openSocket(sim, `/v2/castscreen?${phoneQuery({ privateIP: PHONE_IP, role: 'secondary' })}`);
    const wrongRole = await openSocket(sim, `/v2/castscreen?${sessionQuery({ privateIP: PHONE_IP, role: 'primary' })}`);
    assert.deepEqual(await wrongRole.next(), { id: 'no-route', data: '' });
    for (const socket of [lone, phone, wrongRole]) socket.socket.close();
  });

  test('relays the signaling each side may receive, and records what the screen sent', async () => {
    const phone = await openSocket(sim, `/v2/castscreen?${phoneQuery({ privateIP: PHONE_IP })}`);
    assert.equal((await phone.next()).id, 'registered');
    const screen = await openSocket(sim, `/v2/castscreen?${sessionQuery({ privateIP: PHONE_IP })}`);
    assert.deepEqual(await phone.next(), {
      id: 'screen_connected',
      data: JSON.stringify({ role: 'primary', screen_ip: SCREEN_ID }),
    });

    const answer = Buffer.from(JSON.stringify({ sdp: 'v=0\r\n', type: 'answer' })).toString('base64');
    const fromPhone = [
      { id: 'webrtc_ready', data: '' },
      { id: 'sdp', data: answer },
      {
        id: 'icecandidate',
        data: JSON.stringify({
          candidate: 'candidate:1 1 udp 1 127.0.0.1 9 typ host',
          sdpMid: '0',
          sdpMLineIndex: 0,
        }),
      },
      {
        id: 'connection_state',
        data: JSON.stringify({ orientation: 'landscapeLeft' }),
      },
      { id: 'game_mode', data: JSON.stringify({ gameMode: true }) },
      { id: 'words', data: 'not for the screen' },
    ];
    for (const message of fromPhone) phone.socket.send(JSON.stringify(message));
    for (const message of fromPhone.slice(0, 5)) assert.deepEqual(await screen.next(), message);

    const fromScreen = ['initwebrtc', 'icecandidate', 'connection_state', 'unknown_thing'].map((id) =>
      screenPacket(id, 'x', PHONE_IP),
    );
    for (const packet of fromScreen) screen.socket.send(packet);
    for (const packet of fromScreen.slice(0, 3)) assert.deepEqual(await phone.next(), JSON.parse(packet));
    await sim.control.waitFor(async (c) => (await c.sent({ privateIP: PHONE_IP })).length === 4, {
      what: 'screen log',
    });
    assert.deepEqual(
      (await sim.control.sent({ role: 'primary', id: 'initwebrtc' })).map((entry) => entry.packet),
      [JSON.parse(fromScreen[0])],
    );
    assert.deepEqual(screen.pending(), []);
    assert.deepEqual(phone.pending(), []);

    screen.socket.close();
    assert.deepEqual(await phone.next(), {
      id: 'screen_disconnected',
      data: '',
    });
    phone.socket.close();
  });

  test('after the phone leaves, the screen\'s next message gets "no-route"; control drops and injections', async () => {
    const phone = await openSocket(sim, `/v2/castscreen?${phoneQuery({ privateIP: PHONE_IP })}`);
    const screen = await openSocket(sim, `/v2/castscreen?${sessionQuery({ privateIP: PHONE_IP })}`);
    await sim.control.sendToScreen({
      id: 'error',
      data: 'core already started',
      privateIP: PHONE_IP,
    });
    assert.deepEqual(await screen.next(), {
      id: 'error',
      data: 'core already started',
    });
    await sim.control.drop({
      socket: 'phone',
      privateIP: PHONE_IP,
      how: 'terminate',
    });
    await phone.closed;
    await sim.control.waitFor(async (c) => (await c.state()).phones.length === 0, { what: 'phone gone' });
    screen.socket.send(screenPacket('connection_state', '{}', PHONE_IP));
    assert.deepEqual(await screen.next(), { id: 'no-route', data: '' });
    assert.deepEqual(
      await sim.control.drop({
        socket: 'session',
        role: 'primary',
        code: 4001,
      }),
      { dropped: 1 },
    );
    assert.equal(await screen.closed, 4001);
  });
});
