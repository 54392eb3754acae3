#include "receiver/video/presentation_pacing.h"

#include <algorithm>
#include <utility>

namespace plumo {
namespace {

// Timestamps further apart than this are a pause (a still picture sends no
// frames), not the stream's frame interval.
constexpr int64_t kLongestIntervalNs = 1'000'000'000;
// The running average of the interval moves an eighth of the way to each new one.
constexpr int64_t kIntervalSmoothing = 8;

}  // namespace

PresentationPacing::Arrival PresentationPacing::arrive(int64_t now_ns, std::optional<int64_t> timestamp_ns) {
  learn_interval(timestamp_ns);
  Arrival arrival;
  const int64_t spacing = spacing_ns();
  if (waiting_.empty() && (!last_shown_ns_ || now_ns - *last_shown_ns_ >= spacing)) {
    last_shown_ns_ = now_ns;
    arrival.show_now = true;
    return arrival;
  }
  // This frame goes out one spacing after each frame before it in line.
  const auto due_ns = [&] { return *last_shown_ns_ + static_cast<int64_t>(waiting_.size() + 1) * spacing; };
  while (!waiting_.empty() && due_ns() - now_ns > max_wait_ns()) {
    waiting_.pop_front();
    ++arrival.dropped;
  }
  waiting_.push_back(now_ns);
  return arrival;
}

std::optional<int64_t> PresentationPacing::next_due_ns() const {
  if (waiting_.empty()) return std::nullopt;
  return *last_shown_ns_ + spacing_ns();
}

void PresentationPacing::shown_waiting(int64_t now_ns) {
  if (waiting_.empty()) return;
  waiting_.pop_front();
  last_shown_ns_ = now_ns;
}

int64_t PresentationPacing::spacing_ns() const {
  if (!frame_interval_ns_) return kRefreshNs;
  return std::min(kRefreshNs, *frame_interval_ns_ / 2);
}

int64_t PresentationPacing::max_wait_ns() const {
  if (!frame_interval_ns_) return kMaxWaitNs;
  return std::min(kMaxWaitNs, *frame_interval_ns_ * kMaxWaitIntervals);
}

void PresentationPacing::learn_interval(std::optional<int64_t> timestamp_ns) {
  if (!timestamp_ns) return;
  const std::optional<int64_t> previous = std::exchange(last_timestamp_ns_, timestamp_ns);
  if (!previous) return;
  const int64_t interval = *timestamp_ns - *previous;
  if (interval <= 0 || interval > kLongestIntervalNs) return;
  frame_interval_ns_ =
      frame_interval_ns_ ? *frame_interval_ns_ + (interval - *frame_interval_ns_) / kIntervalSmoothing : interval;
}

}  // namespace plumo
