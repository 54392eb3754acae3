// How long sound or the picture is held back to keep them together, as the
// table of skew readings (video minus audio, ms) reads.
#include "receiver/sdk/gst/timing/lip_sync_matcher.h"

#include <gtest/gtest.h>

#include <string>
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

// Feeds the readings one by one; answers every change of the holds.
std::vector<Held> changes_for(const std::vector<double> &readings, const char *name) {
  LipSyncMatcher matcher;
  std::vector<Held> changes;
  for (size_t i = 0; i < readings.size(); ++i) {
    if (const auto change = matcher.add_skew(readings[i])) {
      changes.emplace_back(i, change->after.sound_ms, change->after.picture_ms);
      EXPECT_TRUE(change->after.sound_ms == 0 || change->after.picture_ms == 0) << name;
    }
  }
  const auto last = changes.empty() ? Held{0, 0, 0} : changes.back();
  EXPECT_EQ(matcher.holds(), (LipSyncMatcher::Holds{std::get<1>(last), std::get<2>(last)})) << name;
  return changes;
}

// A steady skew, nothing held yet: sound ahead of the picture waits until it
// trails slightly; sound behind waits for nothing up to 125 ms, and beyond
// that the picture waits by the excess only.
TEST(LipSyncMatcher, ASteadySkewHoldsSoundWhenItLeadsAndThePictureOnlyByATrailBeyond125Ms) {
  struct SteadyCase {
    double skew_ms;
    int sound_ms;
    int picture_ms;
  };
  const std::vector<SteadyCase> cases = {
      {-60, 75, 0}, {-45, 60, 0}, {-5, 20, 0},  {0, 0, 0},    {53, 0, 0},
      {110, 0, 0},  {125, 0, 0},  {140, 0, 15}, {200, 0, 75}, {300, 0, 100},
  };
  for (const auto &test : cases) {
    const std::string name = "steady skew " + std::to_string(test.skew_ms);
    const auto changes = changes_for(repeated({{LipSyncMatcher::kReadings, test.skew_ms}}), name.c_str());
    const std::vector<Held> expected =
        test.sound_ms == 0 && test.picture_ms == 0
            ? std::vector<Held>{}
            : std::vector<Held>{{LipSyncMatcher::kReadings - 1, test.sound_ms, test.picture_ms}};
    EXPECT_EQ(changes, expected) << name;
  }
}

TEST(LipSyncMatcher, HoldsMoveOnlyWhenNearlyAllReadingsAgreeAndFollowTheSkewAsItChanges) {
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
      {"sound trailing, all but one reading within what viewers do not notice: left alone",
       {53, 124, 90, 110, 70, 100, 300},
       {}},
      {"a picture hold that brought the trail into its band is kept", repeated({{7, 160}, {14, 118}}), {{6, 0, 35}}},
      {"the picture's hold shrinks as the sound catches up, then gives way to the sound's",
       repeated({{7, 160}, {7, 100}, {7, -20}}),
       {{6, 0, 35}, {13, 0, 10}, {20, 25, 0}}},
      {"the picture is let go once the sound no longer trails beyond the bound unheld",
       repeated({{7, 140}, {7, 100}}),
       {{6, 0, 15}, {13, 0, 0}}},
      {"a picture hold grows as the sound falls further behind",
       repeated({{7, 140}, {7, 160}}),
       {{6, 0, 15}, {13, 0, 50}}},
      {"a sound far behind holds the picture back no further than its ceiling", repeated({{14, 400}}), {{6, 0, 100}}},
  };
  for (const auto &test : cases) EXPECT_EQ(changes_for(test.readings, test.name), test.changes) << test.name;
}

}  // namespace
}  // namespace plumo::gst
