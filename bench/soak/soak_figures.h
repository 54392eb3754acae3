// The arithmetic of the GStreamer-sender soak run: from the samples taken
// every 10 s while one phone casts, the figures of the run after it settled
// (frames shown per frame sent, CPU, growth of memory, descriptors and
// threads), a verdict per limit, and the markdown tables it prints. The first
// stretch of a run is left out: buffers, pools and caches fill there once.
#ifndef PLUMO_BENCH_SOAK_SOAK_FIGURES_H
#define PLUMO_BENCH_SOAK_SOAK_FIGURES_H

#include <cstdint>
#include <string>
#include <vector>

namespace plumo::bench {

struct SoakSample {
  double seconds = 0;  // since the first frame was shown
  long resident_kb = 0;
  int descriptors = 0;
  int threads = 0;
  double cpu_seconds = 0;         // the whole process
  double sender_cpu_seconds = 0;  // the sender's threads
  uint64_t frames_sent = 0;       // out of the sender's encoder
  long frames_received = 0;       // out of the receiver's jitter buffer
  long frames_decoded = 0;
  long frames_shown = 0;
};

struct SoakLimits {
  double shown_per_sent = 0.99;
  double memory_growth_kb = 5 * 1024;
  double settle_seconds = 60;
  double last_stretch_seconds = 60;  // where descriptors and threads must have come back
};

struct PhaseFigures {
  bool measured = false;  // two samples or more after the settling time
  double seconds = 0;     // from the settled sample to the last
  double shown_per_sent = 0;
  double sent_per_second = 0;
  double shown_per_second = 0;
  double receiver_cores = 0;  // the process less the sender's threads
  double sender_cores = 0;
  double memory_growth_kb = 0;  // along the least-squares line through the settled samples
  int descriptor_growth = 0;    // the last stretch's least against the settled sample
  int thread_growth = 0;
  long resident_kb = 0;  // at the end
};

struct Verdict {
  std::string limit;
  std::string measured;
  bool passed = false;
};

PhaseFigures phase_figures(const std::vector<SoakSample> &samples, const SoakLimits &limits);
std::vector<Verdict> verdicts(const PhaseFigures &figures, const SoakLimits &limits);

// A row per sample, with rates over the interval since the one before.
std::string samples_table(const std::vector<SoakSample> &samples);
// The run beside its reference, and the ratios between them.
std::string comparison_table(const std::string &run_name, const PhaseFigures &run, const std::string &reference_name,
                             const PhaseFigures &reference);
std::string verdicts_table(const std::vector<Verdict> &verdicts);

}  // namespace plumo::bench

#endif  // PLUMO_BENCH_SOAK_SOAK_FIGURES_H
