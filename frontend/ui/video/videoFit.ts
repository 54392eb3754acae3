// How the phone's picture sits in its container: the scale that fits the
// (possibly turned) picture inside, and the container's size in device pixels,
// which the session reports to the phone.
import { computeRotation, isLandscapeOrientation } from "../../net/rotation";
import type { PhoneState } from "../../net/phoneState";
import { buildVideoTransform } from "./buildVideoTransform";

export interface Size {
  width: number;
  height: number;
}

export interface VideoFit {
  transform: string;
  viewport: Size;
}

export interface VideoFitInput {
  phoneState: Pick<PhoneState, "orientation" | "screenCapture" | "resolutionW" | "resolutionH">;
  ignoreRotation: boolean;
  /** The element's own video size; zero when it has none. */
  videoSize: Size;
  /** The container's client size in CSS pixels. */
  containerSize: Size;
  devicePixelRatio: number | undefined;
}

export function computeVideoFit({
  phoneState,
  ignoreRotation,
  videoSize,
  containerSize,
  devicePixelRatio,
}: VideoFitInput): VideoFit {
  const angle = computeRotation(phoneState, ignoreRotation);
  const swapped = !ignoreRotation && isLandscapeOrientation(phoneState.orientation);
  const width = phoneState.resolutionW || videoSize.width || 1;
  const height = phoneState.resolutionH || videoSize.height || 1;
  const scale = Math.min(
    containerSize.width / (swapped ? height : width),
    containerSize.height / (swapped ? width : height),
  );
  const ratio = devicePixelRatio || 1;
  return {
    transform: buildVideoTransform(angle, scale),
    viewport: {
      width: Math.round(containerSize.width * ratio),
      height: Math.round(containerSize.height * ratio),
    },
  };
}
