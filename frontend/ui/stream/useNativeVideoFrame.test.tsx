import { act, cleanup, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHost } from "../../net/testing/fakeHostBridge";
import { FakeResizeObserver } from "../testing/fakeResizeObserver";
import { nativeFrameRectOf } from "./nativeFrameRect";
import { NATIVE_FRAME_RETRY_MS, useNativeVideoFrame } from "./useNativeVideoFrame";

vi.mock("../../net/hostBridge", () => import("../../net/testing/fakeHostBridge"));

function Pane({ role, enabled, bounds }: { role: string; enabled: boolean; bounds: DOMRect }) {
  const ref = useRef<HTMLDivElement | null>(null);
  useNativeVideoFrame(ref, role, enabled);
  return (
    <div
      data-testid="pane"
      ref={(element) => {
        if (element) element.getBoundingClientRect = () => bounds;
        ref.current = element;
      }}
    />
  );
}

const PANE = new DOMRect(960, 0, 960, 1080);

describe("useNativeVideoFrame", () => {
  beforeEach(() => {
    fakeHost.reset();
    vi.useFakeTimers();
    vi.spyOn(console, "log").mockImplementation(() => undefined);
    Object.defineProperty(window, "innerHeight", { configurable: true, value: 1080 });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("measures from the bottom-left corner of the window", () => {
    expect(nativeFrameRectOf(new DOMRect(10, 540, 100, 540), 1080)).toEqual({ x: 10, y: 0, w: 100, h: 540 });
    expect(nativeFrameRectOf(new DOMRect(0.5, 0, 960.25, 540), 1080)).toEqual({ x: 0.5, y: 540, w: 960.25, h: 540 });
  });

  it("sends the pane's rectangle once, and not again for the same rectangle", async () => {
    fakeHost.receivers.add("secondary");
    render(<Pane role="secondary" enabled bounds={PANE} />);
    await act(async () => window.dispatchEvent(new Event("resize")));
    expect(fakeHost.commands).toEqual([["set_video_frame", { role: "secondary", x: 960, y: 0, w: 960, h: 1080 }]]);
  });

  it("retries every 500 ms until the role has a receiver, then stops", async () => {
    render(<Pane role="primary" enabled bounds={PANE} />);
    await act(async () => vi.advanceTimersByTimeAsync(NATIVE_FRAME_RETRY_MS * 2));
    expect(fakeHost.commandNames()).toEqual(["set_video_frame", "set_video_frame", "set_video_frame"]);

    fakeHost.receivers.add("primary");
    await act(async () => vi.advanceTimersByTimeAsync(NATIVE_FRAME_RETRY_MS * 4));
    expect(fakeHost.commandNames()).toHaveLength(4);
  });

  it("follows the pane's size changes, and stops watching it when leaving", async () => {
    fakeHost.receivers.add("secondary");
    const view = render(<Pane role="secondary" enabled bounds={PANE} />);
    view.rerender(<Pane role="secondary" enabled bounds={new DOMRect(0, 540, 1920, 540)} />);
    await act(async () => void FakeResizeObserver.reportResize(screen.getByTestId("pane")));
    await act(async () => void FakeResizeObserver.reportResize(screen.getByTestId("pane")));
    expect(fakeHost.commands).toEqual([
      ["set_video_frame", { role: "secondary", x: 960, y: 0, w: 960, h: 1080 }],
      ["set_video_frame", { role: "secondary", x: 0, y: 0, w: 1920, h: 540 }],
    ]);

    const pane = screen.getByTestId("pane");
    view.unmount();
    expect(FakeResizeObserver.reportResize(pane)).toBe(0);
  });

  it("a refusal that arrives after leaving starts no retry", async () => {
    fakeHost.failures.set("set_video_frame", "No peer connection for role 'secondary'");
    const view = render(<Pane role="secondary" enabled bounds={PANE} />);
    view.unmount();
    await act(async () => vi.advanceTimersByTimeAsync(NATIVE_FRAME_RETRY_MS * 4));
    expect(fakeHost.commandNames()).toEqual(["set_video_frame", "clear_video_frame"]);
  });

  it("clears the rectangle when disabled and when leaving, and stops retrying", async () => {
    fakeHost.failures.set("set_video_frame", "refused");
    const view = render(<Pane role="secondary" enabled={false} bounds={PANE} />);
    expect(fakeHost.commands).toEqual([["clear_video_frame", { role: "secondary" }]]);

    view.rerender(<Pane role="secondary" enabled bounds={PANE} />);
    await act(async () => Promise.resolve());
    view.unmount();
    const sent = fakeHost.commandNames();
    expect(sent).toEqual(["clear_video_frame", "set_video_frame", "clear_video_frame"]);
    await act(async () => vi.advanceTimersByTimeAsync(NATIVE_FRAME_RETRY_MS * 3));
    expect(fakeHost.commandNames()).toEqual(sent);
  });
});
