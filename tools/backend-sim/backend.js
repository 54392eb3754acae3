// The simulated casting backend's state: settings a test can change, the
// configuration table, locks, connected phones, listen and session sockets,
// forced answers and the logs of what the screen sent. One instance per
// running simulator; the HTTP, socket and control layers all work on it.
import { ForcedAnswers } from './forced-answers.js';
import { ListenHub } from './listen-hub.js';
import { PairGrants } from './pair-grants.js';
import { PhoneRegistry } from './phones.js';
import { RequestLog } from './request-log.js';
import { DEFAULT_LOCK_GRACE_MS, ScreenLocks } from './screen-locks.js';
import { SessionRelay } from './session-relay.js';

export class Backend {
  /** options: {publicUrl, stunUrl?, supabaseKey?, log(line)} */
  constructor(options) {
    this.options = options;
    this.publicUrl = options.publicUrl;
    this.log = options.log;
    this.requests = new RequestLog();
    this.screenMessages = new RequestLog();
    this.forced = new ForcedAnswers();
    this.pairGrants = new PairGrants();
    this.phones = new PhoneRegistry();
    this.listens = new ListenHub(this.log);
    this.locks = new ScreenLocks((screenIP, tabID) => this.listens.hasOpen(screenIP, tabID));
    this.sessions = new SessionRelay({
      phones: this.phones,
      listens: this.listens,
      screenLog: this.screenMessages,
      log: this.log,
      autoAnnounce: () => this.settings.autoAnnounce,
      answerOverride: () => this.settings.answerOverride,
      keepOrphanSessions: () => this.settings.keepOrphanSessions,
    });
    this.reset();
  }

  /** Back to the start: default settings, no rows, no locks, no forced answers, empty logs. Sockets stay open. */
  reset() {
    this.settings = {
      myipAddress: undefined,
      pairLifetimeSeconds: 120,
      iceServers: this.options.stunUrl ? [{ url: this.options.stunUrl, urls: this.options.stunUrl }] : [],
      ntsTokens: [],
      autoAnnounce: true,
      // true: every new connection to the HTTPS port is cut, as if nothing listened.
      outage: false,
      // A text: the data of every "sdp" message a phone sends is replaced by it.
      answerOverride: undefined,
      // true: a session whose phone is gone stays open and silent (no "no-route").
      keepOrphanSessions: false,
    };
    this.configRows = [];
    this.pairGrants.clear();
    this.forced.clear();
    this.locks.clear();
    this.locks.graceMs = DEFAULT_LOCK_GRACE_MS;
    this.requests.clear();
    this.screenMessages.clear();
  }

  /** A new listen socket hears about every waiting phone that suits it. */
  listenOpened(listen, socket) {
    this.listens.add(listen, socket);
    if (!this.settings.autoAnnounce) return;
    for (const phone of this.sessions.unboundPhones()) this.listens.announcePhone(phone, [listen]);
  }

  updateSettings(changes) {
    const known = Object.keys(this.settings).concat('lockGraceMs');
    const unknown = Object.keys(changes).filter((key) => !known.includes(key));
    if (unknown.length > 0) throw new Error(`unknown setting ${unknown.join(', ')}`);
    const { lockGraceMs, ...rest } = changes;
    if (lockGraceMs !== undefined) this.locks.graceMs = lockGraceMs;
    Object.assign(this.settings, rest);
  }

  snapshot() {
    return {
      settings: { ...this.settings, lockGraceMs: this.locks.graceMs },
      configRows: this.configRows,
      forcedAnswers: this.forced.snapshot(),
      locks: this.locks.snapshot(),
      phones: this.phones.all().map(({ socket, screen, ...phone }) => ({ ...phone, inSession: screen !== undefined })),
      listens: this.listens.snapshot(),
      sessions: this.sessions.snapshot(),
    };
  }
}
