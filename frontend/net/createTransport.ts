// The factory through which session managers make their transport; this
// build always receives media in the native receiver.
import { NativeSessionTransport, type TransportConfig } from "./nativeSessionTransport";

export function createTransport(config: TransportConfig): NativeSessionTransport {
  console.log(`[createTransport:${config.role}] Using the native WebRTC transport`);
  return new NativeSessionTransport(config);
}
