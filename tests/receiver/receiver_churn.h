// Creates and destroys receivers through the C interface on the real stack,
// one after another: some idle, some with an offer in flight, some offered,
// and some connected to a live sending peer with their video layer attached
// to a window and frames flowing into it. Each receiver's callback context is
// freed right after destroy, as the host does, so a callback that still ran
// would be a use-after-free under AddressSanitizer. What is left at the end
// (threads, descriptors) is the caller's to judge: the churn test runs a few
// hundred receivers, the churn benchmark a thousand.
//
// Runs on the main thread, which it pumps itself (the layers draw there);
// needs a display, since the connected receivers draw into a window.
#ifndef PLUMO_TESTS_RECEIVER_RECEIVER_CHURN_H
#define PLUMO_TESTS_RECEIVER_RECEIVER_CHURN_H

#include <functional>
#include <string>

#include "log_capture.h"
#include "process_counts.h"

namespace plumo::testing {

struct ChurnPlan {
  int receivers = 0;
  // Every connected_every-th receiver (from the first) connects and shows
  // frames; 1 connects them all.
  int connected_every = 20;
};

// What a churn run may leave above its start once it has settled: the
// thread pools of GLib and the decoders keep a few idle workers (three after
// 300 connected receivers under AddressSanitizer; none after the churn
// test's ten connected among 200, in every tree). Far below one per
// receiver, so a descriptor kept by every receiver, or by every connected
// one, fails the run.
constexpr ProcessCounts kChurnSlack{.threads = 8, .descriptors = 8};

struct ChurnResult {
  ProcessCounts before;  // after the warm-up, before the first counted receiver
  ProcessCounts after;   // once the counts have settled, or a deadline passed
  int connected = 0;     // receivers that reached a live sender
  int never_offered = 0;
  int never_connected = 0;
  int layers_not_detached = 0;
  int destroyed = 0;           // "[PlumoReceiver] Destroyed" lines
  int layers_with_frames = 0;  // connected receivers whose layer showed a frame
  double seconds = 0;
};

// Sets up the process for a churn run (display, the window, ICE on
// loopback); false when there is no display.
bool prepare_churn();

// Runs a few receivers to warm up GStreamer (registry, plugins, its shared
// thread pools), takes the counts, runs the plan's receivers, then waits up to
// a few seconds for the counts to come back within `settled` of the start.
// The log is cleared after each receiver.
// `progress` is called after each receiver with its index.
ChurnResult run_churn(const ChurnPlan &plan, const ProcessCounts &settled, LogCapture &log,
                      const std::function<void(int index)> &progress = {});

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_RECEIVER_CHURN_H
