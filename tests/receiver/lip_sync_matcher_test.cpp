// How long sound or the picture is held back to keep them together, as the
// table of skew readings (video minus audio, ms) reads.
#include "receiver/sdk/gst/lip_sync_matcher.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace plumo::gst {
namespace {

using Held = std::tuple<size_t, int, int>;  // (reading index, sound hold, picture hold)

// Plays rows of skew readings into a LipSyncMatcher and records each change of hold with the index
// of the reading that caused it. The readings are fixed in advance and do not react to the holds,
// so a row must give the skew as it would be measured with the current hold in force. Changes fall
// on every seventh reading at the earliest: 6, 13, 20.
struct MatchCase {
  const char *name;
  std::vector<double> readings;
  std::vector<Held> changes;
};

std::vector<double> repeated(std::initializer_list<std::pair<size_t, double>> runs) {
  std::vector<double> readings;
  for (const auto &[count, skew] : runs) readings.insert(readings.end(), count, skew);
  return readings;
}

TEST(LipSyncMatcher, HoldsBackWhicheverComesFirstSoThatSoundTrailsThePictureSlightlyAndNeverLeads) {
  // The even runs show the sums. Sound aims to trail by 15 ms: a skew of -60 gives a hold of 75,
  // and 60 under that hold brings it down to 75 - 60 + 15 = 30. A held picture aims for a trail of
  // 35 ms: 100 gives 65, and 10 under a hold of 35 leaves 35 + 10 - 35 = 10.
  const std::vector<MatchCase> cases = {
      {"sound leads a slow picture: held back by the lead plus the target",
       {-80, -85, -200, -75, -80, -90, -70},
       {{6, 90, 0}}},
      {"trailing within the band: left alone", {0, 5, 30, 20, 10, 25, 1}, {}},
      {"one wild reading either way moves nothing", {10, -300, 10, 10, 10, 10, 400}, {}},
      {"readings that disagree (a struggling display) move nothing", {-300, 200, -250, 150, -100, 250, 0}, {}},
      {"six readings decide nothing", repeated({{6, -100}}), {}},
      {"the sound's hold comes down when the picture speeds up, after seven new readings",
       repeated({{7, -60}, {7, 60}}),
       {{6, 75, 0}, {13, 30, 0}}},
      {"a stalled picture holds sound back in steps, up to the ceiling",
       repeated({{21, -1000}}),
       {{6, 100, 0}, {13, 200, 0}, {20, 250, 0}}},
      {"sound trailing within what viewers accept, nothing held: left alone", {35, 44, 38, 41, 36, 39, 60}, {}},
      {"sound trailing too far: the picture waits, to the picture's target", repeated({{7, 100}}), {{6, 0, 65}}},
      {"a picture hold that brought the trail into its band is kept", repeated({{7, 70}, {14, 30}}), {{6, 0, 35}}},
      {"the picture's hold shrinks as the sound catches up, then gives way to the sound's",
       repeated({{7, 70}, {7, 10}, {7, -20}}),
       {{6, 0, 35}, {13, 0, 10}, {20, 25, 0}}},
      {"a sound far behind holds the picture back no further than its ceiling", repeated({{14, 400}}), {{6, 0, 100}}},
  };
  for (const auto &test : cases) {
    LipSyncMatcher matcher;
    std::vector<Held> changes;
    for (size_t i = 0; i < test.readings.size(); ++i) {
      if (const auto change = matcher.add_skew(test.readings[i])) {
        changes.emplace_back(i, change->after.sound_ms, change->after.picture_ms);
        EXPECT_TRUE(change->after.sound_ms == 0 || change->after.picture_ms == 0) << test.name;
      }
    }
    EXPECT_EQ(changes, test.changes) << test.name;
    // A row without changes must end with both holds at zero, as the matcher starts.
    const auto last = changes.empty() ? Held{0, 0, 0} : changes.back();
    EXPECT_EQ(matcher.holds(), (LipSyncMatcher::Holds{std::get<1>(last), std::get<2>(last)})) << test.name;
  }
}

}  // namespace
}  // namespace plumo::gst
