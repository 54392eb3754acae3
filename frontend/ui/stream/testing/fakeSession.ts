// Test double of a session manager for the screens: emits the session's
// events on demand and records starts and stops; a start never settles.
import { vi } from "vitest";
import { EventEmitterBase } from "../../../net/eventEmitter";
import type { SessionManagerEvents } from "../../../net/sessionManager";

export class FakeSession extends EventEmitterBase<SessionManagerEvents> {
  started = 0;
  stopped = 0;
  mediaStream = null;
  start = vi.fn(() => {
    this.started += 1;
    return new Promise<void>(() => undefined);
  });
  stop = vi.fn(async () => {
    this.stopped += 1;
  });
  setGetVideoEl = vi.fn();
  setConnectionState = vi.fn();
}
