// Small typed event base for the session objects (transport and session
// manager). Emission walks a snapshot of the listener list, so listeners may
// subscribe or unsubscribe while an event is being delivered, and one failing
// listener never keeps the others from running.

export type Listener<P> = (payload: P) => void;

/** Every emitter can be destroyed, and says so with a "destroy" event. */
export type EmitterEvents = { destroy: undefined };

export class EventEmitterBase<Events extends EmitterEvents> {
  private readonly listeners = new Map<keyof Events, Listener<never>[]>();
  private destroyed = false;

  /** Adds `listener` at the end of the event's list; returns its remover. */
  on<K extends keyof Events>(event: K, listener: Listener<Events[K]>): () => void {
    const list = this.listeners.get(event) ?? [];
    list.push(listener as Listener<never>);
    this.listeners.set(event, list);
    return () => this.removeOne(event, listener);
  }

  /** Removes every registration of `listener` for `event`. */
  off<K extends keyof Events>(event: K, listener: Listener<Events[K]>): void {
    const list = this.listeners.get(event);
    if (!list) return;
    this.listeners.set(
      event,
      list.filter((registered) => registered !== listener),
    );
  }

  /** Calls the event's listeners, as registered when the emission began. */
  emit<K extends keyof Events>(event: K, payload?: Events[K]): void {
    const registered = this.listeners.get(event);
    if (!registered || registered.length === 0) return;
    for (const listener of [...registered]) {
      try {
        (listener as Listener<Events[K] | undefined>)(payload);
      } catch (error) {
        console.error(`Error in listener for event "${String(event)}":`, error);
      }
    }
  }

  /**
   * Re-emits every `event` of `source` on this emitter, under `as` when given.
   * Returns the remover of the subscription on `source`.
   */
  proxify<SourceEvents extends EmitterEvents, K extends keyof SourceEvents & keyof Events>(
    source: EventEmitterBase<SourceEvents>,
    event: K,
    as: keyof Events = event,
  ): () => void {
    return source.on(event, (payload) => this.emit(as, payload as unknown as Events[keyof Events]));
  }

  /** Marks the object destroyed and emits "destroy" once; later calls do nothing. */
  destroy(): void {
    if (this.destroyed) return;
    this.destroyed = true;
    this.emit("destroy");
  }

  isDestroyed(): boolean {
    return this.destroyed;
  }

  private removeOne<K extends keyof Events>(event: K, listener: Listener<Events[K]>): void {
    const list = this.listeners.get(event);
    const index = list ? list.indexOf(listener as Listener<never>) : -1;
    if (list && index >= 0) list.splice(index, 1);
  }
}
