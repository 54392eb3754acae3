import { afterEach, describe, expect, it, vi } from "vitest";
import { EventEmitterBase } from "./eventEmitter";

type Events = { tick: number; destroy: undefined };

class Emitter extends EventEmitterBase<Events> {}

afterEach(() => vi.restoreAllMocks());

describe("EventEmitterBase emission", () => {
  it("calls listeners in registration order with the payload", () => {
    const emitter = new Emitter();
    const calls: string[] = [];
    emitter.on("tick", (n) => calls.push(`a${n}`));
    emitter.on("tick", (n) => calls.push(`b${n}`));
    emitter.emit("tick", 7);
    expect(calls).toEqual(["a7", "b7"]);
  });

  it("walks the list as it stood when the emission began", () => {
    const emitter = new Emitter();
    const calls: string[] = [];
    const late = () => calls.push("late");
    const removed = () => calls.push("removed");
    emitter.on("tick", () => {
      calls.push("first");
      emitter.on("tick", late);
      emitter.off("tick", removed);
    });
    emitter.on("tick", removed);

    emitter.emit("tick", 1);
    expect(calls).toEqual(["first", "removed"]);

    calls.length = 0;
    emitter.emit("tick", 2);
    expect(calls).toEqual(["first", "late"]);
  });

  it("keeps running the other listeners when one throws, and logs the event name", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const emitter = new Emitter();
    const after = vi.fn();
    const failure = new Error("boom");
    emitter.on("tick", () => {
      throw failure;
    });
    emitter.on("tick", after);
    emitter.emit("tick", 3);
    expect(after).toHaveBeenCalledWith(3);
    expect(error).toHaveBeenCalledWith('Error in listener for event "tick":', failure);
  });

  it("an event whose listeners are all gone reaches no one, not even another event's listeners", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const emitter = new Emitter();
    const removed = vi.fn();
    const onDestroy = vi.fn();
    emitter.on("tick", removed)();
    emitter.on("destroy", onDestroy);
    emitter.emit("tick", 1);
    expect(removed).not.toHaveBeenCalled();
    expect(onDestroy).not.toHaveBeenCalled();
    expect(error).not.toHaveBeenCalled();
  });
});

describe("EventEmitterBase subscriptions", () => {
  it("on returns a remover of that one registration; off removes every registration", () => {
    const emitter = new Emitter();
    const listener = vi.fn();
    const removeFirst = emitter.on("tick", listener);
    emitter.on("tick", listener);
    removeFirst();
    emitter.emit("tick", 1);
    expect(listener).toHaveBeenCalledTimes(1);

    emitter.on("tick", listener);
    emitter.off("tick", listener);
    emitter.emit("tick", 2);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it("proxify re-emits under the new name until its remover is called", () => {
    type Target = { relayed: number; tick: number; destroy: undefined };
    const source = new Emitter();
    const target = new (class extends EventEmitterBase<Target> {})();
    const relayed = vi.fn();
    const same = vi.fn();
    target.on("relayed", relayed);
    target.on("tick", same);
    const stopRelay = target.proxify(source, "tick", "relayed");
    target.proxify(source, "tick");

    source.emit("tick", 5);
    stopRelay();
    source.emit("tick", 6);

    expect(relayed.mock.calls).toEqual([[5]]);
    expect(same.mock.calls).toEqual([[5], [6]]);
  });
});

describe("EventEmitterBase destroy", () => {
  it("emits destroy once, keeps listeners, and can still emit afterwards", () => {
    const emitter = new Emitter();
    const onDestroy = vi.fn();
    const onTick = vi.fn();
    emitter.on("destroy", onDestroy);
    emitter.on("tick", onTick);
    expect(emitter.isDestroyed()).toBe(false);

    emitter.destroy();
    emitter.destroy();
    emitter.emit("tick", 9);

    expect(emitter.isDestroyed()).toBe(true);
    expect(onDestroy).toHaveBeenCalledTimes(1);
    expect(onTick).toHaveBeenCalledWith(9);
  });
});
