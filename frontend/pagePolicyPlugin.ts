// A build step that tells the host which addresses outside the page the page
// itself may take the window to (the legacy web app, the store pages) and from
// which other origins the configured analytics load scripts, in the asset
// "page-policy.json". The host refuses every other navigation and script; the
// lists come from the same settings the page reads, so they cannot drift apart.
import type { Plugin } from "vite";
import { analyticsScriptOriginsIn } from "./analytics/scriptOrigins.ts";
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
        source: JSON.stringify({ leaveAddresses: leaveAddressesIn(env), scriptOrigins: analyticsScriptOriginsIn(env) }),
      });
    },
  };
}
