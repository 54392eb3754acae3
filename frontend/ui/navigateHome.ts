// The return-to-home rule for a session that failed or ended. The primary
// session's screen goes back to the home route; the secondary session only
// drops the second pane, leaving the primary stream on screen. The sessions
// only announce their end; start-up subscribes this rule to it.
import { sessionEnds } from "../net/sessionEnds";
import { appStore, setSecondScreenConnected } from "./store";

function navigateHome(role: string): void {
  if (role === "secondary") {
    appStore.dispatch(setSecondScreenConnected(false));
    return;
  }
  const current = window.location.href;
  const hashAt = current.indexOf("#");
  const home = `${hashAt < 0 ? current : current.slice(0, hashAt)}#/`;
  if (current !== home) window.location.replace(home);
}

/** Applies the rule to every session that ends from now on; returns the remover. */
export function navigateHomeWhenSessionsEnd(): () => void {
  return sessionEnds.on("ended", navigateHome);
}
