// The listen socket's address. Its query is form-encoded (spaces as "+"),
// unlike the other backend queries, and is built afresh before every
// connection attempt so that each attempt uses the backend host and public
// IPv6 current at that moment.
import { backendSocketUrl } from "./endpoints";
import { NetworkIdentity } from "./networkIdentity";
import { encodeScreenDetails, getDeviceIdentifier } from "./screenIdentity";

export interface ListenAddressInputs {
  publicIP: string;
  tabID: string;
  screenIP: string;
  privateIPs: readonly string[];
  splitScreen: boolean;
}

export function buildListenAddress(inputs: ListenAddressInputs): string {
  const query = new URLSearchParams([
    ["sessionId", "screen"],
    ["deviceID", getDeviceIdentifier()],
    ["publicIP", inputs.publicIP],
    ["publicIPv6", NetworkIdentity.getPublicIPv6()],
    ["tabID", inputs.tabID],
    ["screenIP", inputs.screenIP],
    ["details", encodeScreenDetails()],
    ["splitScreen", String(inputs.splitScreen)],
  ]);
  if (inputs.privateIPs.length > 0) query.append("privateIPs", inputs.privateIPs.join(","));
  return `${backendSocketUrl("/v2/castscreen/listen")}?${query}`;
}
