// The video view in a container whose size the test sets: the fit follows
// the container's resizes and the phone's turns, and the session hears of a
// new viewport only when its size in device pixels changes. The view lets go
// of its stream when it leaves, so that no media player outlives it.
import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { initialPhoneState, type PhoneState } from "../../net/phoneState";
import { FakeResizeObserver } from "../testing/fakeResizeObserver";
import { PlumoVideo } from "./PlumoVideo";

const PHONE: PhoneState = { ...initialPhoneState(), resolutionW: 1080, resolutionH: 2400 };

const container = () => screen.getByTestId("plumo-video");
const transform = () => container().querySelector("video")!.style.transform;

function resizeContainer(width: number, height: number): void {
  Object.defineProperty(container(), "clientWidth", { configurable: true, value: width });
  Object.defineProperty(container(), "clientHeight", { configurable: true, value: height });
  act(() => void FakeResizeObserver.reportResize(container()));
}

describe("PlumoVideo fit", () => {
  beforeEach(() => {
    vi.stubGlobal("devicePixelRatio", 2);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("refits and reports on a container resize; one that rounds to the same device pixels sends nothing", () => {
    const onViewport = vi.fn();
    render(<PlumoVideo stream={null} phoneState={PHONE} muted onViewport={onViewport} />);
    onViewport.mockClear();

    resizeContainer(960, 1080);
    expect(transform()).toBe("scale(0.45)");
    expect(onViewport.mock.calls).toEqual([[{ viewport: { width: 1920, height: 2160 }, decoderUsage: 0 }]]);

    resizeContainer(960.2, 1079.9);
    expect(onViewport).toHaveBeenCalledTimes(1);
  });

  it("turns and refits when the phone turns, without a new report for the same container", () => {
    const onViewport = vi.fn();
    const view = render(<PlumoVideo stream={null} phoneState={PHONE} muted onViewport={onViewport} />);
    resizeContainer(1920, 1080);
    expect(transform()).toBe("scale(0.45)");
    const reports = onViewport.mock.calls.length;

    view.rerender(
      <PlumoVideo
        stream={null}
        phoneState={{ ...PHONE, orientation: "landscapeLeft" }}
        muted
        onViewport={onViewport}
      />,
    );
    expect(transform()).toBe("rotate(90deg) scale(0.8)");
    expect(onViewport).toHaveBeenCalledTimes(reports);
  });

  it("stops watching its container when it leaves", () => {
    const view = render(<PlumoVideo stream={null} phoneState={PHONE} muted />);
    const element = container();
    expect(FakeResizeObserver.reportResize(element)).toBe(1);
    view.unmount();
    expect(FakeResizeObserver.reportResize(element)).toBe(0);
  });
});

describe("PlumoVideo stream", () => {
  /** jsdom has no MediaStream; the view only hands it to its element. */
  const stream = () => ({}) as MediaStream;
  const video = () => container().querySelector("video")!;

  it("plays the stream it is given and lets go of it when it leaves", () => {
    const first = stream();
    const view = render(<PlumoVideo stream={first} phoneState={PHONE} muted />);
    const element = video();
    expect(element.srcObject).toBe(first);

    const second = stream();
    view.rerender(<PlumoVideo stream={second} phoneState={PHONE} muted />);
    expect(element.srcObject).toBe(second);

    view.unmount();
    expect(element.srcObject).toBeNull();
  });
});
