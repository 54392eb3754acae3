// The main thread's work queue as the receiver uses it: first-in-first-out
// work items and repeating timers. On the desktop it is the GLib default main
// context (platform/gtk/glib_main_queue.h); tests drive a manual one.
#ifndef PLUMO_RECEIVER_MAIN_QUEUE_H
#define PLUMO_RECEIVER_MAIN_QUEUE_H

#include <chrono>
#include <functional>
#include <memory>

namespace plumo {

// A running repeating timer; destroying the handle stops it (from any thread).
class RepeatingTimer {
 public:
  virtual ~RepeatingTimer() = default;
};

class MainQueue {
 public:
  virtual ~MainQueue() = default;
  // Runs `work` on the main thread, after everything posted before it.
  virtual void post(std::function<void()> work) = 0;
  // Calls `tick` on the main thread every `interval` until the handle goes.
  virtual std::unique_ptr<RepeatingTimer> start_repeating(std::chrono::milliseconds interval,
                                                          std::function<void()> tick) = 0;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_MAIN_QUEUE_H
