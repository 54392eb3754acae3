// Step 1: subscribes to the primary receiver's events, offers, applies the
// test server's answer and a silent remote candidate, and once ICE is
// checking goes to the foreign page, which comes back here for step 2.
// Step 2: subscribes again, offers from a new receiver, and reports every
// offer and candidate it received.
const host = window.__PLUMO_HOST__;
const params = new URLSearchParams(window.location.search);
const EVENT_PREFIX = "native-webrtc:primary:";

function until(condition, timeoutMs) {
  return new Promise((resolve) => {
    const started = Date.now();
    const poll = () =>
      condition() || Date.now() - started > timeoutMs
        ? resolve(condition())
        : setTimeout(poll, 50);
    poll();
  });
}

async function subscribe(kind, list) {
  const handler = host.transformCallback((record) => list.push(record.payload));
  await host.invoke("plugin:event|listen", {
    event: EVENT_PREFIX + kind,
    target: { kind: "Any" },
    handler,
  });
}

async function connectToSilentPeer(offer) {
  const answer = await (
    await fetch("/answer", { method: "POST", body: offer })
  ).text();
  await host.invoke("set_remote_description", {
    role: "primary",
    sdp: answer,
    sdpType: "answer",
  });
  const candidate = `candidate:1 1 UDP 2130706431 127.0.0.1 ${params.get("peer")} typ host`;
  await host.invoke("add_ice_candidate", {
    role: "primary",
    candidate,
    sdpMid: "video0",
    sdpMlineIndex: 0,
  });
}

async function main() {
  const offers = [];
  const candidates = [];
  const states = [];
  await subscribe("local-description", offers);
  await subscribe("ice-candidate", candidates);
  await subscribe("connection-state", states);
  await host.invoke("create_peer_connection", {
    role: "primary",
    iceServersJson: "[]",
  });
  await host.invoke("create_offer", { role: "primary" });
  await until(() => offers.length > 0, 30000);
  if (params.get("step") === "1") {
    await connectToSilentPeer(offers[0].sdp);
    await until(() => states.some(({ state }) => state === "checking"), 30000);
    const back = new URL(window.location.href);
    back.searchParams.set("step", "2");
    window.location.href = `${params.get("foreign")}?back=${encodeURIComponent(back.href)}`;
    return;
  }
  await until(() => candidates.length > 0, 30000);
  await host.invoke("destroy_peer_connection", { role: "primary" });
  const report = {
    offers: offers.length,
    candidates: candidates.map((c) => c.candidate),
    states,
  };
  await host.invoke("log_to_stdout", {
    level: "result",
    args: JSON.stringify(report),
  });
}

main().catch((error) =>
  host.invoke("log_to_stdout", {
    level: "result",
    args: JSON.stringify({ error: String(error) }),
  }),
);
