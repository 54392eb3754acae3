// CPU time spent by this process, whole and by the threads whose name starts
// with a prefix. The GStreamer sender and the receiver share the process in
// the soak run: the sender's picture is drawn, encoded and packed on its
// sources' streaming threads (and on the encoder's workers, which inherit
// that name), so those threads' time is the sender's share.
#ifndef PLUMO_BENCH_SOAK_CPU_TIME_H
#define PLUMO_BENCH_SOAK_CPU_TIME_H

#include <string>
#include <vector>

namespace plumo::bench {

// CPU seconds (user and system) of the whole process so far.
double process_cpu_seconds();

// CPU seconds so far of the live threads whose name begins with one of
// `prefixes`.
double threads_cpu_seconds(const std::vector<std::string> &prefixes);

}  // namespace plumo::bench

#endif  // PLUMO_BENCH_SOAK_CPU_TIME_H
