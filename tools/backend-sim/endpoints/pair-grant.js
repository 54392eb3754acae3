// POST /v2/pair/qr/issue: a short-lived pairing address for the screen's QR
// code, with its expiry in Unix seconds. GET /pair/{grant}: what that address
// shows, the grant's screen and expiry (404 for a grant never issued).

const SCREEN_ID = /^[A-Za-z0-9]{12}$/;

export function pairGrant(request, backend) {
  if (!/^application\/json\b/.test(request.headers['content-type'] ?? '')) {
    return { status: 415, json: { error: 'Content-Type must be application/json' } };
  }
  const body = request.json;
  if (typeof body !== 'object' || body === null) return { status: 400, json: { error: 'body must be a JSON object' } };
  if (!SCREEN_ID.test(body.screenID ?? ''))
    return { status: 400, json: { error: 'screenID must be 12 letters or digits' } };
  if (typeof body.publicIP !== 'string' || body.publicIP === '')
    return { status: 400, json: { error: 'publicIP is required' } };
  if ('publicIPv6' in body && (typeof body.publicIPv6 !== 'string' || body.publicIPv6 === '')) {
    return { status: 400, json: { error: 'publicIPv6, when sent, must be a non-empty text' } };
  }
  const { screenID, publicIP, publicIPv6 } = body;
  const grant = backend.pairGrants.issue({ screenID, publicIP, publicIPv6 }, backend.settings.pairLifetimeSeconds);
  return { status: 200, json: { qr_url: `${backend.publicUrl}${GRANT_PATH}${grant.id}`, expires_at: grant.expiresAt } };
}

export const GRANT_PATH = '/pair/';

export function pairGrantLookup(request, backend) {
  const grant = backend.pairGrants.lookup(request.path.slice(GRANT_PATH.length));
  if (!grant) return { status: 404, json: { error: 'no such pairing grant' } };
  const { expiresAt, ...details } = grant;
  return { status: 200, json: { ...details, expires_at: expiresAt, expired: Date.now() / 1000 >= expiresAt } };
}
