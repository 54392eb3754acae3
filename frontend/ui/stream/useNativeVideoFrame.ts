// Keeps one role's native video layer on a page element: measures the element
// now, on each of its size changes and on each window resize, and sends the
// rectangle to the host. The host refuses it while the role has no receiver
// yet, so a failed send is retried every 500 ms with the newest rectangle
// until one is accepted. Disabling or leaving clears the role's rectangle.
import { useEffect, type RefObject } from "react";
import { invokeCommand } from "../../net/hostBridge";
import { nativeFrameRectOf, sameRect, type NativeFrameRect } from "./nativeFrameRect";

export const NATIVE_FRAME_RETRY_MS = 500;

function clearVideoFrame(role: string): void {
  invokeCommand("clear_video_frame", { role }).catch(() => undefined);
}

export function useNativeVideoFrame(elementRef: RefObject<HTMLElement | null>, role: string, enabled: boolean): void {
  useEffect(() => {
    if (!enabled) {
      clearVideoFrame(role);
      return;
    }
    const element = elementRef.current;
    if (!element) return;

    let lastSent: NativeFrameRect | null = null;
    let retryTimer: ReturnType<typeof setInterval> | null = null;
    // A refusal can arrive after the rectangle was cleared; retrying it then would pin the
    // role's layer to a pane that is gone.
    let left = false;
    const stopRetry = () => {
      if (retryTimer !== null) clearInterval(retryTimer);
      retryTimer = null;
    };
    const startRetry = () => {
      if (left || retryTimer !== null) return;
      retryTimer = setInterval(() => {
        if (lastSent) invokeCommand("set_video_frame", { role, ...lastSent }).then(stopRetry, () => undefined);
      }, NATIVE_FRAME_RETRY_MS);
    };
    const measure = () => {
      const rect = nativeFrameRectOf(element.getBoundingClientRect(), window.innerHeight);
      if (sameRect(lastSent, rect)) return;
      lastSent = rect;
      console.log(`[useNativeVideoFrame:${role}] set_video_frame x=${rect.x} y=${rect.y} w=${rect.w} h=${rect.h}`);
      invokeCommand("set_video_frame", { role, ...rect }).then(stopRetry, startRetry);
    };

    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    window.addEventListener("resize", measure);
    return () => {
      left = true;
      observer.disconnect();
      window.removeEventListener("resize", measure);
      stopRetry();
      clearVideoFrame(role);
    };
  }, [elementRef, role, enabled]);
}
