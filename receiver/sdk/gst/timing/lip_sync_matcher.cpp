#include "receiver/sdk/gst/timing/lip_sync_matcher.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plumo::gst {

std::optional<LipSyncMatcher::Change> LipSyncMatcher::add_skew(double video_minus_audio_ms) {
  readings_.push_back(video_minus_audio_ms);
  if (readings_.size() > static_cast<size_t>(kReadings)) readings_.pop_front();
  if (readings_.size() < static_cast<size_t>(kReadings)) return std::nullopt;
  std::vector<double> sorted(readings_.begin(), readings_.end());
  std::sort(sorted.begin(), sorted.end());
  // The second lowest and second highest: one wild reading either way is ignored.
  const double low = sorted[1], high = sorted[kReadings - 2];
  // The skews that leave the holds as they are.
  double band_low = 0, band_high = kPictureHeldAboveMs;
  if (balance_ms_ > 0) {
    band_low = kSoundTargetMs - kSoundToleranceMs;
    band_high = kSoundTargetMs + kSoundToleranceMs;
  } else if (balance_ms_ < 0) {
    band_low = kPictureReleasedBelowMs;
  }
  double skew = 0;
  if (high < band_low) {
    skew = high;  // nearly every reading says the sound leads, or has caught up
  } else if (low > band_high) {
    skew = low;  // nearly every reading says the sound trails too far
  } else {
    return std::nullopt;
  }
  // The balance that would bring the skew to either target; the picture is
  // held only while the sound would trail by more than its target unheld.
  const double picture_held = balance_ms_ + kPictureTargetMs - skew;
  const double sound_held = balance_ms_ + kSoundTargetMs - skew;
  const double wanted = picture_held < 0 ? picture_held : std::max(0.0, sound_held);
  const double step = std::clamp(wanted - balance_ms_, -double{kMaxStepMs}, double{kMaxStepMs});
  const int balance =
      std::clamp(static_cast<int>(std::lround(balance_ms_ + step)), -kMaxPictureHoldMs, kMaxSoundHoldMs);
  if (balance == balance_ms_) return std::nullopt;
  const Holds before = holds();
  balance_ms_ = balance;
  // Readings taken with the old holds say nothing about the new ones.
  readings_.clear();
  return Change{before, holds(), skew};
}

LipSyncMatcher::Holds LipSyncMatcher::holds() const {
  return Holds{std::max(balance_ms_, 0), std::max(-balance_ms_, 0)};
}

}  // namespace plumo::gst
