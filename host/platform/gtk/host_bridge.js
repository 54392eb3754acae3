// Page side of the host bridge, injected at document start into the top frame
// of our own page only. The run's key stays inside this closure: the page
// calls invoke() and never sees it. Answers arrive as JSON text
// {ok, value} / {ok, error}; a failure rejects with the host's plain text.
(() => {
  const key = "__PLUMO_BRIDGE_KEY__";
  const trustedOrigin = "__PLUMO_TRUSTED_ORIGIN__";
  if (`${window.location.protocol}//${window.location.host}` !== trustedOrigin) return;
  const channel = window.webkit?.messageHandlers?.plumoHost;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const { stringify, parse } = JSON;
  const callbacks = new Map();
  // Subscriptions made by an earlier load of the page outlive it in the host;
  // starting each load at a random id keeps their deliveries from reaching
  // this load's callbacks.
  let nextCallbackId = 1 + (crypto.getRandomValues(new Uint32Array(1))[0] % 0x7fffffff);

  async function invoke(cmd, args = {}) {
    const answer = parse(await post(stringify({ key, cmd, args })));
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
    const fn = callbacks.get(callbackId);
    if (fn) fn(record);
  }

  Object.defineProperty(window, "__PLUMO_HOST__", {
    value: Object.freeze({ invoke, transformCallback, unregisterCallback, deliver }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
