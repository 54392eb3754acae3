// Starts a screen's session and gives back the function that stops it, with
// the log lines both stream screens use for a refused start or a failed stop.
import type { SessionManager } from "../../net/sessionManager";

export function runSession(session: SessionManager): () => void {
  session.start().catch((reason: unknown) => {
    if (reason) console.error(reason);
    else console.error("run aborted");
  });
  return () => {
    session.stop().catch((error: unknown) => console.error(error));
  };
}
