// The addresses the page may take its window to, as the host is told them:
// the legacy web app of the build's kind and the store pages, nothing unset.
import { describe, expect, it } from "vitest";
import { leaveAddressesIn } from "./settings";

const ENV = {
  VITE_LEGACY_WEB_APP_PRODUCTION_URL: "https://legacy.plumo.example",
  VITE_LEGACY_WEB_APP_STAGING_URL: "https://legacy-staging.plumo.example",
  VITE_APP_STORE_URL: "https://apps.apple.com/app/plumo/id1",
  VITE_GOOGLE_PLAY_URL: "https://play.google.com/store/apps/details?id=app.plumo",
  VITE_WEB_APP_URL: "https://app.plumo.example",
};

describe("leaveAddressesIn", () => {
  it.each([
    ["TRUE", "https://legacy.plumo.example"],
    ["false", "https://legacy-staging.plumo.example"],
    ["", "https://legacy-staging.plumo.example"],
  ])("a build whose production flag reads %j leaves for %s and the store pages", (flag, legacy) => {
    expect(leaveAddressesIn({ ...ENV, VITE_PRODUCTION: flag })).toEqual([
      legacy,
      ENV.VITE_APP_STORE_URL,
      ENV.VITE_GOOGLE_PLAY_URL,
    ]);
  });

  it("leaves out settings that are empty or missing", () => {
    expect(leaveAddressesIn({ VITE_PRODUCTION: "true", VITE_APP_STORE_URL: "", VITE_GOOGLE_PLAY_URL: 7 })).toEqual([]);
  });
});
