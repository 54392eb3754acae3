// Unmounts what each test rendered, so no watcher or timer outlives its test,
// and gives jsdom the ResizeObserver that every web view has (a fake that the
// tests drive). Property tests try 1000 cases each, or FAST_CHECK_RUNS
// (scripts/fuzz sets it for its long run). Testing Library's waits allow 10 s
// instead of 1 s: the tests run beside heavy ones on a shared 2-core machine,
// and a wait ends as soon as its condition holds.
import { cleanup, configure } from "@testing-library/react";
import fc from "fast-check";
import { afterEach } from "vitest";
import { FakeResizeObserver } from "./ui/testing/fakeResizeObserver";

configure({ asyncUtilTimeout: 10_000 });
fc.configureGlobal({ numRuns: Number(process.env.FAST_CHECK_RUNS) || 1000 });

Object.defineProperty(globalThis, "ResizeObserver", { value: FakeResizeObserver, configurable: true, writable: true });

afterEach(() => {
  cleanup();
  FakeResizeObserver.reset();
});
