// Address of one session's signaling socket at the backend. The query is
// form-encoded (a blank becomes "+", and "+", "/" and "=" of the Base64
// details are percent-encoded), with its parameters in the order the backend
// documents.

export interface SessionAddressParams {
  backendHost: string;
  /** The web view's user-agent text. */
  deviceID: string;
  publicIP: string;
  publicIPv6: string;
  /** The phone's private IP for this session. */
  privateIP: string;
  /** Base64 screen details. */
  details: string;
  /** The screen identifier. */
  screenIP: string;
  token: string;
  roomId: string;
  role: string;
}

export function buildSessionAddress(params: SessionAddressParams): string {
  const query = new URLSearchParams([
    ["sessionId", "screen"],
    ["deviceID", params.deviceID],
    ["publicIP", params.publicIP],
    ["publicIPv6", params.publicIPv6],
    ["privateIP", params.privateIP],
    ["details", params.details],
    ["screenIP", params.screenIP],
    ["token", params.token],
    ["room_id", params.roomId],
    ["role", params.role],
  ]);
  return `wss://${params.backendHost}/v2/castscreen?${query.toString()}`;
}
