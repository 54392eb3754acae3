// Collects the receiver's log lines for the life of the object.
#ifndef PLUMO_TESTS_RECEIVER_LOG_CAPTURE_H
#define PLUMO_TESTS_RECEIVER_LOG_CAPTURE_H

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "receiver/log.h"

namespace plumo::testing {

// Installs itself as the log sink on construction and stores each line under a mutex, so lines may
// arrive from other threads while a test reads. Readers get copies, which stay valid as more lines
// come in. The destructor removes the sink before the members it writes to are gone.
class LogCapture {
 public:
  LogCapture() {
    set_log_sink([this](const std::string &line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogCapture() { set_log_sink(nullptr); }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int count(const std::string &line) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
  }
  std::vector<std::string> starting_with(const std::string &prefix) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> matching;
    for (const auto &line : lines_) {
      // Matches at position 0 only; a prefix found later in the line does not count.
      if (line.rfind(prefix, 0) == 0) matching.push_back(line);
    }
    return matching;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_LOG_CAPTURE_H
