// The decoder's time per frame: each frame that comes out is paired with the
// moment it went in by its timestamp; frames in parts count from their first
// part, frames the decoder dropped or that never went in are not counted.
#include "receiver/sdk/gst/timing/decode_time_meter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace plumo::gst {
namespace {

constexpr int64_t kMs = 1'000'000;

struct Event {
  bool in;  // into the decoder, else out of it
  int64_t timestamp;
  int64_t at_ms;
};

struct Case {
  const char *name;
  std::vector<Event> events;
  uint64_t frames;
  double decode_ms;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class DecodeTimeMeterTest : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeTimeMeterTest, SumsTheTimeOfEachFrameThatCameOut) {
  DecodeTimeMeter meter;
  for (const Event &event : GetParam().events) {
    if (event.in) {
      meter.frame_in(event.timestamp, event.at_ms * kMs);
    } else {
      meter.frame_out(event.timestamp, event.at_ms * kMs);
    }
  }
  const DecodeTimeMeter::Totals totals = meter.totals();
  EXPECT_EQ(totals.frames, GetParam().frames);
  EXPECT_NEAR(totals.decode_seconds * 1000, GetParam().decode_ms, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DecodeTimeMeterTest,
    ::testing::Values(Case{"EachFrameInThenOut", {{true, 1, 0}, {false, 1, 4}, {true, 2, 33}, {false, 2, 39}}, 2, 10},
                      Case{"AFrameInTwoPartsCountsFromItsFirst", {{true, 1, 0}, {true, 1, 2}, {false, 1, 5}}, 1, 5},
                      Case{"ADroppedFrameIsForgottenWhenALaterOneComesOut",
                           {{true, 1, 0}, {true, 2, 33}, {false, 2, 40}, {false, 1, 41}},
                           1,
                           7},
                      Case{"AFrameThatNeverWentInIsNotCounted", {{false, 7, 10}}, 0, 0},
                      Case{"AFrameComingOutTwiceCountsOnce", {{true, 1, 0}, {false, 1, 3}, {false, 1, 9}}, 1, 3}),
    [](const ::testing::TestParamInfo<Case> &info) { return info.param.name; });

TEST(DecodeTimeMeter, ForgetsTheOldestFramesThatNeverCameOut) {
  DecodeTimeMeter meter;
  meter.frame_in(0, 0);
  for (int64_t timestamp = 1; timestamp <= 100; ++timestamp) meter.frame_in(timestamp, timestamp * kMs);
  meter.frame_out(0, 200 * kMs);
  meter.frame_out(100, 103 * kMs);
  EXPECT_EQ(meter.totals().frames, 1u);
  EXPECT_NEAR(meter.totals().decode_seconds, 0.003, 1e-9);
}

}  // namespace
}  // namespace plumo::gst
