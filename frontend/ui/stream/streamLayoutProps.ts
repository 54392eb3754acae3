// What every stream layout is given: the phone's state, the stream handed to
// the video view, its element and where the view reports the area it shows.
// A file of its own, so that the layout picker and the layouts it picks from
// do not import each other.
import type { RefObject } from "react";
import type { PhoneState } from "../../net/phoneState";
import type { ConnectionStateReport } from "../../net/sessionManager";

export interface StreamLayoutProps {
  phoneState: PhoneState;
  stream: MediaStream | null;
  muted: boolean;
  videoRef: RefObject<HTMLVideoElement | null>;
  onViewport: (report: ConnectionStateReport) => void;
}
