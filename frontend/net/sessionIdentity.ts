// Who the screen says it is on a session socket: the values of the session
// address and of every packet's envelope, read from the screen's identity at
// the moment they are needed.
import { getBackendHost } from "./globalConfig";
import { NetworkIdentity } from "./networkIdentity";
import { encodeScreenDetails, getDeviceIdentifier, getScreenIdentifier } from "./screenIdentity";
import { buildSessionAddress } from "./sessionAddress";
import type { PacketSender } from "./sessionPacket";

export interface SessionTarget {
  phoneIP: string;
  role: string;
  token: string;
  roomId: string;
}

export function sessionAddressFor(target: SessionTarget): string {
  return buildSessionAddress({
    backendHost: getBackendHost(),
    deviceID: getDeviceIdentifier(),
    publicIP: NetworkIdentity.getPublicIPv4(),
    publicIPv6: NetworkIdentity.getPublicIPv6(),
    privateIP: target.phoneIP,
    details: encodeScreenDetails(),
    screenIP: getScreenIdentifier(),
    token: target.token,
    roomId: target.roomId,
    role: target.role,
  });
}

/** The envelope values for a packet of `role`'s session. */
export function sessionSender(role: string): PacketSender {
  return {
    privateIP: role === "primary" ? NetworkIdentity.getPrimaryPrivateIP() : NetworkIdentity.getSecondaryPrivateIP(),
    publicIP: NetworkIdentity.getPublicIPv4(),
    screenIP: getScreenIdentifier(),
  };
}
