// The gate between a receiver's threads and its host's callbacks; see
// callback_gate.h.
#include "receiver/callback_gate.h"

#include <algorithm>

namespace plumo {

bool CallbackGate::enter() {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  inside_.push_back(std::this_thread::get_id());
  return true;
}

void CallbackGate::leave() {
  {
    std::lock_guard lock(mutex_);
    inside_.erase(std::find(inside_.begin(), inside_.end(), std::this_thread::get_id()));
  }
  left_.notify_all();
}

void CallbackGate::close() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  const std::thread::id self = std::this_thread::get_id();
  left_.wait(lock, [&] { return std::all_of(inside_.begin(), inside_.end(), [&](auto id) { return id == self; }); });
}

}  // namespace plumo
