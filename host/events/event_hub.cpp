#include "host/events/event_hub.h"

namespace plumo {

namespace {

std::string delivery_script(uint32_t callback_id, const std::string& event, const nlohmann::ordered_json& payload) {
  nlohmann::ordered_json record = {{"event", event}, {"payload", payload}};
  // ASCII-only JSON is a valid script literal whatever characters the texts hold.
  return "window.__PLUMO_DELIVER__(" + std::to_string(callback_id) + ", " +
         record.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace) + ")";
}

}  // namespace

EventHub::EventHub(ScriptRunner run_script) : run_script_(std::move(run_script)) {}

uint32_t EventHub::listen(const std::string& event, uint32_t callback_id) {
  std::lock_guard lock(mutex_);
  do {
    // After 4294967295 the counter wraps to 0, which is skipped, as are ids still subscribed after
    // a wrap.
    ++last_event_id_;
  } while (last_event_id_ == 0 || subscriptions_.contains(last_event_id_));
  subscriptions_[last_event_id_] = {event, callback_id};
  return last_event_id_;
}

void EventHub::unlisten(const std::string& event, uint32_t event_id) {
  std::lock_guard lock(mutex_);
  auto found = subscriptions_.find(event_id);
  if (found != subscriptions_.end() && found->second.event == event) subscriptions_.erase(found);
}

void EventHub::forget_subscriptions() {
  std::lock_guard lock(mutex_);
  subscriptions_.clear();
}

void EventHub::emit(const std::string& event, const nlohmann::ordered_json& payload) {
  std::lock_guard lock(mutex_);
  if (!run_script_) return;
  for (const auto& [event_id, subscription] : subscriptions_) {
    if (subscription.event != event) continue;
    // Caught per subscriber, so one failed delivery does not cost the later ones theirs.
    try {
      run_script_(delivery_script(subscription.callback_id, event, payload));
    } catch (...) {
      // Delivery is best effort: the receiver thread that emitted must not fail.
    }
  }
}

void EventHub::detach() {
  std::lock_guard lock(mutex_);
  run_script_ = nullptr;
  subscriptions_.clear();
}

}  // namespace plumo
