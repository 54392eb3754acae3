/*
 * Splits CPU use inside one process by reading the kernel's own counters. The process clock gives
 * the whole, and a walk over /proc/self/task adds up user and system time for the threads whose
 * comm starts with a given prefix. Both are running totals, so a caller takes two readings and
 * subtracts.
 */
#include "cpu_time.h"

#include <dirent.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>

namespace plumo::bench {
namespace {

std::string first_line(const std::string &path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// utime + stime of /proc/self/task/ID/stat, in seconds; the fields follow
// the name's last ')', since the name itself may hold spaces.
double task_cpu_seconds(const std::string &task) {
  const std::string stat = first_line("/proc/self/task/" + task + "/stat");
  const size_t name_end = stat.rfind(')');
  // A thread can end between the directory listing and this read; its line is then empty and it
  // adds 0.
  if (name_end == std::string::npos) return 0;
  // Skipping the bracket and the space makes the state letter index 0, so utime and stime, fields
  // 14 and 15 of the line, fall at 11 and 12.
  std::istringstream fields(stat.substr(name_end + 2));
  std::string field;
  double ticks = 0;
  for (int index = 0; fields >> field && index <= 12; ++index) {
    if (index == 11 || index == 12) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double threads_cpu_seconds(const std::vector<std::string> &prefixes) {
  double seconds = 0;
  DIR *tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  while (dirent *entry = readdir(tasks)) {
    const std::string task = entry->d_name;
    if (task == "." || task == "..") continue;
    const std::string name = first_line("/proc/self/task/" + task + "/comm");
    for (const std::string &prefix : prefixes) {
      if (name.starts_with(prefix)) {
        seconds += task_cpu_seconds(task);
        // A name that matches two prefixes still counts once.
        break;
      }
    }
  }
  closedir(tasks);
  return seconds;
}

}  // namespace plumo::bench
