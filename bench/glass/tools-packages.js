// npm packages of the simulators' tree (tools/node_modules), which the
// benchmark shares rather than keeping a tree of its own.
import { createRequire } from 'node:module';

const requireFromTools = createRequire(new URL('../../tools/package.json', import.meta.url));

export const WebSocket = requireFromTools('ws');
export const { chromium } = requireFromTools('playwright-core');
