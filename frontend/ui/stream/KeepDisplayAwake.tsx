// Holds the host's display-sleep inhibition for exactly as long as it is
// mounted, that is while the stream content is on screen.
import { useEffect } from "react";
import { invokeCommand } from "../../net/hostBridge";

function invokeLogged(command: string): void {
  invokeCommand(command).then(
    () => console.info(`[KeepDisplayAwake] ${command} succeeded`),
    (error: unknown) => console.error(`[KeepDisplayAwake] ${command} failed:`, error),
  );
}

export function KeepDisplayAwake() {
  useEffect(() => {
    invokeLogged("prevent_display_sleep");
    return () => invokeLogged("allow_display_sleep");
  }, []);
  return null;
}
