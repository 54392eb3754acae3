// The host side of event subscription over the bridge. The page subscribes a
// registered callback id to an event name ("plugin:event|listen") and gets an
// event id back; "plugin:event|unlisten" ends that subscription. Each emission
// runs window.__PLUMO_DELIVER__(callbackId, {event, payload}) in the page
// once per subscriber of the name.
//
// Subscriptions belong to the document that made them: a new page load (a
// navigation, or the host's reload after the page's process died) ends them
// all, and the new document subscribes afresh.
//
// Emission happens on receiver threads as well as the main thread, so the hub
// has its own small lock, held while it hands scripts to a runner that is
// itself thread safe, keeps the order of the calls made from any one thread
// and never waits (the web view host's evaluate_script). Holding it there
// lets detach() promise that no script is being handed over any more, so the
// runner can be destroyed while receivers still call back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "host/events/event_emitter.h"

namespace plumo {

// Runs a script in the page; callable from any thread, first-in first-out.
using ScriptRunner = std::function<void(std::string script)>;

class EventHub : public EventEmitter {
 public:
  explicit EventHub(ScriptRunner run_script);

  // Main thread. Returns the new subscription's event id.
  uint32_t listen(const std::string& event, uint32_t callback_id);
  // Main thread. Ends the subscription if that id belongs to that event; an
  // unknown pair is ignored.
  void unlisten(const std::string& event, uint32_t event_id);
  // Main thread, when the page's document is replaced.
  void forget_subscriptions();
  // Any thread.
  void emit(const std::string& event, const nlohmann::ordered_json& payload) override;
  // Stops all delivery for good; once it returns, the runner is never called again.
  void detach();

 private:
  struct Subscription {
    std::string event;
    uint32_t callback_id;
  };

  ScriptRunner run_script_;
  std::mutex mutex_;                                // guards the members below
  std::map<uint32_t, Subscription> subscriptions_;  // by event id
  uint32_t last_event_id_ = 0;
};

}  // namespace plumo
