/*
 * Runs prevent and allow requests one at a time against an asynchronous system. enqueue starts
 * run_next only when no request is in progress; on_created and on_released record the outcome,
 * answer the caller and call run_next for the next request. busy_ stays set through that whole
 * chain and is cleared only when the queue is found empty.
 */
#include "host/power/display_sleep_guard.h"

namespace plumo {

namespace {

constexpr const char* kAssertionName = "Plumo is actively casting";

std::optional<std::string> refusal(const PowerAssertionResult& result) {
  if (result.ok) return std::nullopt;
  return result.call + " failed: " + std::to_string(result.code);
}

}  // namespace

DisplaySleepGuard::DisplaySleepGuard(std::unique_ptr<PowerAssertions> assertions, LineSink log)
    : assertions_(std::move(assertions)), log_(std::move(log)) {}

void DisplaySleepGuard::prevent(Answer answer) { enqueue(Request::kPrevent, std::move(answer)); }

void DisplaySleepGuard::allow(Answer answer) { enqueue(Request::kAllow, std::move(answer)); }

void DisplaySleepGuard::enqueue(Request request, Answer answer) {
  {
    std::lock_guard lock(mutex_);
    pending_.emplace_back(request, std::move(answer));
    // The request in progress leads back to run_next, which will find this one in the queue.
    if (busy_) return;
    busy_ = true;
  }
  run_next();
}

void DisplaySleepGuard::run_next() {
  for (;;) {
    Request request;
    Answer answer;
    bool held = false;
    uint32_t id = 0;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) {
        busy_ = false;
        return;
      }
      std::tie(request, answer) = std::move(pending_.front());
      // The request leaves the queue under the lock, but it is answered or sent on after
      // unlocking: an answer may call prevent or allow, which take the same mutex.
      pending_.pop_front();
      held = held_;
      id = held_id_;
    }
    // Preventing while held, or allowing while nothing is held, asks nothing of the system.
    if ((request == Request::kPrevent) == held) {
      answer(std::nullopt);
      continue;
    }
    if (request == Request::kPrevent) {
      // The callback holds a plain pointer to the guard, so the guard must outlive the system's
      // answer.
      assertions_->create(kAssertionName, [this, answer](PowerAssertionResult result) { on_created(result, answer); });
    } else {
      assertions_->release(id, [this, id, answer](PowerAssertionResult result) { on_released(id, result, answer); });
    }
    // The completion callback continues the queue; a mechanism that answers at once has already
    // done so by now.
    return;
  }
}

void DisplaySleepGuard::on_created(const PowerAssertionResult& result, const Answer& answer) {
  if (result.ok) {
    {
      std::lock_guard lock(mutex_);
      held_ = true;
      held_id_ = result.id;
    }
    log_("[power] Display sleep held through " + result.mechanism);
    log_("[power] Display sleep prevented (assertion " + std::to_string(result.id) + ")");
  }
  // Answered while busy_ is still set, so a request made from inside the answer joins the queue
  // instead of overtaking it.
  answer(refusal(result));
  run_next();
}

void DisplaySleepGuard::on_released(uint32_t id, const PowerAssertionResult& result, const Answer& answer) {
  if (result.ok) {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
      held_id_ = 0;
    }
    log_("[power] Display sleep allowed (released assertion " + std::to_string(id) + ")");
  }
  answer(refusal(result));
  run_next();
}

}  // namespace plumo
