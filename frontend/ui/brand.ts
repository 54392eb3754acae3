// Colours and images that differ between production and staging builds.
import { isProductionBuild } from "../net/settings.ts";

export interface Brand {
  primaryColor: string;
  homeBackdrop: string;
  logoImage: string;
}

export function brandFor(production: boolean): Brand {
  return production
    ? { primaryColor: "#00ce93", homeBackdrop: "#1E3A2E", logoImage: "./logo-prod.png" }
    : { primaryColor: "#BFA71D", homeBackdrop: "#2E2A1E", logoImage: "./logo-staging.png" };
}

export function currentBrand(): Brand {
  return brandFor(isProductionBuild());
}
