// A receiver on the real GStreamer stack against a GStreamer sending peer on
// loopback: it must connect, report both tracks, decode frames into its layer
// and log real jitter-buffer figures, for each video codec a phone may send.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <set>
#include <thread>

#include "log_capture.h"
#include "loopback_session.h"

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
      10s));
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

INSTANTIATE_TEST_SUITE_P(VideoCodecs, LoopbackIntegration,
                         ::testing::Values(SentVideoCodec::kH264, SentVideoCodec::kVp8),
                         [](const auto &info) { return codec_name(info.param); });

}  // namespace
}  // namespace plumo::testing
