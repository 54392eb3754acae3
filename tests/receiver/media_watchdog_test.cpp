// The media watchdog's verdicts over time, as tables of steps: each step
// moves the clock, sets the packet counts, may decode a frame, and lists
// what the watchdog must find at that moment.
#include "receiver/media_watchdog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace plumo {
namespace {

using Verdict = MediaWatchdog::Verdict;

// One moment in a scenario. `at_ms` counts from the scenario's start, not from the step before.
// The two packet counts are running totals, so a step that repeats the previous numbers stands for
// silence, and one that raises them stands for arriving media.
struct Step {
  int at_ms;
  uint64_t packets;
  uint64_t video_packets;
  bool frame_decoded;
  // In the order found; an empty list means the watchdog must say nothing at this moment.
  std::vector<Verdict> expected;
};

struct Scenario {
  std::string name;
  std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the scenario's name in place of
// its raw bytes.
void PrintTo(const Scenario &scenario, std::ostream *out) { *out << scenario.name; }

// Turns verdicts into text so that a failed comparison can be read. Each verdict adds its own ";
// ", so order and repeats show up, and an empty list gives an empty text.
std::string text(const std::vector<Verdict> &verdicts) {
  // Indexed by the verdict's numeric value, so the names must stay in the enum's order and a new
  // verdict needs an entry here.
  static const char *kNames[] = {"key frame (silence)", "disconnected", "resumed", "key frame (frozen)"};
  std::string joined;
  for (auto verdict : verdicts) joined += std::string(kNames[static_cast<int>(verdict)]) + "; ";
  return joined;
}

class MediaWatchdogScenarios : public ::testing::TestWithParam<Scenario> {};

TEST_P(MediaWatchdogScenarios, FindsWhatTheTableSays) {
  // One watchdog lives through the whole table, because a finding depends on the steps before it.
  MediaWatchdog watchdog;
  // An hour past the clock's zero, so that step 0 differs from a default-constructed time point.
  const auto start = MediaWatchdog::TimePoint{} + std::chrono::hours(1);
  for (const auto &step : GetParam().steps) {
    const auto now = start + std::chrono::milliseconds(step.at_ms);
    // The frame is reported before the check, so it already counts in the check made at the same
    // instant.
    if (step.frame_decoded) watchdog.frame_decoded(now);
    std::vector<Verdict> found;
    for (const auto &finding : watchdog.check(now, sdk::MediaCounters{step.packets, step.video_packets})) {
      found.push_back(finding.verdict);
    }
    EXPECT_EQ(text(found), text(step.expected)) << "at " << step.at_ms << " ms";
  }
}

// Silence runs from the last change of the counts. With the last new packet at 0 ms, 999 says
// nothing, 1000 asks for a key frame and 3000 reports disconnected. When packets come again until
// 2500, the next request is due at 3500. Without any picture yet, the second runs from the first
// video packet: 500 leads to 1500. Scenario names become test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, MediaWatchdogScenarios,
    ::testing::Values(
        Scenario{"NothingBeforeTheFirstPacket",
                 {{0, 0, 0, false, {}}, {5000, 0, 0, false, {}}, {60000, 0, 0, false, {}}}},
        Scenario{"SteadyMediaIsLeftAlone",
                 {{0, 10, 5, true, {}}, {500, 20, 10, true, {}}, {1000, 30, 15, true, {}}, {1500, 40, 20, true, {}}}},
        Scenario{"SilenceAsksForAKeyFrameThenReportsDisconnectedOnce",
                 {{0, 10, 5, true, {}},
                  {999, 10, 5, false, {}},
                  {1000, 10, 5, false, {Verdict::kRequestKeyFrameForSilence}},
                  {2000, 10, 5, false, {}},
                  {3000, 10, 5, false, {Verdict::kReportDisconnected}},
                  {9000, 10, 5, false, {}}}},
        Scenario{"MediaBackBeforeDisconnectedReportsNothing",
                 {{0, 10, 5, true, {}},
                  {1000, 10, 5, false, {Verdict::kRequestKeyFrameForSilence}},
                  {2000, 20, 10, true, {}},
                  {2500, 30, 15, true, {}},
                  {3500, 30, 15, false, {Verdict::kRequestKeyFrameForSilence}}}},
        Scenario{"MediaBackAfterDisconnectedReportsResumedOnce",
                 {{0, 10, 5, true, {}},
                  {1000, 10, 5, false, {Verdict::kRequestKeyFrameForSilence}},
                  {3000, 10, 5, false, {Verdict::kReportDisconnected}},
                  {8000, 11, 6, false, {Verdict::kReportMediaResumed}},
                  {8500, 20, 10, true, {}},
                  {9000, 30, 15, true, {}}}},
        Scenario{"AudioAloneKeepsTheSessionAliveAndNeedsNoPicture",
                 {{0, 10, 0, false, {}}, {2000, 20, 0, false, {}}, {4000, 30, 0, false, {}}}},
        Scenario{"FrozenPictureWhileVideoArrivesAsksOncePerSecond",
                 {{0, 10, 5, true, {}},
                  {500, 20, 10, false, {}},
                  {1000, 30, 15, false, {Verdict::kRequestKeyFrameForFrozenPicture}},
                  {1500, 40, 20, false, {}},
                  {2000, 50, 25, false, {Verdict::kRequestKeyFrameForFrozenPicture}},
                  {2250, 60, 30, true, {}},
                  {3000, 70, 35, true, {}}}},
        Scenario{"FirstPictureGetsASecondFromTheFirstVideoPacket",
                 {{0, 10, 0, false, {}},
                  {500, 20, 5, false, {}},
                  {1400, 30, 10, false, {}},
                  {1500, 40, 15, false, {Verdict::kRequestKeyFrameForFrozenPicture}}}},
        Scenario{"AFrozenPictureOfASilentPhoneIsSilenceNotAFreeze",
                 {{0, 10, 5, true, {}},
                  {1000, 10, 5, false, {Verdict::kRequestKeyFrameForSilence}},
                  {2000, 10, 5, false, {}}}}),
    [](const auto &info) { return info.param.name; });

}  // namespace
}  // namespace plumo
