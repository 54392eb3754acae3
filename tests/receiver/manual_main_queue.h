// A main queue that a test runs by hand: posted work waits until run_posted(),
// timers fire when the test says so. Thread-safe for posting.
#ifndef PLUMO_TESTS_RECEIVER_MANUAL_MAIN_QUEUE_H
#define PLUMO_TESTS_RECEIVER_MANUAL_MAIN_QUEUE_H

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "receiver/main_queue.h"

namespace plumo::testing {

class ManualMainQueue final : public MainQueue {
 public:
  struct Timer {
    std::chrono::milliseconds interval;
    std::function<void()> tick;
    bool stopped = false;
  };

  void post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(work));
  }

  std::unique_ptr<RepeatingTimer> start_repeating(std::chrono::milliseconds interval,
                                                  std::function<void()> tick) override {
    auto timer = std::make_shared<Timer>(Timer{interval, std::move(tick)});
    std::lock_guard lock(mutex_);
    timers_.push_back(timer);
    return std::make_unique<Handle>(timer, on_timer_stopped_);
  }

  // Runs what was posted so far, in order, and what that posts in turn.
  void run_posted() {
    for (;;) {
      std::vector<std::function<void()>> work;
      {
        std::lock_guard lock(mutex_);
        work.swap(posted_);
      }
      if (work.empty()) return;
      for (auto &item : work) item();
    }
  }

  std::vector<std::shared_ptr<Timer>> timers() const {
    std::lock_guard lock(mutex_);
    return timers_;
  }

  // Called when a timer handle is destroyed, for order checks.
  void set_on_timer_stopped(std::function<void()> callback) { on_timer_stopped_ = std::move(callback); }

 private:
  class Handle final : public RepeatingTimer {
   public:
    Handle(std::shared_ptr<Timer> timer, std::function<void()> on_stop)
        : timer_(std::move(timer)), on_stop_(std::move(on_stop)) {}
    ~Handle() override {
      timer_->stopped = true;
      if (on_stop_) on_stop_();
    }

   private:
    std::shared_ptr<Timer> timer_;
    std::function<void()> on_stop_;
  };

  mutable std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::shared_ptr<Timer>> timers_;
  std::function<void()> on_timer_stopped_;
};

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_MANUAL_MAIN_QUEUE_H
