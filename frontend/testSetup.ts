// Unmounts what each test rendered, so no watcher or timer outlives its test,
// and gives jsdom the ResizeObserver that every web view has (a fake that the
// tests drive).
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { FakeResizeObserver } from "./ui/testing/fakeResizeObserver";

Object.defineProperty(globalThis, "ResizeObserver", { value: FakeResizeObserver, configurable: true, writable: true });

afterEach(() => {
  cleanup();
  FakeResizeObserver.reset();
});
