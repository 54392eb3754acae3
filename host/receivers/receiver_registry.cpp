/*
 * Keeps one native receiver per role and ties each to a callback context through a token. The
 * methods create, drive, destroy and destroy_all each pass their work to locked, which holds the
 * mutex throughout and decides whether a failure breaks the registry. A replaced or removed entry
 * leaves the map before its receiver is destroyed, so the map does not keep a dead handle.
 */
#include "host/receivers/receiver_registry.h"

#include <utility>

#include "host/commands/c_text.h"
#include "host/commands/command_error.h"
#include "host/receivers/receiver_event_relay.h"

namespace plumo {

ReceiverRegistry::ReceiverRegistry(std::shared_ptr<EventEmitter> events, LineSink log)
    : events_(std::move(events)), log_(std::move(log)) {}

// The mutex is not recursive, so a body, or a call given to drive, must not use the registry
// again.
void ReceiverRegistry::locked(const std::function<void(std::optional<ReceiverMap>&)>& body) {
  std::lock_guard lock(mutex_);
  if (poisoned_) throw CommandError("poisoned lock: another task failed inside");
  try {
    // A CommandError is an expected refusal and leaves the registry usable; any other exception
    // sets poisoned_, and nothing resets it.
    body(receivers_);
  } catch (const CommandError&) {
    throw;
  } catch (...) {
    poisoned_ = true;
    throw;
  }
}

void ReceiverRegistry::destroy_entry(const ReceiverEntry& entry) {
  // The token is forgotten second, so a callback that runs during the destroy still finds its
  // context.
  plumo_receiver_destroy(entry.handle);
  // The receiver may still be inside a callback; the table frees the context
  // when that callback lets go of it.
  ReceiverContextTable::instance().forget(entry.context);
}

void ReceiverRegistry::create(const std::string& role, const std::string& ice_servers_json) {
  locked([&](std::optional<ReceiverMap>& receivers) {
    if (!receivers) receivers.emplace();
    auto old = receivers->find(role);
    // Only a new role counts against the limit: with four roles held, a fifth is refused, but any
    // of the four can be replaced.
    if (old == receivers->end() && receivers->size() >= kMaxRoles) {
      throw CommandError("too many peer connections: at most " + std::to_string(kMaxRoles) +
                         " roles have one at a time");
    }
    if (old != receivers->end()) {
      // Copied because erase ends the life of the element that old points to.
      ReceiverEntry replaced = old->second;
      receivers->erase(old);
      destroy_entry(replaced);
    }
    plumo_receiver* handle = plumo_receiver_create(checked_c_text(ice_servers_json).c_str());
    if (handle == nullptr) throw CommandError("Failed to create native peer connection");
    auto context = std::make_shared<const ReceiverCallbackContext>(ReceiverCallbackContext{events_, log_, role});
    auto token = ReceiverContextTable::instance().add(std::move(context));
    plumo_receiver_callbacks callbacks = relay_callbacks(token);
    plumo_receiver_set_callbacks(handle, &callbacks);
    receivers->emplace(role, ReceiverEntry{handle, token});
  });
}

void ReceiverRegistry::drive(const std::string& role, const std::function<void(plumo_receiver*)>& call) {
  locked([&](std::optional<ReceiverMap>& receivers) {
    // Before the first create there is no map to search; the test below then stops at !receivers
    // and the placeholder iterator is not compared.
    auto found = receivers ? receivers->find(role) : ReceiverMap::iterator{};
    if (!receivers || found == receivers->end()) throw CommandError("No peer connection for role '" + role + "'");
    call(found->second.handle);
  });
}

void ReceiverRegistry::destroy(const std::string& role) {
  locked([&](std::optional<ReceiverMap>& receivers) {
    if (!receivers) return;
    auto found = receivers->find(role);
    if (found == receivers->end()) return;
    ReceiverEntry entry = found->second;
    receivers->erase(found);
    destroy_entry(entry);
  });
}

void ReceiverRegistry::destroy_all() {
  locked([&](std::optional<ReceiverMap>& receivers) {
    if (!receivers) return;
    // The map is emptied but stays present, so a later create would work as usual.
    ReceiverMap entries = std::exchange(*receivers, {});
    for (const auto& [role, entry] : entries) destroy_entry(entry);
  });
}

}  // namespace plumo
