// Screen of the route "/stream": a holding screen until the stream screen is
// built. Empty, so the video layer beneath the page shows through.
export function StreamPage() {
  return null;
}
