// The receiver's platform log: standard error, one line per message, the
// message's own tag ("[PlumoReceiver]", "[PlumoVideoLayer]", ...) first.
// Every receiver thread logs through here, so a line is written whole in one
// call and lines from different threads never interleave. Tests replace the
// destination with a sink to read the lines back.
#ifndef PLUMO_RECEIVER_LOG_H
#define PLUMO_RECEIVER_LOG_H

#include <functional>
#include <string>

namespace plumo {

// Formats like printf and writes the result as one line (the newline is added).
void log_line(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Sends every following line to `sink` instead of standard error; an empty
// function restores standard error. The sink is called under the log's lock,
// on the logging thread.
void set_log_sink(std::function<void(const std::string &line)> sink);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_LOG_H
