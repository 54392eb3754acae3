// What the rest of the front end imports about the screen's network identity:
// the address registry, the public-address watcher and the address hash.
export { NetworkIdentity } from "./networkAddresses";
export { usePublicIP, type PublicIPState } from "./usePublicIP";
export { hashPublicIP } from "./hashPublicIP";
