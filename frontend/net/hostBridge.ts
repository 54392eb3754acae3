// Page-side wrappers over the bridge script that the host injects at document
// start as window.__PLUMO_HOST__: commands by name with an argument record, and
// subscriptions to host events by name. The host lets that global be read only
// once, so that only this bundle reaches the host: start-up takes it first
// thing (takeHostBridge), before anything loads a script of its own.

export interface HostEventRecord<TPayload = unknown> {
  event: string;
  payload: TPayload;
}

type HostEventHandler = (record: HostEventRecord) => void;

interface PlumoHostBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  transformCallback(fn: HostEventHandler): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __PLUMO_HOST__?: PlumoHostBridge;
  }
}

export const HOST_BRIDGE_MISSING = "the Plumo host bridge is not available in this page";

let takenBridge: PlumoHostBridge | undefined;

/**
 * Takes the host's bridge for this page's bundle. Start-up calls it first
 * thing; a page that does not is given the bridge at its first command.
 */
export function takeHostBridge(): void {
  takenBridge = typeof window === "undefined" ? undefined : window.__PLUMO_HOST__;
}

function hostBridge(): PlumoHostBridge | undefined {
  if (!takenBridge) takeHostBridge();
  return takenBridge;
}

/** Runs a host command. Fails with the host's error text when it fails. */
export function invokeCommand<TResult = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<TResult> {
  const bridge = hostBridge();
  if (!bridge) return Promise.reject(HOST_BRIDGE_MISSING);
  return bridge.invoke(cmd, args) as Promise<TResult>;
}

/**
 * Subscribes `handler` to a host event for all targets. Resolves, once the
 * host has the subscription, with a function that releases it: the handler is
 * unregistered at once and the host is told to drop the subscription.
 */
export async function listenEvent<TPayload = unknown>(
  event: string,
  handler: (record: HostEventRecord<TPayload>) => void,
): Promise<() => void> {
  const bridge = hostBridge();
  if (!bridge) throw HOST_BRIDGE_MISSING;
  const callbackId = bridge.transformCallback(handler as HostEventHandler);
  let eventId: unknown;
  try {
    eventId = await bridge.invoke("plugin:event|listen", {
      event,
      target: { kind: "Any" },
      handler: callbackId,
    });
  } catch (error) {
    bridge.unregisterCallback(callbackId);
    throw error;
  }
  let released = false;
  return () => {
    if (released) return;
    released = true;
    bridge.unregisterCallback(callbackId);
    bridge.invoke("plugin:event|unlisten", { event, eventId }).catch((error: unknown) => {
      console.warn(`[hostBridge] Could not drop the subscription to ${event}:`, error);
    });
  };
}
