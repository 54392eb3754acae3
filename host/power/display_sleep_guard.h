// Keeps the display awake while a phone is casting. The page asks for it when
// the stream screen appears and lets go when it leaves; however many times it
// asks, the guard holds at most one assertion, and one release ends it. A
// refused release keeps the assertion recorded so that the next release tries
// again. Log lines: "[power] Display sleep prevented (assertion {id})" and
// "[power] Display sleep allowed (released assertion {id})".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "power_assertions.h"

namespace plumo {

class DisplaySleepGuard {
 public:
  using LineSink = std::function<void(const std::string& line)>;

  DisplaySleepGuard(std::unique_ptr<PowerAssertions> assertions, LineSink log);

  // Each returns the error text "{call} failed: {code}" when the system refuses.
  std::optional<std::string> prevent();
  std::optional<std::string> allow();

 private:
  std::unique_ptr<PowerAssertions> assertions_;
  LineSink log_;
  std::mutex mutex_;      // makes each check-and-change of held_id_ indivisible
  uint32_t held_id_ = 0;  // 0: none held
};

}  // namespace plumo
