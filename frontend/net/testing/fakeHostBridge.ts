// Test double of the host bridge: records every command, answers with null,
// with an answer a test has set (a value or a function of the arguments) or
// with a failure a test has set, and lets a test deliver host events to
// whoever subscribed. Subscriptions can be held back to test late set-up.
// Like the real host, it refuses the commands that drive a role's receiver
// until create_peer_connection has made one for that role (or a test has
// put the role in `receivers`), and again after destroy_peer_connection.

type Handler = (record: { event: string; payload: unknown }) => void;

/** The commands that the host refuses for a role without a receiver. */
const RECEIVER_COMMANDS = new Set([
  "create_offer",
  "set_remote_description",
  "add_ice_candidate",
  "attach_video_layer",
  "set_video_rotation",
  "set_video_frame",
  "clear_video_frame",
]);

interface PendingListen {
  complete(): void;
}

export const fakeHost = {
  commands: [] as [string, Record<string, unknown>][],
  failures: new Map<string, string>(),
  answers: new Map<string, (args: Record<string, unknown>) => unknown>(),
  handlers: new Map<string, Set<Handler>>(),
  /** The roles that have a receiver. */
  receivers: new Set<string>(),
  holdListens: false,
  /** When set, every subscription fails with this text (as without a host bridge). */
  listenFailure: null as string | null,
  pendingListens: [] as PendingListen[],

  reset(): void {
    this.commands = [];
    this.failures.clear();
    this.answers.clear();
    this.handlers.clear();
    this.receivers.clear();
    this.holdListens = false;
    this.listenFailure = null;
    this.pendingListens = [];
  },

  commandNames(): string[] {
    return this.commands.map(([name]) => name);
  },

  /** Delivers a host event to its current subscribers; returns how many got it. */
  deliver(event: string, payload: unknown): number {
    const subscribers = [...(this.handlers.get(event) ?? [])];
    for (const handler of subscribers) handler({ event, payload });
    return subscribers.length;
  },

  subscriptionCount(): number {
    return [...this.handlers.values()].reduce((sum, set) => sum + set.size, 0);
  },
};

export async function invokeCommand(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  fakeHost.commands.push([name, args]);
  const failure = fakeHost.failures.get(name);
  if (failure !== undefined) throw failure;
  const role = String(args.role);
  if (name === "create_peer_connection") fakeHost.receivers.add(role);
  else if (name === "destroy_peer_connection") fakeHost.receivers.delete(role);
  else if (RECEIVER_COMMANDS.has(name) && !fakeHost.receivers.has(role)) {
    throw `No peer connection for role '${role}'`;
  }
  return fakeHost.answers.get(name)?.(args) ?? null;
}

export function listenEvent<P>(
  event: string,
  handler: (record: { event: string; payload: P }) => void,
): Promise<() => void> {
  const subscribe = () => {
    const set = fakeHost.handlers.get(event) ?? new Set<Handler>();
    set.add(handler as Handler);
    fakeHost.handlers.set(event, set);
    return () => void set.delete(handler as Handler);
  };
  if (fakeHost.listenFailure !== null) return Promise.reject(fakeHost.listenFailure);
  if (!fakeHost.holdListens) return Promise.resolve(subscribe());
  return new Promise((resolve) => fakeHost.pendingListens.push({ complete: () => resolve(subscribe()) }));
}
