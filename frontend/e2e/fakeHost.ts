// What the browser tests put in the page in place of the native host: the
// bridge global (commands recorded and answered with null, event callbacks
// registered) and the hosted configuration table, answered locally.
import type { Page } from "playwright-core";

export async function installFakeHostBridge(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const callbacks = new Map<number, (record: unknown) => void>();
    const invoked: Array<{ cmd: string; args: unknown }> = [];
    let nextId = 1;
    Object.assign(window, {
      __PLUMO_HOST__: {
        invoke: (cmd: string, args?: unknown) => {
          invoked.push({ cmd, args });
          return Promise.resolve(cmd === "plugin:event|listen" ? nextId++ : null);
        },
        transformCallback: (fn: (record: unknown) => void) => {
          const id = nextId++;
          callbacks.set(id, fn);
          return id;
        },
        unregisterCallback: (id: number) => callbacks.delete(id),
        deliver: (id: number, record: unknown) => callbacks.get(id)?.(record),
      },
      __PLUMO_HOST_INVOKED__: invoked,
    });
  });
}

const CORS = {
  "Access-Control-Allow-Origin": "*",
  "Access-Control-Allow-Headers": "*",
  "Access-Control-Allow-Methods": "GET, OPTIONS",
};

/** Answers the configuration table read with these rows. */
export async function serveConfigTable(page: Page, rows: Array<{ name: string; value: string }>): Promise<void> {
  await page.route("**/rest/v1/global-configuration**", (route) =>
    route.fulfill(
      route.request().method() === "OPTIONS"
        ? { status: 204, headers: CORS }
        : { status: 200, headers: { ...CORS, "Content-Type": "application/json" }, body: JSON.stringify(rows) },
    ),
  );
}
