// Patterns of frame arrivals, as a clean path, a jitter buffer's bursts and
// stalls, and a still picture give them, against what the pacing makes of
// each frame: handed over at once, after a wait, or dropped.
#include "receiver/video/presentation_pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace plumo {
namespace {

constexpr double kDropped = -1;

int64_t ns(double ms) { return std::llround(ms * 1e6); }

struct Frame {
  double arrives_ms;
  std::optional<double> timestamp_ms;
};

// Each frame's wait in ms, or kDropped: frames handed over at their due
// time, as the queue's thread does.
std::vector<double> waits(const std::vector<Frame> &frames) {
  PresentationPacing pacing;
  std::vector<double> outcome(frames.size(), kDropped);
  std::deque<size_t> waiting;
  const auto show_due_until = [&](std::optional<int64_t> until_ns) {
    while (const auto due = pacing.next_due_ns()) {
      if (until_ns && *due > *until_ns) return;
      const size_t shown = waiting.front();
      waiting.pop_front();
      pacing.shown_waiting(*due);
      outcome[shown] = static_cast<double>(*due - ns(frames[shown].arrives_ms)) / 1e6;
    }
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    const int64_t now = ns(frames[i].arrives_ms);
    show_due_until(now);
    const auto timestamp = frames[i].timestamp_ms ? std::optional(ns(*frames[i].timestamp_ms)) : std::nullopt;
    const PresentationPacing::Arrival arrival = pacing.arrive(now, timestamp);
    for (size_t d = 0; d < arrival.dropped; ++d) waiting.pop_front();
    if (arrival.show_now) {
      outcome[i] = 0;
    } else {
      waiting.push_back(i);
    }
    EXPECT_EQ(pacing.waiting(), waiting.size()) << "frame " << i;
  }
  show_due_until(std::nullopt);
  return outcome;
}

// Frames of a stream at `fps` arriving as they are made, from frame `first`.
std::vector<Frame> on_time(double fps, int first, int count) {
  std::vector<Frame> frames;
  for (int i = first; i < first + count; ++i) frames.push_back({i * 1000 / fps, i * 1000 / fps});
  return frames;
}

std::vector<Frame> joined(std::vector<std::vector<Frame>> parts) {
  std::vector<Frame> all;
  for (const auto &part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// `count` frames of a stream at `fps`, from frame `first`, decoded one ms
// apart from `at_ms` on: what a jitter buffer lets go after a late packet.
std::vector<Frame> burst(double fps, int first, int count, double at_ms) {
  std::vector<Frame> frames;
  for (int i = 0; i < count; ++i) frames.push_back({at_ms + i, (first + i) * 1000 / fps});
  return frames;
}

struct PacingCase {
  std::string name;
  std::vector<Frame> frames;
  std::vector<double> waits_ms;
};

TEST(PresentationPacing, HandsFramesOverAtOnceOneRefreshApartOrDropsThoseThatWouldHoldThePictureBack) {
  const double refresh = 1000.0 / 60;
  const std::vector<PacingCase> cases = {
      {"in-order frames of a 30 fps stream go out at once", on_time(30, 0, 5), {0, 0, 0, 0, 0}},
      {"in-order frames of a 60 fps stream go out at once", on_time(60, 0, 5), {0, 0, 0, 0, 0}},
      {"a frame decoded soon after the one before waits out the refresh",
       {{0, 0}, {33.3, 100.0 / 3}, {40, 200.0 / 3}},
       {0, 0, 33.3 + refresh - 40}},
      {"a burst after a late packet goes out one refresh apart, none dropped",
       joined({on_time(30, 0, 2), burst(30, 2, 4, 200)}),
       {0, 0, 0, refresh - 1, 2 * refresh - 2, 3 * refresh - 3}},
      // From the seventh on, a frame would wait longer than three frame intervals (100 ms at
      // 30 fps): each drops the oldest one waiting, and the rest go out one refresh apart.
      {"a long stall drops the oldest waiting frames rather than lag behind",
       joined({on_time(30, 0, 2), burst(30, 2, 10, 400)}),
       {0, 0, 0, kDropped, kDropped, kDropped, refresh - 4, 2 * refresh - 5, 3 * refresh - 6, 4 * refresh - 7,
        5 * refresh - 8, 6 * refresh - 9}},
      // At 60 fps the display's refresh is the frame interval: frames go out half an interval
      // (8.3 ms) apart, so that the line shortens by 8.3 ms a frame while the stream goes on.
      {"a 60 fps stream catches up by going out faster than it is made",
       joined({on_time(60, 0, 2), burst(60, 2, 5, 100.4), on_time(60, 7, 4)}),
       {0, 0, 0, 7.33, 14.67, 22, 29.33, 25.4, 17.07, 8.73, 0.4}},
      {"without timestamps a refresh apart, the first frame at once",
       {{0, {}}, {5, {}}, {10, {}}},
       {0, refresh - 5, 2 * refresh - 10}},
      {"a still picture's next frame, seconds later, goes out at once",
       {{0, 0}, {33.3, 100.0 / 3}, {10033, 10000 + 100.0 / 3}, {10040, 10000 + 200.0 / 3}},
       {0, 0, 0, refresh - 7}},
  };
  for (const auto &test : cases) {
    const std::vector<double> got = waits(test.frames);
    ASSERT_EQ(got.size(), test.waits_ms.size()) << test.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i], test.waits_ms[i], 0.01) << test.name << ", frame " << i;
    }
  }
}

}  // namespace
}  // namespace plumo
