// How the phone's picture is turned. `computeRotation` gives the clockwise
// angle for the page's own video element; the native video layer counts
// angles the other way round, so it is sent the negated angle, which turns it
// the same way on screen.
import type { PhoneState } from "./phoneState";

export function isLandscapeOrientation(orientation: string): boolean {
  return orientation === "landscapeLeft" || orientation === "landscapeRight";
}

/** Clockwise angle in degrees: 0, 90, -90 or 180. */
export function computeRotation(
  state: Pick<PhoneState, "orientation" | "screenCapture">,
  ignoreRotation = false,
): number {
  if (ignoreRotation) return 0;
  const capture = state.screenCapture;
  switch (state.orientation) {
    case "portrait":
    case "fullScreen":
      return 0;
    case "portraitUpsideDown":
      return capture ? 0 : 180;
    case "landscapeLeft":
      return capture ? -90 : 90;
    default:
      // "landscapeRight" and any orientation this screen does not know.
      return capture ? 90 : -90;
  }
}

/** Angle for the native video layer ("set_video_rotation"). */
export function nativeRotationDegrees(state: Pick<PhoneState, "orientation" | "screenCapture">): number {
  return 0 - computeRotation(state);
}
