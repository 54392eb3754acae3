// The media watchdog's verdicts over time, as tables of steps: each step
// moves the clock, sets the packet counts (media packets, video among them,
// and everything heard on the transport, reports included), may decode a
// frame, and lists what the watchdog must find at that moment.
#include "receiver/media_watchdog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace plumo {
namespace {

using Verdict = MediaWatchdog::Verdict;

// The input and outcome of one check() call. Each count includes the one before it, so a row keeps
// to video_packets <= packets <= transport_arrivals.
struct Step {
  // Counted from the scenario's start, not from the step before, and rising from row to row.
  int at_ms;
  // A running total: the same number as in the row before means that nothing came in between.
  uint64_t packets;
  uint64_t video_packets;
  // Can rise while the other two stand still, as when a report comes alone (10, 5, 10 and then 10,
  // 5, 11). That is enough to end a silence.
  uint64_t transport_arrivals;
  bool frame_decoded;
  // The full list in order: an extra, absent or swapped verdict fails the step, and an empty list
  // demands that nothing is found.
  std::vector<Verdict> expected;
};

struct Scenario {
  // Also becomes part of the test's name, so it must be unique in the table and made of letters
  // and digits only, as GoogleTest requires.
  std::string name;
  std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Scenario's namespace.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const Scenario &scenario, std::ostream *out) { *out << scenario.name; }

std::string text(const std::vector<Verdict> &verdicts) {
  // Indexed by the enum's value: the names must stand in the order of Verdict, and a new verdict
  // needs its entry here too.
  static const char *kNames[] = {"key frame (silence)", "disconnected", "resumed", "key frame (frozen)"};
  std::string joined;
  for (auto verdict : verdicts) joined += std::string(kNames[static_cast<int>(verdict)]) + "; ";
  return joined;
}

class MediaWatchdogScenarios : public ::testing::TestWithParam<Scenario> {};

// One watchdog lives through all steps of a scenario, so a verdict depends on the rows above it.
// No real time passes, since check() is handed the moment to judge.
TEST_P(MediaWatchdogScenarios, FindsWhatTheTableSays) {
  MediaWatchdog watchdog;
  // An hour past the clock's epoch, so that a step at 0 ms never equals a default TimePoint.
  const auto start = MediaWatchdog::TimePoint{} + std::chrono::hours(1);
  for (const auto &step : GetParam().steps) {
    const auto now = start + std::chrono::milliseconds(step.at_ms);
    // Told before check(), so that the frame counts towards this step's verdicts and not only the
    // next one's.
    if (step.frame_decoded) watchdog.frame_decoded();
    std::vector<Verdict> found;
    for (const auto &finding :
         watchdog.check(now, sdk::MediaCounters{step.packets, step.video_packets, step.transport_arrivals})) {
      found.push_back(finding.verdict);
    }
    // Compared as text so that a failure shows names rather than enum numbers. EXPECT lets the
    // later steps run on after a mismatch.
    EXPECT_EQ(text(found), text(step.expected)) << "at " << step.at_ms << " ms";
  }
}

// Silence runs from the last rise in transport arrivals: the key frame request is due after 2000
// ms (1999 is too early) and the disconnect after 3000 ms, so media last seen at 2750 ms gives the
// request at 4750 ms. A check that comes late can find both at once. A frozen picture needs video
// still arriving and 1000 ms without a decoded frame. After a long gap in the video that second
// starts at its return: back at 10000 ms, the request comes at 11000 ms, although the last picture
// dates from 0 ms.
INSTANTIATE_TEST_SUITE_P(
    Table, MediaWatchdogScenarios,
    ::testing::Values(
        Scenario{"NothingBeforeTheFirstPacket",
                 {{0, 0, 0, 0, false, {}}, {5000, 0, 0, 0, false, {}}, {60000, 0, 0, 0, false, {}}}},
        Scenario{"SteadyMediaIsLeftAlone",
                 {{0, 10, 5, 10, true, {}},
                  {500, 20, 10, 20, true, {}},
                  {1000, 30, 15, 30, true, {}},
                  {1500, 40, 20, 40, true, {}}}},
        Scenario{"SilenceAsksForAKeyFrameThenReportsDisconnectedOnce",
                 {{0, 10, 5, 10, true, {}},
                  {1999, 10, 5, 10, false, {}},
                  {2000, 10, 5, 10, false, {Verdict::kRequestKeyFrameForSilence}},
                  {2500, 10, 5, 10, false, {}},
                  {3000, 10, 5, 10, false, {Verdict::kReportDisconnected}},
                  {9000, 10, 5, 10, false, {}}}},
        Scenario{"MediaBackBeforeDisconnectedReportsNothing",
                 {{0, 10, 5, 10, true, {}},
                  {2000, 10, 5, 10, false, {Verdict::kRequestKeyFrameForSilence}},
                  {2500, 20, 10, 20, true, {}},
                  {2750, 30, 15, 30, true, {}},
                  {4750, 30, 15, 30, false, {Verdict::kRequestKeyFrameForSilence}}}},
        Scenario{"MediaBackAfterDisconnectedReportsResumedOnce",
                 {{0, 10, 5, 10, true, {}},
                  {2000, 10, 5, 10, false, {Verdict::kRequestKeyFrameForSilence}},
                  {3000, 10, 5, 10, false, {Verdict::kReportDisconnected}},
                  {8000, 11, 6, 11, false, {Verdict::kReportMediaResumed}},
                  {8500, 20, 10, 20, true, {}},
                  {9000, 30, 15, 30, true, {}}}},
        Scenario{"AReportAloneAfterDisconnectedIsTheSenderBack",
                 {{0, 10, 5, 10, true, {}},
                  {3000, 10, 5, 10, false, {Verdict::kRequestKeyFrameForSilence, Verdict::kReportDisconnected}},
                  {6000, 10, 5, 11, false, {Verdict::kReportMediaResumed}},
                  {7000, 10, 5, 12, false, {}}}},
        Scenario{"AudioAloneKeepsTheSessionAliveAndNeedsNoPicture",
                 {{0, 10, 0, 10, false, {}}, {2000, 20, 0, 20, false, {}}, {4000, 30, 0, 30, false, {}}}},
        Scenario{"AStillPictureWithoutSoundIsKeptAliveByTheSendersReports",
                 {{0, 10, 5, 10, true, {}},
                  {1500, 10, 5, 11, false, {}},
                  {3000, 10, 5, 12, false, {}},
                  {4000, 10, 5, 13, false, {}},
                  {5500, 10, 5, 14, false, {}},
                  {7000, 10, 5, 15, false, {}},
                  {8500, 10, 5, 16, false, {}},
                  {10000, 10, 5, 17, false, {}}}},
        Scenario{"VideoAfterAPauseIsMeasuredFromItsReturnNotFromThePictureBefore",
                 {{0, 10, 5, 10, true, {}},
                  {1500, 10, 5, 11, false, {}},
                  {3000, 10, 5, 12, false, {}},
                  {4500, 10, 5, 13, false, {}},
                  {10000, 20, 10, 23, false, {}},
                  {10250, 30, 15, 33, true, {}},
                  {10500, 40, 20, 43, true, {}}}},
        Scenario{"VideoAfterAPauseThatShowsNoPictureGetsOneSecond",
                 {{0, 10, 5, 10, true, {}},
                  {1500, 10, 5, 11, false, {}},
                  {10000, 20, 10, 21, false, {}},
                  {10750, 30, 15, 31, false, {}},
                  {11000, 40, 20, 41, false, {Verdict::kRequestKeyFrameForFrozenPicture}}}},
        Scenario{"APictureThatChangesOnlyNowAndThenIsNeverFrozen",
                 {{0, 10, 5, 10, true, {}},
                  {250, 10, 5, 10, false, {}},
                  {1250, 20, 10, 20, false, {}},
                  {1500, 20, 10, 21, true, {}},
                  {2750, 30, 15, 31, false, {}},
                  {3000, 30, 15, 31, true, {}},
                  {4250, 40, 20, 41, false, {}},
                  {4500, 40, 20, 42, true, {}}}},
        Scenario{"FrozenPictureWhileVideoArrivesAsksOncePerSecond",
                 {{0, 10, 5, 10, true, {}},
                  {500, 20, 10, 20, false, {}},
                  {1000, 30, 15, 30, false, {Verdict::kRequestKeyFrameForFrozenPicture}},
                  {1500, 40, 20, 40, false, {}},
                  {2000, 50, 25, 50, false, {Verdict::kRequestKeyFrameForFrozenPicture}},
                  {2250, 60, 30, 60, true, {}},
                  {3000, 70, 35, 70, true, {}}}},
        Scenario{"FramesHeldInTheJitterBufferAreNoSilence",
                 {{0, 10, 5, 10, true, {}},
                  {1000, 10, 5, 40, false, {}},
                  {2000, 10, 5, 70, false, {}},
                  {2250, 20, 10, 80, true, {}}}},
        Scenario{"FirstPictureGetsASecondFromTheFirstVideoPacket",
                 {{0, 10, 0, 10, false, {}},
                  {500, 20, 5, 20, false, {}},
                  {1400, 30, 10, 30, false, {}},
                  {1500, 40, 15, 40, false, {Verdict::kRequestKeyFrameForFrozenPicture}}}},
        Scenario{"AFrozenPictureOfASilentPhoneIsSilenceNotAFreeze",
                 {{0, 10, 5, 10, true, {}},
                  {1000, 10, 5, 10, false, {}},
                  {2000, 10, 5, 10, false, {Verdict::kRequestKeyFrameForSilence}}}}),
    [](const auto &info) { return info.param.name; });

}  // namespace
}  // namespace plumo
