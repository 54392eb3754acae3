// A build step that tells the host which addresses outside the page the page
// itself may take the window to (the legacy web app, the store pages), in the
// asset "page-policy.json". The host refuses every other navigation; the list
// comes from the same settings the page reads, so the two cannot drift apart.
import type { Plugin } from "vite";
import { leaveAddressesIn } from "./net/settings.ts";

export const PAGE_POLICY_ASSET = "page-policy.json";

export function pagePolicyPlugin(): Plugin {
  let env: Record<string, unknown> = {};
  return {
    name: "plumo-page-policy",
    apply: "build",
    configResolved(config) {
      env = config.env;
    },
    generateBundle() {
      this.emitFile({
        type: "asset",
        fileName: PAGE_POLICY_ASSET,
        source: JSON.stringify({ leaveAddresses: leaveAddressesIn(env) }),
      });
    },
  };
}
