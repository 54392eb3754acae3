// Test page for end-to-end runs of the session code inside plumo-tv: starts
// the primary session for the phone named in the page's query, and copies
// every console line to the host's standard output, where the test reads it.
import { invokeCommand } from "../../../../frontend/net/hostBridge";
import { getPrimarySession } from "../../../../frontend/net/sessionManager";

function describe(value: unknown): string {
  if (typeof value === "string") return value;
  if (value instanceof Error) return `${value.name}: ${value.message}`;
  try {
    return JSON.stringify(value);
  } catch {
    return String(value);
  }
}

for (const level of ["log", "warn", "error"] as const) {
  const original = console[level].bind(console);
  console[level] = (...args: unknown[]) => {
    original(...args);
    invokeCommand("log_to_stdout", { level, args: args.map(describe).join(" ") }).catch(() => {});
  };
}

const query = new URLSearchParams(window.location.search);
const session = getPrimarySession(query.get("ip") ?? "", 3001, query.get("token") ?? "", query.get("room_id") ?? "");
session.on("connected", () => console.log("[session-page] connected"));
session.on("disconnected", () => console.log("[session-page] disconnected"));
session.start().then(
  () => console.log("[session-page] media ready"),
  (error: unknown) => console.error("[session-page] start failed", error),
);
