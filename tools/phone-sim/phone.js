// One simulated phone: a page in its own browser context, steered from Node.
// Its status comes from the page (socket, screen, peer state, outgoing video).

const encodeConfig = (config) => Buffer.from(JSON.stringify(config)).toString('base64');

/** The phone state reported to the screen before any command changes it. */
export function initialPhoneState({ role, width, height, deviceType }) {
  return {
    role: role ?? 'primary',
    gameMode: false,
    streamScreen: 'device',
    orientation: 'portrait',
    screenCapture: false,
    deviceType,
    resolutionW: width,
    resolutionH: height,
    layoutType: 'none',
    transcribing: false,
    deviceOS: 'Android',
  };
}

export const PHONE_DEFAULTS = {
  width: 1280,
  height: 720,
  fps: 30,
  toneHz: 440,
  sound: 'steady',
  send: { codec: 'H264' },
  deviceType: 'phone',
  iceServers: [],
};

export class Phone {
  /**
   * Opens the phone page. options: {privateIP, role?, token?, roomCode?, roomId?, deviceType?,
   * version?, screenIP?, publicIP?, announce?, width?, height?, fps?, toneHz?, sound? ('steady', 'beeps' or 'none'),
   * send? ({codec: 'H264' or 'VP8', maxBitrate?}), iceServers?, state?}.
   * onLog receives the page's log lines.
   */
  static async open({ browser, pageUrl, backendWsUrl, options, onLog = () => {} }) {
    const settings = { ...PHONE_DEFAULTS, ...options };
    const registration = Object.fromEntries(
      Object.entries({
        privateIP: settings.privateIP,
        role: settings.role,
        token: settings.token,
        room_code: settings.roomCode,
        room_id: settings.roomId,
        deviceType: settings.deviceType,
        version: settings.version,
        screenIP: settings.screenIP,
        publicIP: settings.publicIP,
        announce: settings.announce === false ? 'false' : undefined,
      }).filter(([, value]) => value !== undefined),
    );
    const config = {
      backendWsUrl,
      privateIP: settings.privateIP,
      registration,
      picture: { width: settings.width, height: settings.height, fps: settings.fps },
      toneHz: settings.toneHz,
      sound: settings.sound,
      send: settings.send,
      iceServers: settings.iceServers,
      state: { ...initialPhoneState(settings), ...settings.state },
    };
    const context = await browser.newContext({ viewport: { width: settings.width, height: settings.height } });
    const page = await context.newPage();
    page.on('console', (message) => onLog(message.text()));
    page.on('pageerror', (error) => onLog(`[phone ${settings.privateIP}] page error: ${error.message}`));
    await page.goto(`${pageUrl}?config=${encodeURIComponent(encodeConfig(config))}`);
    await page.evaluate(() => window.phone.ready);
    return new Phone(context, page, settings);
  }

  constructor(context, page, settings) {
    this.context = context;
    this.page = page;
    this.privateIP = settings.privateIP;
    this.role = settings.role;
  }

  /** {socket, registered, screen, peer, offers, screenReport, lastError, state, framesDrawn, beepStarts, video} */
  status() {
    return this.page.evaluate(() => window.phone.status());
  }

  /** Merges changes into the phone state and sends it as "connection_state" (or id "game_mode"). */
  setState(changes, id = 'connection_state') {
    return this.page.evaluate(([c, i]) => window.phone.setState(c, i), [changes, id]);
  }

  /** Sends any message on the phone's session socket. */
  send(id, data = '') {
    return this.page.evaluate(([i, d]) => window.phone.send(i, d), [id, data]);
  }

  /** Holds the picture still, as a paused game's screen, so that no video goes out; false lets it move again. */
  holdPicture(still) {
    return this.page.evaluate((s) => window.phone.holdPicture(s), still);
  }

  /** Disconnects from the backend (the phone is gone for the screen), and comes back. */
  leave = () => this.page.evaluate(() => window.phone.leave());
  join = () => this.page.evaluate(() => window.phone.join());

  /** Polls the status every 100 ms until predicate(status) holds. */
  async waitFor(predicate, { timeoutMs = 20000, what = 'phone status' } = {}) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const status = await this.status();
      if (predicate(status)) return status;
      if (Date.now() > deadline)
        throw new Error(`${this.privateIP}: timed out waiting for ${what}; last ${JSON.stringify(status)}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  /** Waits until the peer is connected and at least minFrames video frames went out. */
  waitForStreaming({ minFrames = 30, timeoutMs } = {}) {
    return this.waitFor((s) => s.peer === 'connected' && (s.video?.framesSent ?? 0) >= minFrames, {
      timeoutMs,
      what: `${minFrames} frames sent`,
    });
  }

  screenshot(path) {
    return this.page.screenshot({ path });
  }

  close() {
    return this.context.close();
  }
}
