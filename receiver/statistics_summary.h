// What the on-screen statistics panel shows of one receiver, read from one
// statistics report and the frame-path counters: the video codec and size,
// running totals (frames received, decoded and shown; jitter-buffer delay;
// decode and display time; packets, losses, retransmissions and bytes) and the figures
// that stand for now (the audio-video skew, the selected candidate pair).
// Totals rather than rates, so that whoever polls turns two readings into
// per-second figures over exactly the time between them.
#ifndef PLUMO_RECEIVER_STATISTICS_SUMMARY_H
#define PLUMO_RECEIVER_STATISTICS_SUMMARY_H

#include <nlohmann/json.hpp>

#include "frame_path_counters.h"
#include "sdk/stats_report.h"

namespace plumo {

nlohmann::ordered_json statistics_summary(const sdk::StatsReport &report, const FramePathCounters::Totals &frames,
                                          double now_ms);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_STATISTICS_SUMMARY_H
