/*
 * Learns a steady level from early readings and reports a creep when enough recent readings all
 * lie above a threshold derived from it. add feeds two stores: learning_, which fills up once and
 * sets the level, and recent_, a sliding window that start_over empties.
 */
#include "receiver/sdk/gst/timing/latency_creep_detector.h"

#include <algorithm>

namespace plumo::gst {

std::optional<LatencyCreepDetector::Creep> LatencyCreepDetector::add(double reading_ms, int64_t now_ns) {
  // A reading already above the level learnt so far is no part of it: a
  // creep in the first minute must not become the steady level.
  const auto learnt = steady_ms();
  const bool above_learnt = learnt && reading_ms > threshold(*learnt);
  if (learning_.size() < policy_.learning_readings && !above_learnt) learning_.push_back(reading_ms);
  recent_.emplace_back(now_ns, reading_ms);
  // The reading just added has age zero, so the window check cannot remove it.
  while (recent_.size() > policy_.creep_readings || now_ns - recent_.front().first > policy_.creep_window_ns) {
    recent_.pop_front();
  }
  const auto steady = steady_ms();
  if (!steady || recent_.size() < policy_.creep_readings) return std::nullopt;
  const double threshold = this->threshold(*steady);
  const bool stays_above =
      std::all_of(recent_.begin(), recent_.end(), [threshold](const auto &r) { return r.second > threshold; });
  if (!stays_above) return std::nullopt;
  return Creep{reading_ms, *steady};
}

double LatencyCreepDetector::threshold(double steady_ms) const {
  // With the default policy, a steady 40 ms gives max(80, 90, 0) = 90 ms.
  return std::max({steady_ms * policy_.factor, steady_ms + policy_.min_rise_ms, policy_.floor_ms});
}

std::optional<double> LatencyCreepDetector::steady_ms() const {
  if (learning_.size() < policy_.readings_before_judging) return std::nullopt;
  std::vector<double> sorted = learning_;
  // For ten readings this is index 5, the sixth smallest.
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  return *middle;
}

}  // namespace plumo::gst
