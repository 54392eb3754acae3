// What a long or repeated run watches in its own process for leaks: threads,
// open descriptors and resident memory, read from /proc.
#ifndef PLUMO_TESTS_RECEIVER_PROCESS_COUNTS_H
#define PLUMO_TESTS_RECEIVER_PROCESS_COUNTS_H

#include <string>

namespace plumo::testing {

struct ProcessCounts {
  int threads = 0;
  int descriptors = 0;
  long resident_kb = 0;
};

ProcessCounts process_counts();
// What the open descriptors point at, for a failure message.
std::string open_descriptor_targets();

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_PROCESS_COUNTS_H
