// The GStreamer phone (gst_phone) as a phone on the backend simulator: it
// registers on the session socket as the browser phone does, says
// "webrtc_ready" and reports its state when a screen connects, hands the
// screen's offer ("initwebrtc") and candidates to gst_phone and sends back
// its answer ("sdp") and candidates. So every receiver (plumo-tv pairing
// through the backend, the references through openScreenSession) gets this
// sender through the same signaling as the browser phone. Offers the same
// handle as the browser phone (tools/phone-sim/phone.js) where the benchmark
// uses one: privateIP, status(), waitFor(), waitForStreaming(), close().
import { spawn } from 'node:child_process';
import { createWriteStream } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { initialPhoneState } from '../../tools/phone-sim/phone.js';
import { stopProcess } from '../../tests/e2e/stack.js';
import { WebSocket } from './tools-packages.js';

const base64 = (text) => Buffer.from(text, 'utf8').toString('base64');
const fromBase64 = (text) => Buffer.from(text, 'base64').toString('utf8');
const DEFAULT_BITRATE = 5_000_000;
const GONE = new Error('gst_phone has exited');

/** The a=mid of each m-line of an SDP, in order. */
export function sdpMids(sdp) {
  return sdp
    .split(/^m=/m)
    .slice(1)
    .map((section) => /^a=mid:(\S+)/m.exec(section)?.[1] ?? null);
}

/**
 * GStreamer phones on the backend simulator sim ({wsUrl, certPem}); binary: gst_phone; their logs go to dir.
 * Answers {addPhone(options), close()}, addPhone taking the browser phone's options that apply
 * (privateIP, role, announce, width, height, fps, send {codec, maxBitrate}).
 */
export function startGstPhones({ sim, binary, dir, env = {}, onLog = () => {} }) {
  const phones = [];
  return {
    async addPhone(options) {
      const phone = new GstPhone({ sim, binary, dir, env, options, onLog });
      phones.push(phone);
      await phone.opened;
      return phone;
    },
    close: () => Promise.all(phones.map((phone) => phone.close())),
  };
}

class GstPhone {
  #child;
  #socket;
  #status = {
    socket: 'connecting',
    registered: null,
    screen: null,
    offers: 0,
    lastError: null,
  };
  #statusWaiters = [];
  #mids = [];
  #answered = false;
  #heldCandidates = [];

  constructor({ sim, binary, dir, env, options, onLog }) {
    this.privateIP = options.privateIP;
    this.role = options.role ?? 'primary';
    const { codec, maxBitrate = DEFAULT_BITRATE } = options.send ?? {
      codec: 'H264',
    };
    const args = ['--codec', codec, '--width', options.width, '--height', options.height, '--fps', options.fps];
    this.#child = spawn(binary, [...args, '--bitrate', maxBitrate].map(String), {
      env: { ...process.env, ...env },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    this.#child.stderr.pipe(createWriteStream(join(dir, `gst-phone-${this.privateIP}.log`)));
    createInterface({ input: this.#child.stdout }).on('line', (line) => this.#fromSender(line));
    // Once it has gone, asking it for its status fails rather than waits.
    this.#child.stdin.on('error', () => undefined);
    this.#child.once('exit', () => this.#statusWaiters.splice(0).forEach(({ reject }) => reject(GONE)));
    const state = initialPhoneState({ ...options, role: this.role });
    const query = new URLSearchParams({
      sessionId: 'phone',
      privateIP: this.privateIP,
      role: this.role,
    });
    if (options.announce === false) query.set('announce', 'false');
    this.#socket = new WebSocket(`${sim.wsUrl}/v2/castscreen?${query}`, {
      ca: sim.certPem,
    });
    const send = (id, data = '') => this.#socket.send(JSON.stringify({ id, data }));
    this.send = send;
    const handlers = {
      registered: (data) => {
        this.#status.registered = JSON.parse(data);
      },
      screen_connected: (data) => {
        this.#status.screen = JSON.parse(data);
        send('webrtc_ready');
        send('connection_state', JSON.stringify(state));
      },
      screen_disconnected: () => {
        this.#status.screen = null;
      },
      initwebrtc: (data) => {
        const sdp = fromBase64(data);
        this.#status.offers += 1;
        this.#mids = sdpMids(sdp);
        this.#tell({ type: 'offer', sdp });
      },
      icecandidate: (data) => {
        const { candidate, sdpMLineIndex } = JSON.parse(data);
        this.#tell({ type: 'candidate', candidate, sdpMLineIndex });
      },
    };
    this.#socket.on('message', (text) => {
      const { id, data } = JSON.parse(text.toString('utf8'));
      try {
        handlers[id]?.(data ?? '');
      } catch (error) {
        this.#status.lastError = `${id}: ${error.message}`;
        onLog(`[gst phone ${this.privateIP}] failed to handle ${this.#status.lastError}`);
      }
    });
    this.#socket.on('close', () => {
      this.#status.socket = 'closed';
    });
    this.opened = new Promise((resolve, reject) => {
      this.#socket.once('open', () => {
        this.#status.socket = 'open';
        resolve();
      });
      this.#socket.once('error', reject);
    });
  }

  #tell(message) {
    this.#child.stdin.write(`${JSON.stringify(message)}\n`);
  }

  // The screen gets the answer before any of the phone's candidates, as from the browser phone.
  #fromSender(line) {
    let message;
    try {
      message = JSON.parse(line);
    } catch {
      return;
    }
    if (message.type === 'answer') {
      this.send('sdp', base64(JSON.stringify({ type: 'answer', sdp: message.sdp })));
      this.#answered = true;
      this.#heldCandidates.splice(0).forEach((candidate) => this.#sendCandidate(candidate));
    } else if (message.type === 'candidate') {
      if (this.#answered) this.#sendCandidate(message);
      else this.#heldCandidates.push(message);
    } else if (message.type === 'status') {
      this.#statusWaiters.shift()?.resolve(message);
    }
  }

  #sendCandidate({ candidate, sdpMLineIndex }) {
    const sdpMid = this.#mids[sdpMLineIndex] ?? null;
    this.send('icecandidate', JSON.stringify({ candidate, sdpMid, sdpMLineIndex }));
  }

  /** The browser phone's status fields the benchmark reads, from the socket and gst_phone's counters. */
  async status() {
    const sender = await new Promise((resolve, reject) => {
      if (this.#child.exitCode !== null || this.#child.signalCode !== null) throw GONE;
      this.#statusWaiters.push({ resolve, reject });
      this.#tell({ type: 'status' });
    });
    return {
      ...this.#status,
      peer: sender.connectionState,
      framesDrawn: sender.framesDrawn,
      beepStarts: sender.beepStarts,
      video: {
        codec: `video/${sender.codec}`,
        framesCaptured: sender.framesDrawn,
        framesEncoded: sender.framesSent,
        framesSent: sender.framesSent,
        bytesSent: sender.bytesSent,
        frameWidth: sender.width,
        frameHeight: sender.height,
        keyFrameRequests: sender.keyFrameRequests,
      },
    };
  }

  /** Polls the status every 100 ms until predicate(status) holds. */
  async waitFor(predicate, { timeoutMs = 20000, what = 'phone status' } = {}) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const status = await this.status();
      if (predicate(status)) return status;
      if (Date.now() > deadline) throw new Error(`${this.privateIP}: timed out waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  waitForStreaming({ minFrames = 30, timeoutMs } = {}) {
    return this.waitFor((s) => s.peer === 'connected' && s.video.framesSent >= minFrames, {
      timeoutMs,
      what: `${minFrames} frames sent`,
    });
  }

  async close() {
    this.#socket.close();
    await stopProcess(this.#child);
  }
}
