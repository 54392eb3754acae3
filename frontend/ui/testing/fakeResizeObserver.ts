// Test double of the browser's ResizeObserver, which jsdom lacks. The test
// changes an element's size itself and then says so with reportResize; every
// observer watching that element is called as the browser would call it.

export class FakeResizeObserver implements ResizeObserver {
  private static readonly watching = new Set<FakeResizeObserver>();
  private readonly targets = new Set<Element>();

  constructor(private readonly callback: ResizeObserverCallback) {}

  observe(target: Element): void {
    this.targets.add(target);
    FakeResizeObserver.watching.add(this);
  }

  unobserve(target: Element): void {
    this.targets.delete(target);
  }

  disconnect(): void {
    this.targets.clear();
    FakeResizeObserver.watching.delete(this);
  }

  /** Calls every observer of `target`; returns how many there were. */
  static reportResize(target: Element): number {
    const observers = [...FakeResizeObserver.watching].filter((observer) => observer.targets.has(target));
    for (const observer of observers) {
      const entry = { target, contentRect: target.getBoundingClientRect() } as ResizeObserverEntry;
      observer.callback([entry], observer);
    }
    return observers.length;
  }

  /** Forgets every observer, as a new page would. */
  static reset(): void {
    FakeResizeObserver.watching.clear();
  }
}
