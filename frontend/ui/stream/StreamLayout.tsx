// Picks the stream screen's layout from the phone's state: a render-texture
// stream is shown upright, a split-screen layout gets two panes, anything else
// is one turned picture over the whole window.
import type { RefObject } from "react";
import type { PhoneState } from "../../net/phoneState";
import type { ConnectionStateReport } from "../../net/sessionManager";
import { SplitScreen } from "../split/SplitScreen";
import { PlumoVideo } from "../video/PlumoVideo";

export interface StreamLayoutProps {
  phoneState: PhoneState;
  stream: MediaStream | null;
  muted: boolean;
  videoRef: RefObject<HTMLVideoElement | null>;
  onViewport: (report: ConnectionStateReport) => void;
}

export function StreamLayout(props: StreamLayoutProps) {
  const { phoneState, stream, muted, videoRef, onViewport } = props;
  if (phoneState.streamScreen === "renderTexture") {
    return <PlumoVideo {...{ stream, phoneState, videoRef, muted, onViewport }} ignoreRotation />;
  }
  if (phoneState.layoutType === "splitscreen") return <SplitScreen {...props} />;
  return <PlumoVideo {...{ stream, phoneState, videoRef, muted, onViewport }} />;
}
