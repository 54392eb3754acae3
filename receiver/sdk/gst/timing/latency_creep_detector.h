// Notices one latency figure (a jitter buffer's delay, the audio-video skew)
// that has crept above its steady level and stays there. A box that casts for
// hours must not let delay pile up: a decoder that falls behind for a while
// leaves a backlog that the picture then shows late, for as long as it lasts.
// The steady level is what the figure read while the session settled (the
// median of its first minute, so that a few bad seconds do not set it, and
// leaving out readings already above what it learnt so far); a
// creep is a figure that every reading of the last few seconds puts above
// twice that level, a minimum rise over it and a floor (what the buffer may
// hold back by design). Readings come only while media flows, so a still
// picture makes them sparse: only readings close together count, never ten
// spread over minutes. Single spikes never count, and
// after a correction the readings start over, so that each correction is
// decided on fresh evidence.
//
// Not thread-safe: one caller at a time.
#ifndef PLUMO_RECEIVER_SDK_GST_TIMING_LATENCY_CREEP_DETECTOR_H
#define PLUMO_RECEIVER_SDK_GST_TIMING_LATENCY_CREEP_DETECTOR_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace plumo::gst {

class LatencyCreepDetector {
 public:
  struct Policy {
    size_t learning_readings = 60;  // the first minute at one reading per second
    size_t readings_before_judging = 10;
    size_t creep_readings = 10;                // how long a creep must last
    int64_t creep_window_ns = 12'000'000'000;  // within which those readings lie
    double factor = 2.0;
    double min_rise_ms = 50;
    double floor_ms = 0;
  };

  struct Creep {
    double reading_ms;  // the newest reading
    double steady_ms;
  };

  explicit LatencyCreepDetector(Policy policy) : policy_(policy) {}

  // One reading in milliseconds, taken at `now_ns` (monotonic); says when
  // the figure has crept.
  std::optional<Creep> add(double reading_ms, int64_t now_ns);
  // Forgets the recent readings (after a correction); the steady level stays.
  void start_over() { recent_.clear(); }
  std::optional<double> steady_ms() const;

 private:
  // A reading above this is well above the steady level.
  double threshold(double steady_ms) const;

  const Policy policy_;
  std::vector<double> learning_;                   // the first readings, up to policy_.learning_readings
  std::deque<std::pair<int64_t, double>> recent_;  // (time, reading), newest last, within the window
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_TIMING_LATENCY_CREEP_DETECTOR_H
