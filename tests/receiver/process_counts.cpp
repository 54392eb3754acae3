/*
 * Takes a snapshot of the process's own /proc entries, with -1 for a figure that could not be
 * read.
 */
#include "process_counts.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>

namespace plumo::testing {
namespace {

// Also counts "." and ".." and, for /proc/self/fd, the descriptor opendir holds: three open
// descriptors give 6. Comparing two snapshots cancels this excess.
int entries_in(const char *directory) {
  DIR *dir = opendir(directory);
  if (dir == nullptr) return -1;
  int count = 0;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

long resident_kb() {
  FILE *status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
  }
  std::fclose(status);
  return kb;
}

}  // namespace

ProcessCounts process_counts() { return {entries_in("/proc/self/task"), entries_in("/proc/self/fd"), resident_kb()}; }

std::string open_descriptor_targets() {
  std::string targets;
  DIR *dir = opendir("/proc/self/fd");
  while (dirent *entry = readdir(dir)) {
    char target[256] = {};
    const std::string path = std::string("/proc/self/fd/") + entry->d_name;
    // readlink writes no terminator, so the zeroed last byte ends the string; "." and ".." are not
    // links, fail here and are skipped.
    if (readlink(path.c_str(), target, sizeof target - 1) > 0) targets += std::string(target) + " ";
  }
  closedir(dir);
  return targets;
}

}  // namespace plumo::testing
