// GET /v2/myip: the caller's public address as the backend sees it, or the
// address a test set. Odd answers (blanks, no field, failures) are forced answers.
export function myip(request, backend) {
  return { status: 200, json: { ip: backend.settings.myipAddress ?? request.remoteAddress } };
}
