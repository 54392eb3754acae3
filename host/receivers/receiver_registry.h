// The process-wide map from role ("primary", "secondary", or any other text)
// to the native receiver that plays that role, and the only owner of each
// receiver handle and its callback context.
//
// One lock guards the map for the whole registry part of a command, C calls
// included, so a role's receiver cannot change under a command that drives
// it. Receiver callbacks never take this lock. If a command fails abnormally
// (an exception other than CommandError) while holding it, the map may be
// half changed, so the registry marks itself broken for good and every later
// command answers "poisoned lock: another task failed inside".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/commands/log_line.h"
#include "host/events/event_emitter.h"
#include "host/receivers/receiver_callback_context.h"
#include "receiver/plumo_receiver_c.h"

namespace plumo {

class ReceiverRegistry {
 public:
  ReceiverRegistry(std::shared_ptr<EventEmitter> events, LineSink log);
  ReceiverRegistry(const ReceiverRegistry&) = delete;
  ReceiverRegistry& operator=(const ReceiverRegistry&) = delete;

  // At most this many roles have a receiver at once (the front end uses two);
  // each receiver is a whole media pipeline.
  static constexpr std::size_t kMaxRoles = 4;

  // Destroys the role's receiver if it has one, then creates a new one with
  // its callbacks relayed to the page. When the text holds a NUL or creation
  // fails, the role is left without a receiver and CommandError is thrown;
  // a new role past kMaxRoles is refused with
  // "too many peer connections: at most 4 roles have one at a time" and
  // nothing changes.
  void create(const std::string& role, const std::string& ice_servers_json);

  // Runs call with the role's receiver, the lock held; throws
  // "No peer connection for role '{role}'" when the role has none.
  void drive(const std::string& role, const std::function<void(plumo_receiver*)>& call);

  // Destroys the role's receiver; a role without one is left as it is.
  void destroy(const std::string& role);

  // Destroys every receiver; the host's exit.
  void destroy_all();

 private:
  struct ReceiverEntry {
    plumo_receiver* handle;
    ReceiverContextTable::Token context;
  };
  using ReceiverMap = std::map<std::string, ReceiverEntry>;

  // Runs body(map) under the lock, refusing if the registry is broken and
  // marking it broken if body fails abnormally.
  void locked(const std::function<void(std::optional<ReceiverMap>&)>& body);
  static void destroy_entry(const ReceiverEntry& entry);

  std::shared_ptr<EventEmitter> events_;
  LineSink log_;
  std::mutex mutex_;  // guards the two members below
  bool poisoned_ = false;
  std::optional<ReceiverMap> receivers_;  // absent until the first create
};

}  // namespace plumo
