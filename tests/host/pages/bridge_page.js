// Runs once the page has loaded; see bridge_page.html. It takes the bridge as
// the front end does, once, at start.
const host = window.__PLUMO_HOST__;
const bridgeLeftOnWindow = typeof window.__PLUMO_HOST__ !== "undefined";

async function settle(promise) {
  try {
    return { resolved: await promise };
  } catch (error) {
    return { rejected: error, type: typeof error };
  }
}

function clickOutcomes() {
  const prevented = {};
  window.addEventListener("click", (event) => {
    prevented[event.target.closest("a").id] = event.defaultPrevented;
    event.preventDefault(); // keep the test page where it is
  });
  for (const anchor of document.querySelectorAll("a")) {
    (anchor.firstElementChild ?? anchor).click();
  }
  return prevented;
}

function frameView(frameUrl) {
  return new Promise((resolve) => {
    window.addEventListener("message", (event) => resolve(event.data), { once: true });
    const frame = document.createElement("iframe");
    frame.src = frameUrl;
    document.body.appendChild(frame);
  });
}

function foreignScriptView(scriptUrl) {
  return new Promise((resolve) => {
    const script = document.createElement("script");
    script.src = scriptUrl;
    script.onload = () => resolve(window.foreignScriptReport);
    document.body.appendChild(script);
  });
}

// What a script that hooks every object's toJSON sees while the page invokes
// a command: never the request that holds the key.
async function keysSeenByToJSON() {
  const seen = [];
  Object.prototype.toJSON = function () {
    seen.push(...Object.keys(this));
    return this;
  };
  try {
    await host.invoke("native_webrtc_available", { probe: 1 });
  } finally {
    delete Object.prototype.toJSON;
  }
  return seen;
}

async function main() {
  const channel = window.webkit.messageHandlers.plumoHost;
  const params = new URLSearchParams(location.search);
  const storedBefore = localStorage.getItem("plumo-test-value");
  localStorage.setItem("plumo-test-value", params.get("store") ?? "");
  sessionStorage.setItem("plumo-test-session", "kept");
  const report = {
    hostShape: Object.keys(host).sort(),
    available: await settle(host.invoke("native_webrtc_available")),
    unknown: await settle(host.invoke("nope")),
    missingArgument: await settle(host.invoke("log_to_stdout", { level: "info" })),
    withoutKey: JSON.parse(await channel.postMessage(JSON.stringify({ cmd: "native_webrtc_available", args: {} }))),
    wrongKey: JSON.parse(
      await channel.postMessage(JSON.stringify({ key: "00000000000000000000", cmd: "native_webrtc_available" })),
    ),
    openFtp: await settle(host.invoke("plugin:opener|open_url", { url: "ftp://files.plumo.example/direct" })),
    openFile: await settle(host.invoke("plugin:opener|open_url", { url: "file:///etc/hostname" })),
    prevented: clickOutcomes(),
    storedBefore,
    session: sessionStorage.getItem("plumo-test-session"),
    frame: params.get("frame") ? await frameView(params.get("frame")) : null,
    foreignScript: params.get("frame")
      ? await foreignScriptView(new URL(params.get("frame")).origin + "/foreign_script.js")
      : null,
    bridgeLeftOnWindow,
    keysSeenByToJSON: await keysSeenByToJSON(),
  };
  const callbackId = host.transformCallback((record) => {
    report.delivered = record;
  });
  host.deliver(callbackId, { event: "test", payload: { n: 1 } });
  host.unregisterCallback(callbackId);
  host.deliver(callbackId, { event: "test", payload: { n: 2 } });
  await host.invoke("log_to_stdout", { level: "result", args: JSON.stringify(report) });
}

main().catch((error) => host.invoke("log_to_stdout", { level: "result", args: JSON.stringify({ error: String(error) }) }));
