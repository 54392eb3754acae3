// Keeps the display awake while a phone is casting. The page asks for it when
// the stream screen appears and lets go when it leaves; however many times it
// asks, the guard holds at most one assertion, and one release ends it. A
// refused release keeps the assertion recorded so that the next release tries
// again. Log lines: "[power] Display sleep held through {mechanism}", then
// "[power] Display sleep prevented (assertion {id})", and
// "[power] Display sleep allowed (released assertion {id})".
//
// The system answers asynchronously, so requests queue and run one at a time
// in the order they came: each sees the state that the one before it left,
// exactly as if each had waited for the system. Whether an assertion is held
// is recorded on its own; the id is whatever the system handed out, 0 too.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/commands/log_line.h"
#include "host/power/power_assertions.h"

namespace plumo {

class DisplaySleepGuard {
 public:
  // Gets the error text "{call} failed: {code}" when the system refuses, or nothing.
  using Answer = std::function<void(std::optional<std::string> error)>;

  DisplaySleepGuard(std::unique_ptr<PowerAssertions> assertions, LineSink log);

  // Main thread; `answer` runs on the main thread once the request is done.
  void prevent(Answer answer);
  void allow(Answer answer);

 private:
  enum class Request { kPrevent, kAllow };

  void enqueue(Request request, Answer answer);
  void run_next();
  void on_created(const PowerAssertionResult& result, const Answer& answer);
  void on_released(uint32_t id, const PowerAssertionResult& result, const Answer& answer);

  std::unique_ptr<PowerAssertions> assertions_;
  LineSink log_;
  std::mutex mutex_;  // guards the members below; never held while calling out
  std::deque<std::pair<Request, Answer>> pending_;
  bool busy_ = false;  // a request is with the system
  bool held_ = false;
  uint32_t held_id_ = 0;  // meaningful while held_
};

}  // namespace plumo
