// The latency log line: average jitter-buffer delay of the received audio and
// video over the connection so far, their difference, and the skew between
// the estimated playout times of video and audio, worked out from one
// statistics report; and the totals those averages come from.
#ifndef PLUMO_RECEIVER_LATENCY_STATS_H
#define PLUMO_RECEIVER_LATENCY_STATS_H

#include <string>

#include "sdk/stats_report.h"

namespace plumo {

std::string latency_log_line(const sdk::StatsReport &report);

// The jitter buffers' running totals behind those averages, at full
// precision: "audioJB=<delay seconds>s/<samples emitted>
// videoJB=<delay seconds>s/<frames emitted>" ("n/a" while unknown). Two
// lines give the mean delay of the stretch between them, which the averages
// printed to a tenth of a millisecond no longer tell after a long connection.
std::string jitter_buffer_totals_line(const sdk::StatsReport &report);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_LATENCY_STATS_H
