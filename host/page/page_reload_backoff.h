// When to load the page again after its web process died. A single crash in
// the middle of a cast should cost about a second; a page that kills its web
// process on every load (a corrupt store, a memory limit) must not loop at
// full speed for the months a box runs unattended. So each crash in a row
// doubles the wait, from 1 s up to 30 s, and once the page has stayed up for
// a minute the next crash counts as the first again. After a few crashes in
// a row the window says so while it keeps trying.
//
// Plain logic on times the caller gives, so the policy is tested without a
// web process.
#pragma once

#include <chrono>
#include <optional>

namespace plumo {

class PageReloadBackoff {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::seconds kFirstWait{1};
  static constexpr std::chrono::seconds kLongestWait{30};
  // A page that stays up this long after its reload has recovered.
  static constexpr std::chrono::seconds kSteadyAfter{60};
  // From this many crashes in a row on, the window shows a notice.
  static constexpr int kNoticeAfterCrashes = 3;

  // The wait before loading the page again after a crash at `now`.
  std::chrono::seconds crashed(Clock::time_point now);

  // Whether the crashes so far in a row call for the notice.
  bool wants_notice() const { return crashes_in_a_row_ >= kNoticeAfterCrashes; }

 private:
  int crashes_in_a_row_ = 0;
  std::optional<Clock::time_point> last_reload_;
};

}  // namespace plumo
