// Page side of the host bridge, injected at document start into the top frame
// of our own page only. The run's key stays inside this closure: the page
// calls invoke() and never sees it. Answers arrive as JSON text
// {ok, value} / {ok, error}; a failure rejects with the host's plain text.
//
// Only our own code may reach the host. The host's start-up scripts (the link
// handler) run inside this closure with the bridge as `host`; the page's own
// bundle takes it once at start from window.__PLUMO_HOST__, which reads only
// once, so no script the page loads later (an analytics tag) finds it. Host
// events arrive through window.__PLUMO_DELIVER__, which reaches only the
// callbacks the page registered.
(() => {
  const key = "__PLUMO_BRIDGE_KEY__";
  const trustedOrigin = "__PLUMO_TRUSTED_ORIGIN__";
  if (`${window.location.protocol}//${window.location.host}` !== trustedOrigin) return;
  const channel = window.webkit?.messageHandlers?.plumoHost;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const { stringify, parse } = JSON;
  const callbacks = new Map();
  const callbackOf = Map.prototype.get.bind(callbacks);
  // Subscriptions made by an earlier load of the page outlive it in the host;
  // starting each load at a random id keeps their deliveries from reaching
  // this load's callbacks.
  let nextCallbackId = 1 + (crypto.getRandomValues(new Uint32Array(1))[0] % 0x7fffffff);

  // The request's text is put together here rather than by stringifying one
  // object holding the key, so that no toJSON a script may have added to a
  // prototype ever sees the key.
  const requestStart = `{"key":${stringify(key)},"cmd":`;

  async function invoke(cmd, args = {}) {
    const answer = parse(await post(`${requestStart}${stringify(cmd)},"args":${stringify(args)}}`));
    if (answer.ok) return answer.value;
    throw answer.error;
  }

  function transformCallback(fn) {
    const id = nextCallbackId;
    nextCallbackId = nextCallbackId >= 0xfffffffe ? 1 : nextCallbackId + 1;
    callbacks.set(id, fn);
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function deliver(callbackId, record) {
    const fn = callbackOf(callbackId);
    if (fn) fn(record);
  }

  const host = Object.freeze({ invoke, transformCallback, unregisterCallback, deliver });

  /*__PLUMO_START_SCRIPTS__*/

  Object.defineProperty(window, "__PLUMO_DELIVER__", {
    value: deliver,
    enumerable: false,
    writable: false,
    configurable: false,
  });
  Object.defineProperty(window, "__PLUMO_HOST__", {
    get() {
      delete window.__PLUMO_HOST__;
      return host;
    },
    enumerable: false,
    configurable: true,
  });
})();
