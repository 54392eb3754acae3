// Page-supplied text inside a host log line (a page's log message, a role in
// "[webrtc:{role}]"). Tests, benchmarks and people read standard output line
// by line and trust the tag at the start of each line, so such text must not
// be able to end a line and start a forged one ("[power] ..."). Control
// characters are written as escapes instead: "\n", "\r" and "\t", "\xHH" for
// the other C0 controls and DEL, "\u{HHHH}" for the C1 controls and the
// Unicode line and paragraph separators. Everything else, backslashes
// included, is kept as it is, so that JSON in a log line still reads as JSON.
#pragma once

#include <string>
#include <string_view>

namespace plumo {

// `text` is valid UTF-8 (bridge texts always are).
std::string log_safe_text(std::string_view text);

}  // namespace plumo
