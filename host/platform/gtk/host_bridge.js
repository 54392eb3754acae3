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
  let nextCallbackId = 1;

  async function invoke(cmd, args = {}) {
    const answer = parse(await post(stringify({ key, cmd, args })));
    if (answer.ok) return answer.value;
    throw answer.error;
  }

  function transformCallback(fn) {
    const id = nextCallbackId++;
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
