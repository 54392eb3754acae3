// Where the host's diagnostic lines go. In the running host that is
// standard output, one line per call, written whole even when receiver threads
// log at the same time; tests pass their own sink to read the lines back.
#pragma once

#include <functional>
#include <string>

namespace plumo {

// Receives one line without its line feed. Called from any thread.
using LineSink = std::function<void(const std::string& line)>;

// Writes the line and a line feed to standard output in one write, then flushes.
void write_stdout_line(const std::string& line);

}  // namespace plumo
