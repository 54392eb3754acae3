// Build-time settings of the front end. The values come from Vite environment
// values (defaults in frontend/.env, profiles in .env.<mode>); they are read at
// each access so that a test can change one with vi.stubEnv.

function envText(name: string): string {
  const value = (import.meta.env as Record<string, unknown>)[name];
  return typeof value === "string" ? value : "";
}

function legacyWebAppUrlVariable(production: boolean): string {
  return production ? "VITE_LEGACY_WEB_APP_PRODUCTION_URL" : "VITE_LEGACY_WEB_APP_STAGING_URL";
}

export interface FirebaseWebConfig {
  apiKey: string;
  authDomain: string;
  projectId: string;
  storageBucket: string;
  messagingSenderId: string;
  appId: string;
  measurementId: string;
}

export const settings = {
  /** Production when it reads "true" in any letter case. */
  get productionFlag() {
    return envText("VITE_PRODUCTION");
  },
  get productionBackendHost() {
    return envText("VITE_BACKEND_PRODUCTION_HOST");
  },
  get stagingBackendHost() {
    return envText("VITE_BACKEND_STAGING_HOST");
  },
  /** Domain shared by the backend hosts, without a leading dot. */
  get backendDomain() {
    return envText("VITE_BACKEND_DOMAIN");
  },
  get supabaseUrl() {
    return envText("VITE_SUPABASE_URL");
  },
  get supabasePublishableKey() {
    return envText("VITE_SUPABASE_PUBLISHABLE_KEY");
  },
  get amplitudeApiKey() {
    return envText("VITE_AMPLITUDE_API_KEY");
  },
  get firebase(): FirebaseWebConfig {
    return {
      apiKey: envText("VITE_FIREBASE_API_KEY"),
      authDomain: envText("VITE_FIREBASE_AUTH_DOMAIN"),
      projectId: envText("VITE_FIREBASE_PROJECT_ID"),
      storageBucket: envText("VITE_FIREBASE_STORAGE_BUCKET"),
      messagingSenderId: envText("VITE_FIREBASE_MESSAGING_SENDER_ID"),
      appId: envText("VITE_FIREBASE_APP_ID"),
      measurementId: envText("VITE_FIREBASE_MEASUREMENT_ID"),
    };
  },
  get appStoreUrl() {
    return envText("VITE_APP_STORE_URL");
  },
  get googlePlayUrl() {
    return envText("VITE_GOOGLE_PLAY_URL");
  },
  /** The hosted web app; its download page is this address + "/#/download". */
  get webAppUrl() {
    return envText("VITE_WEB_APP_URL");
  },
  /** The legacy web app of this build's kind (production or staging). */
  get legacyWebAppUrl() {
    return envText(legacyWebAppUrlVariable(isProductionBuild()));
  },
  /** Public STUN server of the default ICE list, in the "stun:" scheme. */
  get stunUrl() {
    return envText("VITE_STUN_URL");
  },
};

/** Whether a production flag's text selects production: "true" in any letter case. */
export function isProductionFlag(text: string): boolean {
  return text.toLowerCase() === "true";
}

export function isProductionBuild(): boolean {
  return isProductionFlag(settings.productionFlag);
}

/**
 * Every address this front end navigates its window away to, from a build's
 * environment values: the legacy web app of the build's kind and the two store
 * pages. The host lets the window go to these (and what lies under them) and
 * nowhere else outside the page.
 */
export function leaveAddressesIn(env: Record<string, unknown>): string[] {
  const text = (name: string) => (typeof env[name] === "string" ? (env[name] as string) : "");
  const production = isProductionFlag(text("VITE_PRODUCTION"));
  return [text(legacyWebAppUrlVariable(production)), text("VITE_APP_STORE_URL"), text("VITE_GOOGLE_PLAY_URL")].filter(
    (address) => address !== "",
  );
}
