// When a latency figure counts as crept (tables of one-second readings, ms),
// and what the guard makes of the jitter buffers' and the skew's readings:
// which stream catches up, how often, and what it reports afterwards.
#include "receiver/sdk/gst/timing/latency_creep_guard.h"

#include <gtest/gtest.h>

#include <vector>

#include "receiver/sdk/gst/timing/latency_creep_detector.h"

namespace plumo::gst {
namespace {

std::vector<double> repeated(size_t count, double value) { return std::vector<double>(count, value); }

// Runs are appended in order, so their lengths give the positions: after repeated(20, 20) the next
// run starts at index 20 and its tenth reading is index 29, the number many of the tables below
// expect.
std::vector<double> joined(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> all;
  for (const auto &part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Both ends are included: every_index(21, 51) yields 31 indexes, up to the final reading of a case
// with 52.
std::vector<size_t> every_index(size_t first, size_t last) {
  std::vector<size_t> indexes;
  for (size_t i = first; i <= last; ++i) indexes.push_back(i);
  return indexes;
}

// In nanoseconds. The tests advance a counter by it instead of reading a real clock, so minutes of
// readings pass without waiting.
constexpr int64_t kSecond = 1'000'000'000;

struct CreepCase {
  const char *name;
  std::vector<double> readings;
  // Counted from zero, with one entry for each reading that reports, so a creep that persists
  // lists several.
  std::vector<size_t> creeps;          // indexes of the readings that report a creep
  // Takes effect from index 20; the twenty readings before that are one second apart whatever its
  // value.
  int64_t seconds_apart_after_20 = 1;  // a still picture makes readings sparse
  // Becomes the policy's floor. At 150, a run of 140 is no creep although it is seven times the
  // steady 20, while a run of 160 is one.
  double floor_ms = 0;
};

TEST(LatencyCreepDetector, ReportsAFigureThatStaysWellAboveItsSteadyLevel) {
  // The first report falls on the tenth high reading in a row: after 12 steady ones that is index
  // 12 + 10 - 1 = 21, after 60 it is 69. The spikes reach only eight in a row. The small figure
  // rises sixfold, from 5 to 30, but by just 25 ms. Ten readings 30 seconds apart span 270 seconds
  // instead of 9, too sparse to count as one run.
  const std::vector<CreepCase> cases = {
      {"steady: nothing", repeated(80, 20), {}},
      {"a climb that stays above twice the steady level for ten readings",
       joined({repeated(20, 20), {80, 120, 160, 200, 240, 280, 320, 360, 400, 440}}),
       {29}},
      {"above twice the level but within the minimum rise: a small figure's noise",
       joined({repeated(20, 5), repeated(10, 30)}),
       {}},
      {"spikes that come back down never count",
       joined({repeated(20, 20), {500, 20, 500, 20, 500, 500, 500, 500, 500, 500, 500, 500, 20}}),
       {}},
      {"too early to judge: no steady level before ten readings", repeated(9, 500), {}},
      {"high from the start is the steady level, not a creep", repeated(40, 500), {}},
      {"a creep still there keeps being reported", joined({repeated(20, 20), repeated(12, 300)}), {29, 30, 31}},
      {"a creep within the first minute does not become the steady level",
       joined({repeated(12, 20), repeated(40, 300)}), every_index(21, 51)},
      {"the steady level is the median of the first minute, not of what came later",
       joined({repeated(60, 20), repeated(70, 200)}), every_index(69, 129)},
      {"ten high readings spread over minutes are no creep", joined({repeated(20, 20), repeated(10, 300)}), {}, 30},
      {"ten high readings twelve seconds apart or less are", joined({repeated(20, 20), repeated(10, 300)}), {29}, 1},
      {"up to the floor (what the buffer holds by design) is no creep",
       joined({repeated(20, 20), repeated(10, 140)}),
       {},
       1,
       150},
      {"above the floor is", joined({repeated(20, 20), repeated(10, 160)}), {29}, 1, 150},
  };
  for (const auto &test : cases) {
    LatencyCreepDetector::Policy policy;
    policy.floor_ms = test.floor_ms;
    // The steady level and the run of high readings build up from one add to the next, so a
    // detector shared between cases would judge one table by another's level.
    LatencyCreepDetector detector(policy);
    std::vector<size_t> creeps;
    int64_t now = 0;
    for (size_t i = 0; i < test.readings.size(); ++i) {
      // The clock moves before the reading is added, so index 0 is at second 1. With readings 30
      // seconds apart, index 19 is at second 20 and index 20 at second 50.
      now += (i < 20 ? 1 : test.seconds_apart_after_20) * kSecond;
      if (detector.add(test.readings[i], now)) creeps.push_back(i);
    }
    EXPECT_EQ(creeps, test.creeps) << test.name;
  }
}

// Separates what start_over forgets from what it keeps. The run of high readings begins again from
// nothing, but the steady level of 20 has to survive: without it the 300s that follow could pass
// for a level that was high from the start.
TEST(LatencyCreepDetector, StartingOverNeedsAFullRunOfReadingsAgain) {
  LatencyCreepDetector detector({});
  int64_t now = 0;
  for (int i = 0; i < 20; ++i) detector.add(20, now += kSecond);
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(detector.add(300, now += kSecond));
  // The tenth high reading completes the run. The result carries both that reading and the level
  // it was judged against, which the guard's log line needs as well.
  const auto creep = detector.add(300, now += kSecond);
  ASSERT_TRUE(creep);
  EXPECT_EQ(creep->reading_ms, 300);
  EXPECT_EQ(creep->steady_ms, 20);
  detector.start_over();
  for (int i = 0; i < 9; ++i)
    EXPECT_FALSE(detector.add(300, now += kSecond)) << "reading " << i << " after starting over";
  EXPECT_TRUE(detector.add(300, now += kSecond));
}

// Cumulative jitter-buffer figures that grow by `hold_ms` per unit (and by
// the unit's transmission on top of that, from its first packet), 30 units a
// second, as a meter reports them.
class JitterBuffers {
 public:
  // Adds one second's worth of units to a stream that is given a hold. With nullopt the totals
  // stay as they were, so two successive calls show no unit emitted in between; that is how a case
  // expresses a missing reading.
  std::vector<JitterBufferFigures> next(std::optional<double> video_hold_ms, std::optional<double> audio_hold_ms,
                                        double video_transmission_ms = 0) {
    if (video_hold_ms) advance(video_, *video_hold_ms, video_transmission_ms);
    if (audio_hold_ms) advance(audio_, *audio_hold_ms, 0);
    return {video_, audio_};
  }
  // Public so that a test can replace a stream midway with one whose totals start elsewhere.
  JitterBufferFigures video_{"video", 90000, 1, 0, 0, {}, {}};
  JitterBufferFigures audio_{"audio", 48000, 2, 0, 0, {}, {}};

 private:
  // A hold of 20 ms with 400 ms of transmission adds 30 units, 12.6 s of delay and 0.6 s of hold:
  // 420 ms against 20 ms per unit. Keeping the two sums apart lets a case check that slow arrival
  // alone is not taken for a creep.
  static void advance(JitterBufferFigures &figures, double hold_ms, double transmission_ms) {
    figures.emitted_count += 30;
    figures.total_delay_seconds += 30 * (hold_ms + transmission_ms) / 1000;
    figures.total_hold_seconds += 30 * hold_ms / 1000;
  }
};

// The latencies the receiver gives its jitter buffers.
constexpr unsigned kVideoLatencyMs = 100;
constexpr unsigned kAudioLatencyMs = 60;

struct GuardReading {
  // An empty value means no reading of that figure in this second. The skew is video minus audio:
  // negative when the picture is late, positive when the sound is.
  std::optional<double> video_ms, audio_ms, skew_ms;
  double video_transmission_ms = 0;
};

struct GuardCase {
  const char *name;
  std::vector<GuardReading> readings;  // one a second
  // (reading index, figure, stream that catches up)
  std::vector<std::tuple<size_t, std::string, LatencyCreepGuard::Stream>> corrections;
};

// The steady part is 20 ms of video, 30 ms of audio and 10 ms of skew. A case's `then` repeats
// those numbers for the figures that should stay quiet, so only the changed one can cause a
// correction.
std::vector<GuardReading> steady_then(size_t steady, GuardReading then, size_t count) {
  std::vector<GuardReading> readings(steady, GuardReading{20, 30, 10});
  readings.insert(readings.end(), count, then);
  return readings;
}

TEST(LatencyCreepGuard, MakesTheStreamBehindACreptFigureCatchUpAtMostOnceInTenSeconds) {
  using Stream = LatencyCreepGuard::Stream;
  // A lasting cause is corrected at 29, 39 and 49, ten readings apart. The quiet video and audio
  // cases read 120 and 90 ms, above the buffers' latencies of 100 and 60, so the guard has to
  // tolerate somewhat more than the bare latency. A skew of -250 matches the most that the
  // lip-sync matcher's table holds sound back.
  const std::vector<GuardCase> cases = {
      {"all steady: nothing", steady_then(30, {20, 30, 10}, 30), {}},
      {"the video buffer's delay: the picture drops to the newest frame",
       steady_then(20, {400, 30, 10}, 10),
       {{29, "videoJB", Stream::kVideo}}},
      {"the audio buffer's delay: the sound resynchronises",
       steady_then(20, {20, 200, 10}, 10),
       {{29, "audioJB", Stream::kAudio}}},
      {"a skew that shows the picture late: the picture catches up",
       steady_then(20, {20, 30, -600}, 10),
       {{29, "avSkew(video-audio)", Stream::kVideo}}},
      {"a skew that shows the sound late: the sound catches up",
       steady_then(20, {20, 30, 600}, 10),
       {{29, "avSkew(video-audio)", Stream::kAudio}}},
      {"a skew the sound's hold can match is no creep", steady_then(20, {20, 30, -250}, 20), {}},
      {"two figures at once: one correction, the video buffer's",
       steady_then(20, {400, 30, -600}, 10),
       {{29, "videoJB", Stream::kVideo}}},
      {"a cause that stays: a correction every ten seconds, no more",
       steady_then(20, {400, 30, 10}, 30),
       {{29, "videoJB", Stream::kVideo}, {39, "videoJB", Stream::kVideo}, {49, "videoJB", Stream::kVideo}}},
      {"no readings of a kind (no frames left the buffer) judge nothing",
       steady_then(20, {std::nullopt, std::nullopt, std::nullopt}, 20),
       {}},
      {"the video buffer waiting out its latency for lost packets is no creep", steady_then(20, {120, 30, 10}, 20), {}},
      {"the audio buffer at its latency is no creep", steady_then(20, {20, 90, 10}, 20), {}},
      {"large frames slow to arrive: their own transmission is no delay", steady_then(20, {20, 30, 10, 400}, 20), {}},
  };
  for (const auto &test : cases) {
    LatencyCreepGuard guard(kVideoLatencyMs, kAudioLatencyMs);
    JitterBuffers buffers;
    std::vector<std::tuple<size_t, std::string, Stream>> corrections;
    for (size_t i = 0; i < test.readings.size(); ++i) {
      const auto &reading = test.readings[i];
      // The guard gets running totals, not the table's milliseconds, and has to derive the reading
      // from the growth since the previous call. Calls must therefore come in time order, here at
      // seconds 1, 2, 3 and so on.
      const auto verdict =
          guard.add_reading(buffers.next(reading.video_ms, reading.audio_ms, reading.video_transmission_ms),
                            reading.skew_ms, static_cast<int64_t>(i + 1) * kSecond);
      if (verdict.correction) corrections.emplace_back(i, verdict.correction->figure, verdict.correction->stream);
    }
    EXPECT_EQ(corrections, test.corrections) << test.name;
  }
}

TEST(LatencyCreepGuard, SaysWhatItSawBeforeAndAfterCatchingUp) {
  LatencyCreepGuard guard(kVideoLatencyMs, kAudioLatencyMs);
  JitterBuffers buffers;
  int64_t now = 0;
  // Audio and skew stay at their steady values, so only the video figure can creep.
  auto read = [&](double video_ms) { return guard.add_reading(buffers.next(video_ms, 30), 10, now += kSecond); };
  for (int i = 0; i < 20; ++i) read(20);
  LatencyCreepGuard::Verdict verdict;
  // Stops at the first correction so that a later verdict does not overwrite it. The limit of ten
  // also requires the correction to come within the first full run.
  for (int i = 0; i < 10 && !verdict.correction; ++i) verdict = read(400);
  ASSERT_TRUE(verdict.correction);
  EXPECT_EQ(correction_line(*verdict.correction),
            "[PlumoReceiver][latency] videoJB crept to 400ms (steady 20ms); dropping to the newest frame");
  // Adds 0.75 s over 30 frames, which is 25 ms. The outcome is due on this first reading after the
  // correction and pairs it with the 400 ms that set the correction off.
  const auto after = read(25);
  EXPECT_FALSE(after.correction);
  ASSERT_TRUE(after.outcome);
  EXPECT_EQ(outcome_line(*after.outcome), "[PlumoReceiver][latency] videoJB after catching up: 400ms -> 25ms");
  EXPECT_FALSE(read(25).outcome) << "said once";
}

TEST(LatencyCreepGuard, ANewStreamOfAKindStartsItsDelayReadingsAfresh) {
  LatencyCreepGuard guard(kVideoLatencyMs, kAudioLatencyMs);
  JitterBuffers buffers;
  int64_t now = 0;
  for (int i = 0; i < 20; ++i) guard.add_reading(buffers.next(20, 30), 10, now += kSecond);
  // A replaced sender starts its counts from nothing: the difference from the
  // old stream's totals is no reading.
  buffers.video_ = JitterBufferFigures{"video", 90000, 7, 1000.0, 30, {}, {}, 1000.0};
  // Ten readings make a full run, enough for a wrong figure to show. Averaging the new stream's
  // totals instead of their growth would give 1000.6 s over 60 frames, about 16.7 s per frame, on
  // the first pass.
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(guard.add_reading(buffers.next(20, 30), 10, now += kSecond).correction) << i;
  }
}

}  // namespace
}  // namespace plumo::gst
