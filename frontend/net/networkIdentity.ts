// What the rest of the front end imports about the screen's network identity:
// the address registry and the address hash.
export { NetworkIdentity } from "./networkAddresses";
export { hashPublicIP } from "./hashPublicIP";
