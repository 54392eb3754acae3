// GET /v2/exists: 200 while the phone with that private IP is connected to the
// backend (and, when it named a screen, for that screen only); 404 otherwise.
import { missingParamAnswer } from './required-params.js';

export function exists(request, backend) {
  const missing = missingParamAnswer(request.params, ['publicIP', 'privateIP', 'screenIP', 'publicIPv6']);
  if (missing) return missing;
  const phone = backend.phones.get(request.params.get('privateIP'));
  const present =
    phone !== undefined && (phone.screenIP === undefined || phone.screenIP === request.params.get('screenIP'));
  return present ? { status: 200, json: { exists: true } } : { status: 404, json: { exists: false } };
}
