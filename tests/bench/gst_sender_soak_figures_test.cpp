// The high-rate soak run's verdicts: what counts toward each limit after the
// run settled, so that a start-up hiccup, a passing thread or a memory swing
// does not fail a run and a real leak or lost frames do.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "soak_figures.h"

namespace plumo::bench {
namespace {

// Samples every 10 s for `count` samples, sending 600 frames and showing all
// of them per interval, at a steady 100 MB, 50 descriptors and 20 threads;
// `vary` changes each in turn.
std::vector<SoakSample> steady_run(int count, const std::function<void(int index, SoakSample &)> &vary = {}) {
  std::vector<SoakSample> samples;
  for (int i = 0; i < count; ++i) {
    // Counters grow by a fixed amount per index, so the figures over a stretch are easy to work
    // out: from index 6 to 18, 120 s pass, 7200 frames are sent and the process uses 120 CPU
    // seconds, 30 of them the sender's.
    SoakSample sample{.seconds = 10.0 * i,
                      .resident_kb = 100 * 1024,
                      .descriptors = 50,
                      .threads = 20,
                      .cpu_seconds = 10.0 * i,
                      .sender_cpu_seconds = 2.5 * i,
                      .frames_sent = 600u * i,
                      .frames_received = 600 * i,
                      .frames_decoded = 600 * i,
                      .frames_shown = 600 * i};
    // Runs after the steady values are filled in, so a case may add to a value or replace it. An
    // empty function is skipped, since calling it would throw.
    if (vary) vary(i, sample);
    samples.push_back(sample);
  }
  return samples;
}

// With a sample every 10 s, index 6 is the one at 60 s; the cases below bend their curves there.
constexpr SoakLimits kLimits{.settle_seconds = 60};
// The order verdicts() returns its entries in. The test compares by position, so a change of order
// there must be made here and in each case's list.
enum Limit { kShownPerSent, kMemory, kDescriptors, kThreads };

struct Case {
  const char *name;
  std::function<void(int index, SoakSample &)> vary;
  std::vector<bool> passed;  // by Limit
};

TEST(GstSenderSoakFigures, EachLimitJudgesOnlyWhatHappenedAfterTheRunSettled) {
  // The loss case shows 588 of every 600 frames after index 6, 7056 of 7200 or 0.98, and must
  // fail. An 8 MB swing passes while steady growth, 12 MB over the settled 120 s, does not; the 24
  // MB gained by index 6 is not counted.
  const std::vector<Case> cases = {
      {"steady", {}, {true, true, true, true}},
      {"frames lost while settling only",
       [](int i, SoakSample &s) { s.frames_shown = i <= 6 ? 300 * i : 300 * 6 + 600 * (i - 6); },
       {true, true, true, true}},
      {"one frame in fifty lost after settling",
       [](int i, SoakSample &s) { s.frames_shown = i <= 6 ? 600 * i : 3600 + 588 * (i - 6); },
       {false, true, true, true}},
      {"memory swinging by a picture buffer",
       [](int i, SoakSample &s) { s.resident_kb += (i % 2) * 8 * 1024; },
       {true, true, true, true}},
      {"memory growing 1 MB every 10 s",
       [](int i, SoakSample &s) { s.resident_kb += i * 1024; },
       {true, false, true, true}},
      {"memory grown while settling only",
       [](int i, SoakSample &s) { s.resident_kb += std::min(i, 6) * 4096; },
       {true, true, true, true}},
      {"a thread and a descriptor passing in the last minute",
       [](int i, SoakSample &s) {
         // Index 17 is the last sample but one, at 170 s; both counts are back to normal at 180 s,
         // unlike the cases that keep the extra one from index 10 to the end.
         s.threads += i == 17 ? 1 : 0;
         s.descriptors += i == 17 ? 1 : 0;
       },
       {true, true, true, true}},
      {"a descriptor kept from the middle on",
       [](int i, SoakSample &s) { s.descriptors += i >= 10 ? 1 : 0; },
       {true, true, false, true}},
      {"a thread kept from the middle on",
       [](int i, SoakSample &s) { s.threads += i >= 10 ? 1 : 0; },
       {true, true, true, false}},
  };
  for (const Case &c : cases) {
    const auto figures = phase_figures(steady_run(19, c.vary), kLimits);
    const auto judged = verdicts(figures, kLimits);
    // The loop indexes c.passed by verdict, so the count must be right first; an unmeasured run
    // would give a single entry.
    ASSERT_EQ(judged.size(), 4u) << c.name;
    for (size_t limit = 0; limit < judged.size(); ++limit) {
      EXPECT_EQ(judged[limit].passed, c.passed[limit])
          << c.name << ": " << judged[limit].limit << " measured " << judged[limit].measured;
    }
  }
}

// Of 180 s the first 60 are left out. The sender's 30 CPU seconds over 120 s make 0.25 cores, and
// the receiver gets the rest of the process's 120, which is 0.75.
TEST(GstSenderSoakFigures, RatesAndTheSendersShareComeFromTheSettledStretch) {
  const auto figures = phase_figures(steady_run(19), kLimits);
  EXPECT_DOUBLE_EQ(figures.seconds, 120);
  EXPECT_DOUBLE_EQ(figures.sent_per_second, 60);
  EXPECT_DOUBLE_EQ(figures.shown_per_sent, 1);
  EXPECT_DOUBLE_EQ(figures.sender_cores, 0.25);
  EXPECT_DOUBLE_EQ(figures.receiver_cores, 0.75);
}

TEST(GstSenderSoakFigures, ARunTooShortToSettleIsNotMeasuredAndFails) {
  // Seven samples end at exactly 60 s, so no time has passed since settling and there is nothing
  // to take a rate over. One failed verdict then stands in for the usual four.
  const auto judged = verdicts(phase_figures(steady_run(7), kLimits), kLimits);
  ASSERT_EQ(judged.size(), 1u);
  EXPECT_FALSE(judged[0].passed);
}

}  // namespace
}  // namespace plumo::bench
