#include "host/commands/log_line.h"

#include <cstdio>

namespace plumo {

void write_stdout_line(const std::string& line) {
  std::string whole = line + "\n";
  // stdio locks the stream for each call, so one fwrite keeps the line whole.
  std::fwrite(whole.data(), 1, whole.size(), stdout);
  std::fflush(stdout);
}

}  // namespace plumo
