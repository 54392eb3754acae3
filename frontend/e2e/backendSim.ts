// The backend simulator (tools/backend-sim) in this test process, on free
// ports, with its control client: the page under test talks to it over real
// TLS, the test drives it through the control API.
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const SIMULATOR = join(import.meta.dirname, "..", "..", "tools", "backend-sim");

export interface BackendControl {
  requests(filters?: { path?: string; method?: string }): Promise<Array<{ path: string; query: unknown }>>;
  updateSettings(changes: Record<string, unknown>): Promise<unknown>;
  waitFor<T>(
    read: (control: BackendControl) => Promise<T>,
    options?: { timeoutMs?: number; what?: string },
  ): Promise<T>;
}

export interface RunningBackendSim {
  /** host:port of the HTTPS/WSS endpoints */
  host: string;
  spkiSha256: string;
  control: BackendControl;
  close(): Promise<void>;
}

export async function startBackendSimForTest(): Promise<RunningBackendSim> {
  const { startBackendSim } = await import(join(SIMULATOR, "index.js"));
  const { BackendControl } = await import(join(SIMULATOR, "control-client.js"));
  const sim = await startBackendSim({
    port: 0,
    controlPort: 0,
    stunPort: null,
    cert: join(mkdtempSync(join(tmpdir(), "plumo-home-e2e-")), "cert.pem"),
    quiet: true,
  });
  return {
    host: new URL(sim.url).host,
    spkiSha256: sim.spkiSha256,
    control: new BackendControl(sim.controlUrl),
    close: sim.close,
  };
}
