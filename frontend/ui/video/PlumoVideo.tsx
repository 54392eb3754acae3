// The page's own video element for one role. With the native receiver the
// picture is drawn beneath the transparent page, so the element stays empty;
// it is laid out as if it showed the phone's picture, and its container's
// size in device pixels is what the session reports to the phone.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import Box from "@mui/material/Box";
import type { PhoneState } from "../../net/phoneState";
import type { ConnectionStateReport } from "../../net/sessionManager";
import { computeVideoFit, type Size } from "./videoFit";

const TRANSPARENT_POSTER = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
/** The decoder usage is not measured on this screen; every report carries 0. */
const DECODER_USAGE = 0;
const NO_SIZE: Size = { width: 0, height: 0 };

export interface PlumoVideoProps {
  stream: MediaStream | null;
  phoneState: PhoneState;
  videoRef?: RefObject<HTMLVideoElement | null>;
  ignoreRotation?: boolean;
  muted: boolean;
  onViewport?: (report: ConnectionStateReport) => void;
}

export function PlumoVideo({
  stream,
  phoneState,
  videoRef,
  ignoreRotation = false,
  muted,
  onViewport,
}: PlumoVideoProps) {
  // The element in a ref for the effects to write to, and in state so that they run again when it changes.
  const elementRef = useRef<HTMLVideoElement | null>(null);
  const [element, setElement] = useState<HTMLVideoElement | null>(null);
  const containerRef = useRef<HTMLDivElement | null>(null);
  const [transform, setTransform] = useState("none");
  const [videoSize, setVideoSize] = useState<Size>(NO_SIZE);
  const [viewport, setViewport] = useState<Size | null>(null);

  const attachElement = useCallback(
    (node: HTMLVideoElement | null) => {
      elementRef.current = node;
      setElement(node);
      if (videoRef) videoRef.current = node;
    },
    [videoRef],
  );

  useEffect(() => {
    const video = elementRef.current;
    if (!stream || !video) return;
    video.srcObject = stream;
    video.muted = muted;
    video.play()?.catch((error: unknown) => console.error("PlumoVideo: error playing video", error));
    // The web view keeps a media player behind an element that holds a stream until the
    // element is collected, however long after it left the page: let it go now.
    return () => {
      video.srcObject = null;
    };
    // A change of the muted flag alone must not restart playback; it is applied below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [stream, element]);

  useEffect(() => {
    if (elementRef.current) elementRef.current.muted = muted;
  }, [muted, element]);

  useEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    const fit = () => {
      const ownSize = { width: element?.videoWidth ?? 0, height: element?.videoHeight ?? 0 };
      const result = computeVideoFit({
        phoneState,
        ignoreRotation,
        videoSize: ownSize,
        containerSize: { width: container.clientWidth, height: container.clientHeight },
        devicePixelRatio: window.devicePixelRatio,
      });
      setTransform(result.transform);
      setVideoSize((previous) => (sameSize(previous, ownSize) ? previous : ownSize));
      setViewport((previous) => (previous && sameSize(previous, result.viewport) ? previous : result.viewport));
    };
    fit();
    element?.addEventListener("loadedmetadata", fit);
    element?.addEventListener("resize", fit);
    const observer = new ResizeObserver(fit);
    observer.observe(container);
    return () => {
      element?.removeEventListener("loadedmetadata", fit);
      element?.removeEventListener("resize", fit);
      observer.disconnect();
    };
  }, [phoneState, ignoreRotation, element, stream]);

  useEffect(() => {
    if (viewport && onViewport) onViewport({ viewport, decoderUsage: DECODER_USAGE });
  }, [viewport, onViewport]);

  return (
    <Box
      ref={containerRef}
      data-testid="plumo-video"
      sx={{
        width: "100%",
        height: "100%",
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        position: "relative",
      }}
    >
      <video
        ref={attachElement}
        muted={muted}
        playsInline
        autoPlay
        poster={TRANSPARENT_POSTER}
        style={{
          transform,
          width: phoneState.resolutionW || videoSize.width || undefined,
          height: phoneState.resolutionH || videoSize.height || undefined,
          objectFit: "fill",
          flexShrink: 0,
        }}
      />
    </Box>
  );
}

function sameSize(a: Size, b: Size): boolean {
  return a.width === b.width && a.height === b.height;
}
