#include "host/page/page_reload_backoff.h"

#include <algorithm>

namespace plumo {

std::chrono::seconds PageReloadBackoff::crashed(Clock::time_point now) {
  if (last_reload_ && now - *last_reload_ >= kSteadyAfter) crashes_in_a_row_ = 0;
  // Doubling stops well before the shift could overflow.
  const int doublings = std::min(crashes_in_a_row_, 5);
  const std::chrono::seconds wait = std::min(kFirstWait * (1 << doublings), kLongestWait);
  ++crashes_in_a_row_;
  last_reload_ = now + wait;
  return wait;
}

}  // namespace plumo
