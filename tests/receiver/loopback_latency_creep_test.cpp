// A picture that falls behind on the real stack: when decoding takes longer
// than the sender's frame interval, frames pile up in the video jitter buffer
// and the delay grows for as long as that lasts. The receiver must notice and
// drop to the newest frame, say so with the delay before and after, and ask
// for the key frame that the frames after the dropped ones need.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <regex>
#include <utility>

#include "log_capture.h"
#include "loopback_session.h"

namespace plumo::testing {
namespace {

using namespace std::chrono_literals;

// (before, after) of the first "videoJB after catching up" line.
std::optional<std::pair<double, double>> video_catch_up(const LogCapture &log) {
  static const std::regex pattern(R"(videoJB after catching up: (-?[0-9]+)ms -> (-?[0-9]+)ms)");
  for (const auto &line : log.lines()) {
    std::smatch match;
    if (std::regex_search(line, match, pattern)) return std::make_pair(std::stod(match[1]), std::stod(match[2]));
  }
  return std::nullopt;
}

TEST(LoopbackLatencyCreep, APictureThatFallsBehindDropsToTheNewestFrame) {
  LogCapture log;
  LoopbackSession session(SentVideoCodec::kH264);
  ASSERT_TRUE(wait_until([&] { return session.layer->decoded_frames() >= 30; }, 20s));
  // The guard judges only against the levels it learnt while all was well.
  ASSERT_TRUE(wait_until([&] { return !log.starting_with("[PlumoReceiver][latency] steady levels:").empty(); }, 60s))
      << "the steady levels were never learnt";

  // 30 frames a second that take 50 ms each: half a second more behind every second.
  const unsigned requests_before = session.sender->key_frame_requests();
  session.layer->take_per_frame(50ms);
  EXPECT_TRUE(wait_until([&] { return video_catch_up(log).has_value(); }, 90s)) << "no catch-up";
  session.layer->take_per_frame(0ms);
  const int decoded = session.layer->decoded_frames();
  EXPECT_FALSE(log.starting_with("[PlumoReceiver][latency] videoJB crept to").empty());
  if (const auto catch_up = video_catch_up(log)) {
    EXPECT_GT(catch_up->first, 500) << "seconds of backlog before";
    EXPECT_LT(catch_up->second, catch_up->first / 2) << "the backlog is gone after";
  }
  EXPECT_TRUE(wait_until([&] { return session.layer->decoded_frames() >= decoded + 30; }, 20s))
      << "the picture goes on";
  EXPECT_GT(session.sender->key_frame_requests(), requests_before) << "the catch-up dropped frames";
  for (const auto &line : log.lines()) {
    if (HasFailure() || line.find("crept") != std::string::npos || line.find("catching up") != std::string::npos ||
        line.find("steady levels") != std::string::npos) {
      std::cerr << line << "\n";
    }
  }
}

}  // namespace
}  // namespace plumo::testing
