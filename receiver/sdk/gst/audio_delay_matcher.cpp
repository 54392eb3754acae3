#include "audio_delay_matcher.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plumo::gst {

std::optional<AudioDelayMatcher::Change> AudioDelayMatcher::add_skew(double video_minus_audio_ms) {
  readings_.push_back(video_minus_audio_ms);
  if (readings_.size() > static_cast<size_t>(kReadings)) readings_.pop_front();
  if (readings_.size() < static_cast<size_t>(kReadings)) return std::nullopt;
  std::vector<double> sorted(readings_.begin(), readings_.end());
  std::sort(sorted.begin(), sorted.end());
  // The second lowest and second highest: one wild reading either way is ignored.
  const double low = sorted[1], high = sorted[kReadings - 2];
  double skew = 0;
  if (high < kTargetMs - kToleranceMs) {
    skew = high;  // nearly every reading says the sound leads
  } else if (low > kTargetMs + kToleranceMs) {
    skew = low;  // nearly every reading says the sound trails too far
  } else {
    return std::nullopt;
  }
  // Positive: the sound trails by more than the target.
  const double excess = std::clamp(skew - kTargetMs, -double{kMaxStepMs}, double{kMaxStepMs});
  const int hold = std::clamp(static_cast<int>(std::lround(hold_ms_ - excess)), 0, kMaxHoldMs);
  if (hold == hold_ms_) return std::nullopt;
  hold_ms_ = hold;
  // Readings taken with the old hold say nothing about the new one.
  readings_.clear();
  return Change{hold, skew};
}

}  // namespace plumo::gst
