/*
 * Maps number tokens to shared callback contexts under one mutex. add issues a token, find hands
 * out a shared reference that outlasts the lock, and forget removes the table's own reference.
 */
#include "host/receivers/receiver_callback_context.h"

namespace plumo {

ReceiverContextTable& ReceiverContextTable::instance() {
  static ReceiverContextTable table;
  return table;
}

ReceiverContextTable::Token ReceiverContextTable::add(std::shared_ptr<const ReceiverCallbackContext> context) {
  std::lock_guard lock(mutex_);
  // Counting up before use makes the first token 1, so a token turned into user data does not
  // start out as a null pointer.
  Token token = ++last_token_;
  contexts_.emplace(token, std::move(context));
  return token;
}

std::shared_ptr<const ReceiverCallbackContext> ReceiverContextTable::find(Token token) const {
  std::lock_guard lock(mutex_);
  auto found = contexts_.find(token);
  return found == contexts_.end() ? nullptr : found->second;
}

void ReceiverContextTable::forget(Token token) {
  std::shared_ptr<const ReceiverCallbackContext> released;
  {
    std::lock_guard lock(mutex_);
    auto found = contexts_.find(token);
    if (found == contexts_.end()) return;
    released = std::move(found->second);
    contexts_.erase(found);
  }
  // released goes out of scope outside the lock: freeing a context never runs under it.
}

}  // namespace plumo
