// A receiver on the real GStreamer stack against a GStreamer sending peer on
// loopback: it must connect, report both tracks, decode frames into its layer
// and log real jitter-buffer figures, for each video codec a phone may send;
// and its audio-video skew must count the time frames take to reach the
// screen, which the sound then waits for, and the time sound takes to reach
// the ear, which the picture waits for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <set>
#include <thread>

#include "log_capture.h"
#include "loopback_session.h"
#include "receiver/sdk/gst/timing/lip_sync_matcher.h"

namespace plumo::testing {
namespace {

using namespace std::chrono_literals;

// audioJB and videoJB of a latency line; nullopt for other lines.
std::optional<std::pair<double, double>> jitter_buffer_delays(const std::string &line) {
  static const std::regex pattern(R"(audioJB=(-?[0-9.]+)ms videoJB=(-?[0-9.]+)ms)");
  std::smatch match;
  if (!std::regex_search(line, match, pattern)) return std::nullopt;
  return std::make_pair(std::stod(match[1]), std::stod(match[2]));
}

// avSkew(video-audio) of a latency line; nullopt while unknown or for other lines.
std::optional<double> av_skew(const std::string &line) {
  static const std::regex pattern(R"(avSkew\(video-audio\)=(-?[0-9]+)ms)");
  std::smatch match;
  if (!std::regex_search(line, match, pattern)) return std::nullopt;
  return std::stod(match[1]);
}

// The median of the first `count` skews the receiver logs from now on;
// nullopt when they do not come in time.
std::optional<double> median_logged_skew(LogCapture &log, PlumoReceiver &receiver, size_t count) {
  const size_t logged_before = log.lines().size();
  std::vector<double> skews;
  wait_until(
      [&] {
        receiver.log_stats();
        std::this_thread::sleep_for(100ms);
        skews.clear();
        const auto lines = log.lines();
        for (size_t i = logged_before; i < lines.size(); ++i) {
          if (auto skew = av_skew(lines[i])) skews.push_back(*skew);
        }
        return skews.size() >= count;
      },
      30s);
  if (skews.size() < count) return std::nullopt;
  skews.resize(count);
  std::nth_element(skews.begin(), skews.begin() + count / 2, skews.end());
  return skews[count / 2];
}

// How long `held` ("Sound" or "Picture") is held back, from the newest line
// that says; 0 before any.
int logged_hold_ms(const LogCapture &log, const std::string &held) {
  const std::regex pattern("^\\[PlumoReceiver\\] " + held + " held back ([0-9]+) ms to stay with the ");
  int hold = 0;
  for (const auto &line : log.lines()) {
    std::smatch match;
    if (std::regex_search(line, match, pattern)) hold = std::stoi(match[1]);
  }
  return hold;
}

class LoopbackIntegration : public ::testing::TestWithParam<SentVideoCodec> {};

TEST_P(LoopbackIntegration, ConnectsReportsTracksDecodesAndMeasuresTheJitterBuffers) {
  LogCapture log;
  LoopbackSession session(GetParam());
  auto &layer = session.layer;
  auto &receiver = session.receiver;

  // webrtcbin may go from checking straight to completed; both mean the
  // media path is up.
  EXPECT_TRUE(wait_until([&] { return session.has_state("connected") || session.has_state("completed"); }, 20s));
  EXPECT_TRUE(wait_until([&] { return session.track_kinds().size() == 2; }, 20s));
  EXPECT_TRUE(wait_until([&] { return layer->decoded_frames() >= 30; }, 20s));
  EXPECT_EQ(layer->last_size(), std::make_pair(320, 240));

  // Both jitter buffers have let media through by now; their delays must be
  // measured figures, not the "unknown" -1.
  std::optional<std::pair<double, double>> delays;
  EXPECT_TRUE(wait_until(
      [&] {
        receiver->log_stats();
        std::this_thread::sleep_for(200ms);
        for (const auto &line : log.starting_with("[PlumoReceiver][latency] audioJB=")) {
          delays = jitter_buffer_delays(line);
        }
        return delays && delays->first >= 0 && delays->second >= 0;
      },
      // Statistics come from webrtcbin's own thread; on a loaded machine the
      // first measured figures took over 10 s.
      30s));
  ASSERT_TRUE(delays);
  // Averages since the start, start-up included; seconds of delay would mean
  // media piling up in the buffer. The bound leaves room for a loaded machine
  // (a run with both cores busy averaged just over one second).
  EXPECT_LT(delays->first, 3000);
  EXPECT_LT(delays->second, 3000);

  EXPECT_EQ(session.track_kinds(), (std::set<std::string>{"audio", "video"}));
  if (HasFailure()) {
    for (const auto &line : log.lines()) std::cerr << line << "\n";
  }
}

// The skew compares what is seen with what is heard: a screen that shows
// each frame later shows older pictures beside the same sound, which must
// then wait for them, by as much.
TEST(LoopbackPlayout, SoundWaitsForAPictureThatReachesTheScreenLate) {
  LogCapture log;
  LoopbackSession session(SentVideoCodec::kH264);
  session.layer->present_each_frame(0ms);
  ASSERT_TRUE(wait_until([&] { return session.layer->decoded_frames() >= 30; }, 20s));
  // Sender reports come every few seconds; the skew reads once both kinds have one.
  const auto prompt = median_logged_skew(log, *session.receiver, 5);
  ASSERT_TRUE(prompt) << "the skew never read";
  EXPECT_LT(std::abs(*prompt), 1000) << "sound and picture come from one sender within a second of each other";
  const int hold_before = logged_hold_ms(log, "Sound");

  constexpr int kDisplayDelayMs = 200;
  session.layer->present_each_frame(std::chrono::milliseconds(kDisplayDelayMs));
  // The hold grows in steps, each decided on several seconds of readings.
  EXPECT_TRUE(wait_until([&] { return logged_hold_ms(log, "Sound") >= hold_before + kDisplayDelayMs * 3 / 4; }, 60s));
  EXPECT_NEAR(logged_hold_ms(log, "Sound") - hold_before, kDisplayDelayMs, 80)
      << "the hold follows the picture's delay on the way to the screen";
  std::optional<double> settled;
  EXPECT_TRUE(wait_until(
      [&] {
        settled = median_logged_skew(log, *session.receiver, 5);
        return settled && *settled >= -30 && *settled <= 60;
      },
      40s))
      << "sound neither leads nor trails the late picture by much; last skew "
      << (settled ? std::to_string(*settled) : "n/a");
  if (HasFailure()) {
    for (const auto &line : log.lines()) std::cerr << line << "\n";
  }
}

// Sound that reaches the ear far later than the picture reaches the screen
// makes the picture wait for it, by no more than the trail beyond what viewers
// notice (125 ms), and the wait ends when the sound catches up.
TEST(LoopbackPlayout, PictureWaitsOnlyForSoundThatTrailsItBeyondWhatViewersNotice) {
  LogCapture log;
  LoopbackSession session(SentVideoCodec::kH264);
  session.layer->present_each_frame(0ms);
  ASSERT_TRUE(wait_until([&] { return session.layer->decoded_frames() >= 30; }, 20s));
  ASSERT_TRUE(median_logged_skew(log, *session.receiver, 5)) << "the skew never read";
  const int held_before = logged_hold_ms(log, "Picture");

  constexpr int kSoundDelayMs = 180;
  constexpr int kUnnoticedTrailMs = gst::LipSyncMatcher::kPictureHeldAboveMs;
  session.sender->delay_sound(std::chrono::milliseconds(kSoundDelayMs));
  EXPECT_TRUE(wait_until(
      [&] { return logged_hold_ms(log, "Picture") >= held_before + (kSoundDelayMs - kUnnoticedTrailMs) / 2; }, 60s))
      << "the picture waits for the late sound";
  std::optional<double> settled;
  EXPECT_TRUE(wait_until(
      [&] {
        settled = median_logged_skew(log, *session.receiver, 5);
        return settled && *settled >= gst::LipSyncMatcher::kPictureReleasedBelowMs - 30 &&
               *settled <= kUnnoticedTrailMs + 10;
      },
      40s))
      << "sound trails the held picture by about what viewers do not notice, not less (the picture waits no "
         "longer than it must); last skew "
      << (settled ? std::to_string(*settled) : "n/a");

  session.sender->delay_sound(0ms);
  EXPECT_TRUE(wait_until([&] { return logged_hold_ms(log, "Picture") <= held_before; }, 60s))
      << "the picture stops waiting once the sound is back on time";
  if (HasFailure()) {
    for (const auto &line : log.lines()) std::cerr << line << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(VideoCodecs, LoopbackIntegration,
                         ::testing::Values(SentVideoCodec::kH264, SentVideoCodec::kVp8),
                         [](const auto &info) { return codec_name(info.param); });

}  // namespace
}  // namespace plumo::testing
