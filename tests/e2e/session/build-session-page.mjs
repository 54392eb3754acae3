// Builds the session test page with the front end's own Vite and packages,
// with every backend address pointed at the given simulator host.
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const frontendDir = fileURLToPath(new URL('../../../frontend/', import.meta.url));
const pageDir = fileURLToPath(new URL('./session-page/', import.meta.url));

/** Builds into outDir; backendHost is "127.0.0.1:PORT" of the backend simulator. */
export async function buildSessionPage(outDir, backendHost) {
  const frontendRequire = createRequire(`${frontendDir}package.json`);
  const { build } = await import(pathToFileURL(frontendRequire.resolve('vite')).href);
  // Values in the environment take precedence over the profile's .env files.
  process.env.VITE_BACKEND_PRODUCTION_HOST = backendHost;
  process.env.VITE_BACKEND_STAGING_HOST = backendHost;
  await build({
    configFile: false,
    root: pageDir,
    envDir: frontendDir,
    mode: 'loopback',
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true },
  });
}
