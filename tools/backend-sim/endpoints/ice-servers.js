// GET /twilio/nts: ICE servers for a session, in the Network Traversal
// Service's answer shape, for a bearer token the backend handed out (a
// connected phone's token, or one a test added); 401 for anything else.
export function iceServers(request, backend) {
  const match = /^Bearer (.+)$/.exec(request.headers.authorization ?? '');
  const token = match?.[1];
  const known =
    token !== undefined && (backend.phones.validTokens().has(token) || backend.settings.ntsTokens.includes(token));
  if (!known) return { status: 401, json: { code: 20003, message: 'Authenticate' } };
  return {
    status: 200,
    json: {
      username: 'backend-sim',
      ttl: '86400',
      date_created: new Date().toUTCString(),
      ice_servers: backend.settings.iceServers,
    },
  };
}
