// Two hundred receivers created and destroyed on the real stack (see
// receiver_churn.h), one in twenty connected with frames flowing into its
// layer, must leave no threads, descriptors or callbacks behind. Runs under
// Xvfb (the window needs a display); bench/churn runs a thousand.
#include "receiver_churn.h"

#include <gtest/gtest.h>

#include "log_capture.h"

namespace plumo::testing {
namespace {

TEST(ReceiverChurn, TwoHundredReceiversLeaveNoThreadsDescriptorsOrCallbacksBehind) {
  ASSERT_TRUE(prepare_churn()) << "needs a display (run under Xvfb)";
  LogCapture quiet;  // keeps 200 receivers' lines off the test output
  const ChurnResult result = run_churn({.receivers = 200, .connected_every = 20}, kChurnSlack, quiet);

  EXPECT_LE(result.after.threads, result.before.threads + kChurnSlack.threads);
  EXPECT_LE(result.after.descriptors, result.before.descriptors + kChurnSlack.descriptors) << open_descriptor_targets();
  EXPECT_EQ(result.destroyed, 200);
  EXPECT_EQ(result.never_offered, 0);
  EXPECT_EQ(result.connected, 10) << "the sender never connected to " << result.never_connected;
  EXPECT_EQ(result.layers_not_detached, 0);
  EXPECT_EQ(result.layers_with_frames, result.connected) << "a connected receiver's layer showed no frame";
}

}  // namespace
}  // namespace plumo::testing
