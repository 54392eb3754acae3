// A script of another origin in the application's top document, as an
// analytics tag is once the page loads it: it must find no bridge, and what
// it posts to the host without the key is refused.
window.foreignScriptReport = (async () => {
  const channel = window.webkit?.messageHandlers?.plumoHost;
  const answer = channel
    ? JSON.parse(
        await channel.postMessage(
          JSON.stringify({ cmd: "native_webrtc_available", args: {} }),
        ),
      )
    : null;
  return { hasBridge: typeof window.__PLUMO_HOST__ !== "undefined", answer };
})();
