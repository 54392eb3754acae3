/// <reference types="node" />
// Test fixture: a real HTTPS and WSS backend on loopback, with a certificate
// made for the run, that answers the lock and presence requests as a test
// tells it and records every request and socket. Used by the unit tests of
// the listen watcher and the home screen, with Node's fetch and the `ws`
// client as the page's WebSocket (jsdom's own cannot dispatch its events
// under the test runner).
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer, type Server } from "node:https";
import type { AddressInfo } from "node:net";
import type { Duplex } from "node:stream";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { vi } from "vitest";
import { WebSocket as NodeWebSocket, WebSocketServer, type WebSocket } from "ws";

export interface RecordedRequest {
  method: string;
  path: string;
  query: URLSearchParams;
}

export interface TestBackend {
  host: string;
  requests: RecordedRequest[];
  sockets: WebSocket[];
  /** Status of the next lock answers (the last one repeats). */
  lockStatuses: number[];
  existsStatus: number;
  /** Refuse WebSocket upgrades with HTTP 503 while set. */
  refuseSockets: boolean;
  /** Leave WebSocket upgrades unanswered while set, so that the client's attempt never opens. */
  stallSockets: boolean;
  requestsTo(path: string): RecordedRequest[];
  close(): Promise<void>;
}

function makeCertificate(): { key: Buffer; cert: Buffer } {
  const dir = mkdtempSync(join(tmpdir(), "plumo-test-cert-"));
  try {
    execFileSync(
      "openssl",
      [
        "req",
        "-x509",
        "-newkey",
        "ec",
        "-pkeyopt",
        "ec_paramgen_curve:prime256v1",
        "-nodes",
        "-keyout",
        join(dir, "key.pem"),
        "-out",
        join(dir, "cert.pem"),
        "-days",
        "1",
        "-subj",
        "/CN=127.0.0.1",
        "-addext",
        "subjectAltName=IP:127.0.0.1",
      ],
      { stdio: "ignore" },
    );
    return { key: readFileSync(join(dir, "key.pem")), cert: readFileSync(join(dir, "cert.pem")) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export async function startTestBackend(): Promise<TestBackend> {
  // The certificate is made for this run only; the test process trusts it.
  process.env.NODE_TLS_REJECT_UNAUTHORIZED = "0";
  const server: Server = createServer(makeCertificate());
  const sockets = new WebSocketServer({ noServer: true });
  const stalled: Duplex[] = [];
  const backend: TestBackend = {
    host: "",
    requests: [],
    sockets: [],
    lockStatuses: [200],
    existsStatus: 404,
    refuseSockets: false,
    stallSockets: false,
    requestsTo: (path) => backend.requests.filter((request) => request.path === path),
    close: async () => {
      for (const socket of backend.sockets) socket.terminate();
      for (const socket of stalled) socket.destroy();
      sockets.close();
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };

  const record = (method: string, rawUrl: string) => {
    const url = new URL(rawUrl, "https://127.0.0.1");
    const request = { method, path: url.pathname, query: url.searchParams };
    backend.requests.push(request);
    return request;
  };

  server.on("request", (req, res) => {
    const { path } = record(req.method ?? "", req.url ?? "");
    let status = 404;
    if (path === "/v2/castscreen/lock") {
      status = backend.lockStatuses.length > 1 ? backend.lockStatuses.shift()! : backend.lockStatuses[0];
    } else if (path === "/v2/exists") {
      status = backend.existsStatus;
    }
    res.writeHead(status, { "Content-Type": "application/json" }).end("{}");
  });

  server.on("upgrade", (req, socket, head) => {
    record("GET", req.url ?? "");
    if (backend.refuseSockets) {
      socket.end("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    if (backend.stallSockets) {
      stalled.push(socket);
      return;
    }
    sockets.handleUpgrade(req, socket, head, (ws) => backend.sockets.push(ws));
  });

  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  backend.host = `127.0.0.1:${(server.address() as AddressInfo).port}`;
  return backend;
}

/**
 * Makes the `ws` client the page's WebSocket, adding each socket made to `made` when given; undo
 * with vi.unstubAllGlobals(). Like a browser's, the socket drops an error event that nobody
 * listens to (Node would throw it), as when the reconnecting wrapper abandons a timed-out attempt.
 */
export function useNodeWebSocket(made?: NodeWebSocket[]): void {
  vi.stubGlobal(
    "WebSocket",
    class extends NodeWebSocket {
      constructor(...args: ConstructorParameters<typeof NodeWebSocket>) {
        super(...args);
        this.on("error", () => undefined);
        made?.push(this);
      }
    },
  );
}

const realSetTimeout = globalThis.setTimeout;

/**
 * Waits for real network I/O while the test's clock may be fake: polls on the
 * real clock and lets zero-delay fake timers run (jsdom hands socket events
 * over through them) without moving the fake clock.
 */
export async function waitForIo(condition: () => boolean, what: string): Promise<void> {
  const start = performance.now();
  while (!condition()) {
    if (performance.now() - start > 20000) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => realSetTimeout(resolve, 2));
    if (vi.isFakeTimers()) vi.advanceTimersByTime(0);
  }
}
