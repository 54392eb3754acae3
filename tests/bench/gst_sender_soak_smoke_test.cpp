// A short run of the high-rate soak benchmark at a small size: checks that it
// measures both ends (samples of the process, frames the sender encoded and
// the receiver received, decoded and showed, the sender's CPU apart) and
// judges every limit. Its verdicts never gate a test: on a shared machine
// they are the benchmark's to report. Needs a display (runs under Xvfb).
#include <gtest/gtest.h>

#include "receiver/plumo_receiver_c.h"
#include "sender_soak_run.h"
#include "soak_figures.h"
#include "tests/support/stage_window.h"

namespace plumo::bench {
namespace {

TEST(GstSenderSoak, AShortRunSamplesBothEndsAndJudgesEveryLimit) {
  plumo_receiver_set_gather_on_loopback(1);
  ASSERT_TRUE(gtk_init_check()) << "needs a display (run under Xvfb)";
  GtkWindow *window = test::present_stage_window(640, 360);

  const auto samples =
      cast_and_sample(window, testing::SentVideoCodec::kH264, moving_picture(320, 240, 30), /*minutes=*/0.5);
  ASSERT_TRUE(samples.has_value()) << "no frame reached the screen";

  ASSERT_GE(samples->size(), 4u) << "a sample at the start and every 10 s";
  for (const SoakSample &sample : *samples) {
    EXPECT_GT(sample.resident_kb, 0);
    EXPECT_GT(sample.descriptors, 0);
    EXPECT_GT(sample.threads, 0);
  }
  const SoakSample &first = samples->front();
  const SoakSample &last = samples->back();
  EXPECT_GT(last.frames_sent, first.frames_sent);
  EXPECT_GT(last.frames_received, first.frames_received);
  EXPECT_GT(last.frames_decoded, first.frames_decoded);
  EXPECT_GT(last.frames_shown, first.frames_shown);
  EXPECT_GT(last.sender_cpu_seconds, first.sender_cpu_seconds) << "the sender's threads were found";
  EXPECT_GT(last.cpu_seconds - first.cpu_seconds, last.sender_cpu_seconds - first.sender_cpu_seconds)
      << "the receiver's share is what is left";

  const SoakLimits limits{.settle_seconds = 10};
  const PhaseFigures figures = phase_figures(*samples, limits);
  EXPECT_TRUE(figures.measured);
  EXPECT_EQ(verdicts(figures, limits).size(), 4u);
}

}  // namespace
}  // namespace plumo::bench
