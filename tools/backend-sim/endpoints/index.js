// The backend's HTTPS endpoints by method and path, each with the name under
// which tests force its answers.
import { configTable } from './config-table.js';
import { exists } from './exists.js';
import { iceServers } from './ice-servers.js';
import { lock } from './lock.js';
import { myip } from './myip.js';
import { pairGrant } from './pair-grant.js';

export const ENDPOINTS = {
  '/v2/myip': { method: 'GET', name: 'myip', handle: myip },
  '/v2/castscreen/lock': { method: 'POST', name: 'lock', handle: lock },
  '/v2/exists': { method: 'GET', name: 'exists', handle: exists },
  '/v2/pair/qr/issue': { method: 'POST', name: 'pair', handle: pairGrant },
  '/twilio/nts': { method: 'GET', name: 'nts', handle: iceServers },
  '/rest/v1/global-configuration': { method: 'GET', name: 'config', handle: configTable },
};
