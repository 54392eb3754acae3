// Standard-error log with a replaceable sink; see log.h.
#include "receiver/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace plumo {
namespace {

// A function-local static is built on first use, so logging also works during static
// initialisation elsewhere.
std::mutex &log_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const std::string &)> &log_sink() {
  static std::function<void(const std::string &)> sink;
  return sink;
}

std::string format_message(const char *format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  // This pass only measures. It uses up its argument list, so it gets a copy and the second pass
  // gets the original.
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

}  // namespace

void log_line(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = format_message(format, args);
  va_end(args);

  // Formatting is already done, so the lock covers output only. The mutex is not recursive: a sink
  // must not log or replace the sink itself.
  std::lock_guard lock(log_mutex());
  if (log_sink()) {
    log_sink()(line);
    return;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void set_log_sink(std::function<void(const std::string &line)> sink) {
  std::lock_guard lock(log_mutex());
  log_sink() = std::move(sink);
}

}  // namespace plumo
