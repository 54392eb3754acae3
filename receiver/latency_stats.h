// The latency log line: average jitter-buffer delay of the received audio and
// video over the connection so far, their difference, and the skew between
// the estimated playout times of video and audio, worked out from one
// statistics report.
#ifndef PLUMO_RECEIVER_LATENCY_STATS_H
#define PLUMO_RECEIVER_LATENCY_STATS_H

#include <string>

#include "sdk/stats_report.h"

namespace plumo {

std::string latency_log_line(const sdk::StatsReport &report);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_LATENCY_STATS_H
