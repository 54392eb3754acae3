// Cross-origin rules: the screen's page runs on the custom scheme origin
// plumo://localhost, browser tests serve pages from http://127.0.0.1:PORT or
// http://localhost:PORT. Those origins (plus any given on the command line) may
// call the backend and open its sockets; any other origin is refused.

const LOOPBACK_PAGE = /^http:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d+)?$/;
const DEFAULT_ORIGINS = ['plumo://localhost'];

export class OriginPolicy {
  constructor(extraOrigins = []) {
    this.exactOrigins = new Set([...DEFAULT_ORIGINS, ...extraOrigins]);
  }

  /** True for an allowed origin, and for requests without Origin (non-browser clients). */
  allows(origin) {
    if (origin === undefined) return true;
    return this.exactOrigins.has(origin) || LOOPBACK_PAGE.test(origin);
  }

  /** CORS headers for an answer to this request; empty when there is no Origin or it is refused. */
  headersFor(req) {
    const origin = req.headers.origin;
    if (origin === undefined || !this.allows(origin)) return {};
    return {
      'Access-Control-Allow-Origin': origin,
      'Access-Control-Expose-Headers': 'Content-Range, Content-Type',
      Vary: 'Origin',
    };
  }

  /** Answers a preflight: the requested method and headers are granted for allowed origins. */
  answerPreflight(req, res) {
    const origin = req.headers.origin;
    if (!this.allows(origin)) {
      res.writeHead(403, { 'Content-Type': 'text/plain' });
      res.end(`origin ${origin} not allowed`);
      return;
    }
    res.writeHead(204, {
      ...this.headersFor(req),
      'Access-Control-Allow-Methods': 'GET, POST, PATCH, OPTIONS',
      'Access-Control-Allow-Headers': req.headers['access-control-request-headers'] ?? 'content-type',
      'Access-Control-Max-Age': '600',
    });
    res.end();
  }
}
