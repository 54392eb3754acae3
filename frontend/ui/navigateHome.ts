// The return-to-home rule for a session that failed or ended. The primary
// session's screen goes back to the home route; the secondary session only
// drops the second pane, leaving the primary stream on screen.
import { appStore, setSecondScreenConnected } from "../ui/store";

export function navigateHome(role: string): void {
  if (role === "secondary") {
    appStore.dispatch(setSecondScreenConnected(false));
    return;
  }
  const current = window.location.href;
  const hashAt = current.indexOf("#");
  const home = `${hashAt < 0 ? current : current.slice(0, hashAt)}#/`;
  if (current !== home) window.location.replace(home);
}
