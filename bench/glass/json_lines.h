// The line protocol of the benchmark's helper programs (floor_receiver,
// gst_phone): one JSON object per line, read from standard input on the main
// loop and written to standard output from any thread.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>

namespace plumo::bench {

// Writes one message as a line to standard output; any thread.
void EmitLine(const nlohmann::json& message);

// Runs the main loop, handing each line of standard input to `apply` as
// JSON, until the input ends or SIGTERM or SIGINT comes. A line that does not
// parse, or that `apply` throws on, is reported on standard error under
// `program`'s name and skipped.
void RunOnInputLines(const char* program, const std::function<void(const nlohmann::json&)>& apply);

}  // namespace plumo::bench
