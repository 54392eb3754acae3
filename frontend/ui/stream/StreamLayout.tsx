// Picks the stream screen's layout from the phone's state: a render-texture
// stream is shown upright, a split-screen layout gets two panes, anything else
// is one turned picture over the whole window.
import { SplitScreen } from "../split/SplitScreen";
import { PlumoVideo } from "../video/PlumoVideo";
import type { StreamLayoutProps } from "./streamLayoutProps";

export function StreamLayout(props: StreamLayoutProps) {
  const { phoneState, stream, muted, videoRef, onViewport } = props;
  if (phoneState.streamScreen === "renderTexture") {
    return <PlumoVideo {...{ stream, phoneState, videoRef, muted, onViewport }} ignoreRotation />;
  }
  if (phoneState.layoutType === "splitscreen") return <SplitScreen {...props} />;
  return <PlumoVideo {...{ stream, phoneState, videoRef, muted, onViewport }} />;
}
