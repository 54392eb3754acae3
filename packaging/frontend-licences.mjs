// Writes the licence texts of the npm packages that the front end's
// production build can bundle into plumo-tv: every package reachable from the
// front end's own dependencies (not its development tools), as npm installed
// them. Reachable is a little more than bundled, since the bundler leaves out
// code nothing imports; listing too many is harmless, too few is not.
// Usage: node frontend-licences.mjs FRONTEND_DIR OUTPUT_FILE
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';

const [frontendDir, outputFile] = process.argv.slice(2).map((path) => resolve(path));

function readManifest(dir) {
  return JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8'));
}

// The installed copy of `name` that code in `fromDir` gets, found as Node
// finds it: the nearest node_modules folder up to the front end's own.
function installedDir(fromDir, name) {
  for (let dir = fromDir; dir.startsWith(frontendDir); dir = dirname(dir)) {
    const candidate = join(dir, 'node_modules', name);
    if (existsSync(join(candidate, 'package.json'))) return candidate;
    if (dir === frontendDir) break;
  }
  return undefined;
}

function licenceName(manifest) {
  const { license, licenses } = manifest;
  if (typeof license === 'string') return license;
  if (license?.type) return license.type;
  if (Array.isArray(licenses)) return licenses.map((entry) => entry.type ?? entry).join(' OR ');
  return 'not stated';
}

function licenceText(dir) {
  const file = readdirSync(dir)
    .sort()
    .find((entry) => /^(licen[cs]e|copying)([.-].*)?$/i.test(entry));
  return file ? readFileSync(join(dir, file), 'utf8').trim() : undefined;
}

const packages = new Map();
const pending = Object.keys(readManifest(frontendDir).dependencies ?? {}).map((name) => [frontendDir, name]);
while (pending.length > 0) {
  const [fromDir, name] = pending.pop();
  const dir = installedDir(fromDir, name);
  if (!dir || packages.has(dir)) continue;
  const manifest = readManifest(dir);
  packages.set(dir, manifest);
  const needs = { ...manifest.peerDependencies, ...manifest.optionalDependencies, ...manifest.dependencies };
  for (const dependency of Object.keys(needs)) pending.push([dir, dependency]);
}

const sections = [...packages.entries()]
  .map(([dir, manifest]) => ({ dir, manifest, title: `${manifest.name} ${manifest.version}` }))
  .sort((a, b) => (a.title < b.title ? -1 : a.title > b.title ? 1 : 0))
  .map(({ dir, manifest, title }) => {
    const text = licenceText(dir) ?? `The package ships no licence file; its manifest names ${licenceName(manifest)}.`;
    return `${title} (${licenceName(manifest)})\n\n${text}\n`;
  });

writeFileSync(
  outputFile,
  `The front end compiled into plumo-tv bundles code from these ${sections.length} npm packages,\n` +
    `each under its own licence:\n\n${sections.join('\n' + '-'.repeat(72) + '\n\n')}`,
);
