// Invokes commands with bad and good arguments, subscribes two page
// callbacks to the receiver's offer event, ends one subscription half-way,
// and reports everything it received.
const host = window.__PLUMO_HOST__;
const OFFER_EVENT = "native-webrtc:primary:local-description";

async function settle(promise) {
  try {
    return { resolved: await promise };
  } catch (error) {
    return { rejected: error, type: typeof error };
  }
}

function until(condition, timeoutMs) {
  return new Promise((resolve) => {
    const started = Date.now();
    const poll = () => (condition() || Date.now() - started > timeoutMs ? resolve(condition()) : setTimeout(poll, 50));
    poll();
  });
}

async function offerFromNewReceiver() {
  await host.invoke("create_peer_connection", { role: "primary", iceServersJson: "[]" });
  await host.invoke("create_offer", { role: "primary" });
}

async function main() {
  const received = { kept: [], ended: [] };
  const subscribe = async (list) => {
    const handler = host.transformCallback((record) => list.push(record));
    return host.invoke("plugin:event|listen", { event: OFFER_EVENT, target: { kind: "Any" }, handler });
  };
  const report = {
    wrongType: await settle(host.invoke("set_video_rotation", { role: "primary", degrees: "90" })),
    missingKey: await settle(host.invoke("add_ice_candidate", { role: "primary", candidate: "c", sdpMlineIndex: 0 })),
    noReceiver: await settle(host.invoke("create_offer", { role: "secondary" })),
    nulByte: await settle(host.invoke("create_peer_connection", { role: "secondary", iceServersJson: "[\u0000]" })),
  };
  await subscribe(received.kept);
  const endedId = await subscribe(received.ended);
  await offerFromNewReceiver();
  report.firstOfferReachedBoth = await until(() => received.kept.length === 1 && received.ended.length === 1, 20000);
  report.unlisten = await settle(host.invoke("plugin:event|unlisten", { event: OFFER_EVENT, eventId: endedId }));
  await offerFromNewReceiver();
  await until(() => received.kept.length === 2, 20000);
  await host.invoke("destroy_peer_connection", { role: "primary" });
  report.kept = received.kept.map(({ event, payload }) => ({
    event,
    keys: Object.keys(payload),
    sdpType: payload.sdp_type,
    sdpStartsWithVersion: payload.sdp.startsWith("v=0"),
  }));
  report.endedCount = received.ended.length;
  await host.invoke("log_to_stdout", { level: "result", args: JSON.stringify(report) });
}

main().catch((error) => host.invoke("log_to_stdout", { level: "result", args: JSON.stringify({ error: String(error) }) }));
