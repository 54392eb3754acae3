// How long sound is held back to stay with the picture, as the table of
// skew readings (video minus audio, ms) reads.
#include "receiver/sdk/gst/audio_delay_matcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace plumo::gst {
namespace {

struct MatchCase {
  const char *name;
  std::vector<double> readings;
  std::vector<std::pair<size_t, int>> changes;  // (reading index, new hold)
};

TEST(AudioDelayMatcher, HoldsSoundBackSoThatItTrailsThePictureSlightlyAndNeverLeads) {
  const std::vector<MatchCase> cases = {
      {"sound leads a slow picture: held back by the lead plus the target",
       {-80, -85, -200, -75, -80, -90, -70},
       {{6, 90}}},
      {"trailing within the band: left alone", {0, 5, 30, 20, 10, 25, 1}, {}},
      {"one wild reading either way moves nothing", {10, -300, 10, 10, 10, 10, 400}, {}},
      {"readings that disagree (a struggling display) move nothing", {-300, 200, -250, 150, -100, 250, 0}, {}},
      {"six readings decide nothing", {-100, -100, -100, -100, -100, -100}, {}},
      {"the hold comes down when the picture speeds up, after seven new readings",
       {-60, -60, -60, -60, -60, -60, -60, 60, 60, 60, 60, 60, 60, 60},
       {{6, 75}, {13, 30}}},
      {"sound trailing with nothing held stays as it is", {100, 100, 100, 100, 100, 100, 100}, {}},
      {"a stalled picture holds sound back in steps, up to the ceiling",
       std::vector<double>(21, -1000),
       {{6, 100}, {13, 200}, {20, 250}}},
  };
  for (const auto &test : cases) {
    AudioDelayMatcher matcher;
    std::vector<std::pair<size_t, int>> changes;
    for (size_t i = 0; i < test.readings.size(); ++i) {
      if (const auto change = matcher.add_skew(test.readings[i])) changes.emplace_back(i, change->hold_ms);
    }
    EXPECT_EQ(changes, test.changes) << test.name;
    EXPECT_EQ(matcher.hold_ms(), changes.empty() ? 0 : changes.back().second) << test.name;
  }
}

}  // namespace
}  // namespace plumo::gst
