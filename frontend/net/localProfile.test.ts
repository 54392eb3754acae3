// The local profile (Vite mode "loopback", what the demo and the end-to-end
// tests run) must not send anything beyond this machine: every address the
// page is built with names a loopback host, and the analytics are off.
import { join } from "node:path";
import { loadEnv } from "vite";
import { describe, expect, it } from "vitest";

const LOOPBACK_HOSTS = new Set(["127.0.0.1", "[::1]", "localhost"]);
// Settings that hold no address.
const NOT_ADDRESSES = new Set(["VITE_PRODUCTION", "VITE_SUPABASE_PUBLISHABLE_KEY"]);

/** The host an address setting names: a URL's, a "stun:host:port" one's, or a bare host[:port]. */
function hostOf(value: string): string {
  if (value.includes("://")) return new URL(value).hostname;
  const bare = value.replace(/^(stun|stuns|turn|turns):/, "");
  return bare.startsWith("[") ? bare.slice(0, bare.indexOf("]") + 1) : bare.split(":")[0];
}

/** The profile's settings as Vite builds them, without the values this test run itself was given. */
function loopbackProfile(): Record<string, string> {
  const ownValues = Object.entries(process.env).filter(([name]) => name.startsWith("VITE_"));
  for (const [name] of ownValues) delete process.env[name];
  try {
    return loadEnv("loopback", join(import.meta.dirname, ".."), "VITE_");
  } finally {
    for (const [name, value] of ownValues) process.env[name] = value;
  }
}

describe("the local profile", () => {
  const env = loopbackProfile();

  it("names only loopback hosts in every address it sets", () => {
    const outside = Object.entries(env)
      .filter(([name, value]) => value !== "" && !NOT_ADDRESSES.has(name) && !name.includes("_API_KEY"))
      .filter(([, value]) => !LOOPBACK_HOSTS.has(hostOf(value)));
    expect(outside).toEqual([]);
  });

  it("points the default STUN entry at the simulator and leaves analytics unconfigured", () => {
    expect(env.VITE_STUN_URL).toBe("stun:127.0.0.1:47478");
    expect(env.VITE_BACKEND_DOMAIN).toBe("");
    for (const [name, value] of Object.entries(env)) {
      if (name.startsWith("VITE_AMPLITUDE") || name.startsWith("VITE_FIREBASE")) expect(value, name).toBe("");
    }
  });
});
