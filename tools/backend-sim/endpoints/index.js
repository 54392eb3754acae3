// The backend's HTTPS endpoints by method and path, each with the name under
// which tests force its answers (the grant lookup has none to force).
import { configTable } from './config-table.js';
import { exists } from './exists.js';
import { iceServers } from './ice-servers.js';
import { lock } from './lock.js';
import { myip } from './myip.js';
import { GRANT_PATH, pairGrant, pairGrantLookup } from './pair-grant.js';

export const ENDPOINTS = {
  '/v2/myip': { method: 'GET', name: 'myip', handle: myip },
  '/v2/castscreen/lock': { method: 'POST', name: 'lock', handle: lock },
  '/v2/exists': { method: 'GET', name: 'exists', handle: exists },
  '/v2/pair/qr/issue': { method: 'POST', name: 'pair', handle: pairGrant },
  '/twilio/nts': { method: 'GET', name: 'nts', handle: iceServers },
  '/rest/v1/global-configuration': { method: 'GET', name: 'config', handle: configTable },
};

const GRANT_LOOKUP = { method: 'GET', name: 'pairLookup', handle: pairGrantLookup };

/** The endpoint serving this path, or undefined. */
export function endpointFor(path) {
  if (Object.hasOwn(ENDPOINTS, path)) return ENDPOINTS[path];
  return path.startsWith(GRANT_PATH) ? GRANT_LOOKUP : undefined;
}
