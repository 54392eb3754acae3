// The one read of the hosted configuration table (schema "plumo", table
// "global-configuration") through Supabase's REST interface with the
// project's publishable key. Kept apart so that the cache logic above it can
// be tested against a fake table.
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import { settings } from "./settings";

export interface ConfigRow {
  name: string | null;
  value: string | null;
}

export interface ConfigTableAnswer {
  rows: ConfigRow[] | null;
  error: unknown;
}

let client: SupabaseClient | undefined;

function configClient(): SupabaseClient {
  client ??= createClient(settings.supabaseUrl, settings.supabasePublishableKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
  });
  return client;
}

export async function readConfigTable(): Promise<ConfigTableAnswer> {
  const { data, error } = await configClient().schema("plumo").from("global-configuration").select("name, value");
  return { rows: (data as ConfigRow[] | null) ?? null, error };
}
