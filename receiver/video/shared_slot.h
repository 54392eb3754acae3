// A shared_ptr that one thread replaces while others read it. libstdc++ 12's
// std::atomic<std::shared_ptr> releases its internal lock with relaxed order
// after a load, so a later store is not ordered after that load's read and
// ThreadSanitizer rightly reports the pair; a mutex orders both.
#ifndef PLUMO_RECEIVER_VIDEO_SHARED_SLOT_H
#define PLUMO_RECEIVER_VIDEO_SHARED_SLOT_H

#include <memory>
#include <mutex>

namespace plumo {

template <typename T>
class SharedSlot {
 public:
  std::shared_ptr<T> load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  // The old value is released after the lock, when `value` leaves scope.
  void store(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    value_.swap(value);
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<T> value_;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_SHARED_SLOT_H
