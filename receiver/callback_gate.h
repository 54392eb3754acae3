// Lets a receiver promise its host that no callback runs once destroy has
// returned, while the connection itself is torn down later on another
// thread. Callbacks pass through the gate; closing it waits for the ones
// already inside (they are short: the host relays an event and returns)
// and turns away every later one. A callback that closes the gate itself
// (a destroy from inside a callback) does not wait for its own return.
//
// Thread safe; the lock is never held while a callback runs.
#ifndef PLUMO_RECEIVER_CALLBACK_GATE_H
#define PLUMO_RECEIVER_CALLBACK_GATE_H

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace plumo {

class CallbackGate {
 public:
  // Runs `callback` on the calling thread unless the gate is closed; true
  // when it ran.
  template <typename Callback>
  bool run(Callback &&callback) {
    if (!enter()) return false;
    struct Leave {
      CallbackGate *gate;
      ~Leave() { gate->leave(); }
    } leave{this};
    callback();
    return true;
  }

  // Any thread: from now on no callback starts; returns once those running
  // on other threads have returned.
  void close();

 private:
  bool enter();
  void leave();

  std::mutex mutex_;
  std::condition_variable left_;
  bool closed_ = false;                  // guarded by mutex_
  std::vector<std::thread::id> inside_;  // guarded by mutex_; one entry per running callback
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_CALLBACK_GATE_H
