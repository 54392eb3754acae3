// receiver_churn_bench: the churn run at scale. A thousand receivers by
// default, each connected to a live sender with its layer attached and
// frames flowing, created and destroyed one after another; built in the
// address-sanitizer tree, so a callback that outlives its receiver or a
// leaked receiver is reported. Prints the counts every hundred receivers and
// a summary table, and exits 1 when threads or descriptors stayed up at the
// end, or when a receiver did not go through its life (no offer, no
// connection, a layer never detached, no frame).
//
// usage: receiver_churn_bench [--receivers N] [--connected-every K]   (needs a display: see run)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "log_capture.h"
#include "receiver_churn.h"

namespace {

using plumo::testing::ChurnPlan;
using plumo::testing::ChurnResult;
using plumo::testing::kChurnSlack;
using plumo::testing::ProcessCounts;

constexpr int kProgressEvery = 100;

[[noreturn]] void usage(const char *problem) {
  std::fprintf(stderr, "receiver_churn_bench: %s\nusage: receiver_churn_bench [--receivers N] [--connected-every K]\n",
               problem);
  std::exit(2);
}

ChurnPlan parse_plan(int argc, char **argv) {
  ChurnPlan plan{.receivers = 1000, .connected_every = 1};
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (i + 1 >= argc) usage(("missing value for " + name).c_str());
    const int value = std::atoi(argv[i + 1]);
    if (value <= 0) usage(("not a positive number for " + name).c_str());
    if (name == "--receivers") {
      plan.receivers = value;
    } else if (name == "--connected-every") {
      plan.connected_every = value;
    } else {
      usage(("unknown option " + name).c_str());
    }
  }
  return plan;
}

void print_counts(const char *when, const ProcessCounts &counts) {
  std::printf("| %s | %d | %d | %.1f |\n", when, counts.threads, counts.descriptors, counts.resident_kb / 1024.0);
}

}  // namespace

int main(int argc, char **argv) {
  const ChurnPlan plan = parse_plan(argc, argv);
  if (!plumo::testing::prepare_churn()) usage("needs a display (run under Xvfb)");
  plumo::testing::LogCapture quiet;  // a thousand receivers' lines stay off the output
  const int to_connect = (plan.receivers + plan.connected_every - 1) / plan.connected_every;

  std::printf("| after receivers | threads | descriptors | resident MB |\n| --- | --- | --- | --- |\n");
  const ChurnResult result = plumo::testing::run_churn(plan, kChurnSlack, quiet, [](int index) {
    if ((index + 1) % kProgressEvery != 0) return;
    print_counts(std::to_string(index + 1).c_str(), plumo::testing::process_counts());
    std::fflush(stdout);
  });
  print_counts("before the first", result.before);
  print_counts("at the end, settled", result.after);

  const bool counts_held = result.after.threads <= result.before.threads + kChurnSlack.threads &&
                           result.after.descriptors <= result.before.descriptors + kChurnSlack.descriptors;
  const bool lives_complete = result.destroyed == plan.receivers && result.never_offered == 0 &&
                              result.connected == to_connect && result.layers_not_detached == 0 &&
                              result.layers_with_frames == to_connect;
  std::printf(
      "\n| receivers | connected, layers with a frame | destroyed | no offer | no connection | layer kept | seconds | "
      "threads end - start | descriptors end - start | verdict |\n"
      "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n"
      "| %d | %d of %d, %d | %d | %d | %d | %d | %.0f | %+d | %+d | %s |\n",
      plan.receivers, result.connected, to_connect, result.layers_with_frames, result.destroyed, result.never_offered,
      result.never_connected, result.layers_not_detached, result.seconds, result.after.threads - result.before.threads,
      result.after.descriptors - result.before.descriptors, counts_held && lives_complete ? "pass" : "FAIL");
  if (!counts_held) std::fprintf(stderr, "still open: %s\n", plumo::testing::open_descriptor_targets().c_str());
  return counts_held && lives_complete ? 0 : 1;
}
