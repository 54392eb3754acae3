/*
 * Turns the cumulative counters of a run into rates, growths and verdicts, and prints them as
 * markdown. phase_figures() drops the settling time and reduces the remaining samples to one set
 * of figures, which verdicts() holds against the limits and comparison_table() sets beside a
 * reference. samples_table() works apart from that, on the unfiltered samples, so its rows also
 * show the settling time. The functions keep no state, but they rely on samples being in time
 * order, because first and last are taken by position.
 */
#include "soak_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace plumo::bench {
namespace {

// The result is cut at 255 characters, so a long text has to be joined as a string instead. The
// arguments go to snprintf as they are and must match the pattern's types.
template <typename... Args>
std::string format(const char *pattern, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

// How much `value` grew from the first sample to the last along the
// least-squares line through all of them: resident memory swings by whole
// picture buffers as they are taken and given back; a leak moves the line, a
// swing does not.
template <typename Value>
double fitted_growth(const std::vector<SoakSample> &samples, Value value) {
  // The samples must not be empty, as front() and back() are read below; phase_figures() passes
  // two or more.
  const double n = static_cast<double>(samples.size());
  double mean_t = 0, mean_v = 0;
  for (const auto &sample : samples) {
    mean_t += sample.seconds / n;
    mean_v += value(sample) / n;
  }
  double covariance = 0, variance = 0;
  for (const auto &sample : samples) {
    covariance += (sample.seconds - mean_t) * (value(sample) - mean_v);
    variance += (sample.seconds - mean_t) * (sample.seconds - mean_t);
  }
  // The slope times the time covered. At 0, 10, 20 and 30 s, readings of 100, 140, 140 and 100 fit
  // a flat line and give 0, while 100, 110, 120 and 130 rise by 1 per second and give 30. Samples
  // all taken at one moment have no slope and give 0.
  return variance > 0 ? covariance / variance * (samples.back().seconds - samples.front().seconds) : 0;
}

// Only the plus needs adding: 2 becomes "+2", while 0 and -1 stay as to_string writes them.
std::string signed_count(int value) { return (value > 0 ? "+" : "") + std::to_string(value); }

}  // namespace

PhaseFigures phase_figures(const std::vector<SoakSample> &samples, const SoakLimits &limits) {
  std::vector<SoakSample> settled;
  std::copy_if(samples.begin(), samples.end(), std::back_inserter(settled),
               [&](const SoakSample &sample) { return sample.seconds >= limits.settle_seconds; });
  PhaseFigures figures;
  // A difference needs two samples. Returning here leaves `measured` false, which verdicts() turns
  // into a failure.
  if (settled.size() < 2) return figures;
  const SoakSample &first = settled.front();
  const SoakSample &last = settled.back();
  figures.measured = true;
  figures.seconds = last.seconds - first.seconds;
  // Counting from the first settled sample leaves earlier frames out. With 3600 sent and 3590
  // shown at 60 s, then 36000 and 35960 at 600 s, the ratio is 32370 / 32400, about 0.9991.
  const double sent = static_cast<double>(last.frames_sent - first.frames_sent);
  const double shown = static_cast<double>(last.frames_shown - first.frames_shown);
  // A sender that stood still gives 0 and not a division by zero, and so misses any limit above 0.
  figures.shown_per_sent = sent > 0 ? shown / sent : 0;
  figures.sent_per_second = sent / figures.seconds;
  figures.shown_per_second = shown / figures.seconds;
  const double sender_cpu = last.sender_cpu_seconds - first.sender_cpu_seconds;
  figures.sender_cores = sender_cpu / figures.seconds;
  // The receiver gets whatever the sender's threads did not use, this program's own work included.
  // Over 540 s, 270 CPU seconds in all with 162 of them the sender's make 0.30 sender cores and
  // 0.20 receiver cores.
  figures.receiver_cores = (last.cpu_seconds - first.cpu_seconds - sender_cpu) / figures.seconds;
  figures.memory_growth_kb =
      fitted_growth(settled, [](const SoakSample &sample) { return static_cast<double>(sample.resident_kb); });
  // Counts that stay up through the whole last stretch grew; a passing worker
  // thread does not.
  int least_descriptors = std::numeric_limits<int>::max(), least_threads = std::numeric_limits<int>::max();
  // Taking the least means one return to the old level is enough: from 40 threads at first, a last
  // stretch of 43, 40, 42 counts as no growth, but 43, 42, 42 counts as 2.
  for (const auto &sample : settled) {
    if (sample.seconds < last.seconds - limits.last_stretch_seconds) continue;
    least_descriptors = std::min(least_descriptors, sample.descriptors);
    least_threads = std::min(least_threads, sample.threads);
  }
  figures.descriptor_growth = least_descriptors - first.descriptors;
  figures.thread_growth = least_threads - first.threads;
  figures.resident_kb = last.resident_kb;
  return figures;
}

std::vector<Verdict> verdicts(const PhaseFigures &figures, const SoakLimits &limits) {
  const std::string after = format("after the first %.0f s", limits.settle_seconds);
  // A single failed verdict, so that a run too short to measure cannot pass for want of figures.
  if (!figures.measured) return {{"two samples or more " + after, "fewer", false}};
  // A figure exactly on its limit passes. Descriptors and threads have no allowance, but a fall in
  // either passes too.
  return {
      {format("frames shown / frames sent %s >= %.2f", after.c_str(), limits.shown_per_sent),
       format("%.4f (%.1f of %.1f per second)", figures.shown_per_sent, figures.shown_per_second,
              figures.sent_per_second),
       figures.shown_per_sent >= limits.shown_per_sent},
      {format("resident memory growth %s (fitted line) <= %.0f MB", after.c_str(), limits.memory_growth_kb / 1024),
       format("%.1f MB", figures.memory_growth_kb / 1024), figures.memory_growth_kb <= limits.memory_growth_kb},
      {"no growth in descriptors " + after, signed_count(figures.descriptor_growth), figures.descriptor_growth <= 0},
      {"no growth in threads " + after, signed_count(figures.thread_growth), figures.thread_growth <= 0},
  };
}

std::string samples_table(const std::vector<SoakSample> &samples) {
  std::string table =
      "| s | RSS MB | fds | threads | CPU cores (sender) | sent/s | received/s | decoded/s | shown/s | shown/sent |\n"
      "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
  for (size_t i = 0; i < samples.size(); ++i) {
    const SoakSample &now = samples[i];
    // The first row is compared with itself, so its interval is 0, its rates print as 0.0 and its
    // last column as a dash.
    const SoakSample &before = samples[i == 0 ? 0 : i - 1];
    const double interval = now.seconds - before.seconds;
    const auto rate = [&](double from, double to) { return interval > 0 ? (to - from) / interval : 0.0; };
    const double sent = static_cast<double>(now.frames_sent - before.frames_sent);
    // `sent` is already a difference, hence the rate from 0; the other columns pass both counter
    // readings.
    table += format("| %.0f | %.1f | %d | %d | %.2f (%.2f) | %.1f | %.1f | %.1f | %.1f | %s |\n", now.seconds,
                    now.resident_kb / 1024.0, now.descriptors, now.threads, rate(before.cpu_seconds, now.cpu_seconds),
                    rate(before.sender_cpu_seconds, now.sender_cpu_seconds), rate(0, sent),
                    rate(before.frames_received, now.frames_received), rate(before.frames_decoded, now.frames_decoded),
                    rate(before.frames_shown, now.frames_shown),
                    sent > 0 ? format("%.3f", (now.frames_shown - before.frames_shown) / sent).c_str() : "-");
  }
  return table;
}

std::string comparison_table(const std::string &run_name, const PhaseFigures &run, const std::string &reference_name,
                             const PhaseFigures &reference) {
  const auto row = [](const std::string &name, const PhaseFigures &figures) {
    return format("| %s | %.4f | %.1f | %.1f | %.2f | %.2f | %.1f |\n", name.c_str(), figures.shown_per_sent,
                  figures.sent_per_second, figures.shown_per_second, figures.receiver_cores, figures.sender_cores,
                  figures.resident_kb / 1024.0);
  };
  // Run over reference: 0.90 cores against 0.25 gives 3.600. A reference of 0, as from one that
  // was not measured, gives a dash.
  const auto ratio = [](double a, double b) { return b > 0 ? format("%.3f", a / b) : std::string("-"); };
  return "| run | shown/sent | sent/s | shown/s | receiver cores | sender cores | RSS MB |\n"
         "| --- | --- | --- | --- | --- | --- | --- |\n" +
         row(run_name, run) + row(reference_name, reference) + "| ratio | " +
         ratio(run.shown_per_sent, reference.shown_per_sent) + " | " +
         ratio(run.sent_per_second, reference.sent_per_second) + " | " +
         ratio(run.shown_per_second, reference.shown_per_second) + " | " +
         ratio(run.receiver_cores, reference.receiver_cores) + " | " + ratio(run.sender_cores, reference.sender_cores) +
         " | " + ratio(static_cast<double>(run.resident_kb), static_cast<double>(reference.resident_kb)) + " |\n";
}

std::string verdicts_table(const std::vector<Verdict> &verdicts) {
  std::string table = "| limit | measured | verdict |\n| --- | --- | --- |\n";
  // Rows keep the order of the list, and an empty list leaves just the heading.
  for (const Verdict &verdict : verdicts) {
    table += "| " + verdict.limit + " | " + verdict.measured + " | " + (verdict.passed ? "pass" : "FAIL") + " |\n";
  }
  return table;
}

}  // namespace plumo::bench
