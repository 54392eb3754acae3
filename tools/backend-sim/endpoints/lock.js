// POST /v2/castscreen/lock: takes the screen identity for one tab; 409 while
// another tab holds it.
import { missingParamAnswer } from './required-params.js';

export function lock(request, backend) {
  const missing = missingParamAnswer(request.params, ['publicIP', 'publicIPv6', 'screenIP', 'tabID']);
  if (missing) return missing;
  if (!/^application\/json\b/.test(request.headers['content-type'] ?? '')) {
    return { status: 415, json: { error: 'Content-Type must be application/json' } };
  }
  const screenIP = request.params.get('screenIP');
  const tabID = request.params.get('tabID');
  if (screenIP === '' || tabID === '') return { status: 400, json: { error: 'screenIP and tabID must not be empty' } };
  return backend.locks.acquire(screenIP, tabID) === 'granted'
    ? { status: 200, json: { locked: true } }
    : { status: 409, json: { error: 'screen is in use by another tab or device' } };
}
