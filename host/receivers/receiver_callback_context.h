// What a receiver's callbacks need (where to send events and log lines, and
// the receiver's role), and the table through which the callbacks reach it.
//
// Receivers call back on their own threads and may still be inside a callback
// when plumo_receiver_destroy has returned, so the host must not free a
// context that a callback might be using. The receiver is therefore never
// handed the context's address: its user data is a token, a number that is
// never reused, and each callback looks the token up here and holds the
// context by shared_ptr for as long as it runs. Forgetting a token after the
// receiver is destroyed frees the context once the last running callback lets
// go of it, without the main thread waiting for that; a callback that arrives
// after that finds nothing and drops its event.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "host/commands/log_line.h"
#include "host/events/event_emitter.h"

namespace plumo {

struct ReceiverCallbackContext {
  std::shared_ptr<EventEmitter> events;
  LineSink log;
  std::string role;
};

class ReceiverContextTable {
 public:
  using Token = uintptr_t;

  // The one table that the receiver callbacks consult.
  static ReceiverContextTable& instance();

  Token add(std::shared_ptr<const ReceiverCallbackContext> context);
  // The context for a token, or null once the token is forgotten. Any thread.
  std::shared_ptr<const ReceiverCallbackContext> find(Token token) const;
  void forget(Token token);

  static void* as_user_data(Token token) { return reinterpret_cast<void*>(token); }
  static Token from_user_data(void* user_data) { return reinterpret_cast<Token>(user_data); }

 private:
  mutable std::mutex mutex_;  // guards the two members below; held only for a lookup or change
  std::unordered_map<Token, std::shared_ptr<const ReceiverCallbackContext>> contexts_;
  Token last_token_ = 0;
};

}  // namespace plumo
