/*
 * Refuses text containing a NUL; "ab", NUL, "c" fails with position 2.
 */
#include "host/commands/c_text.h"

#include "host/commands/command_error.h"

namespace plumo {

const std::string& checked_c_text(const std::string& text) {
  auto nul = text.find('\0');
  if (nul != std::string::npos) {
    throw CommandError("nul byte found in provided data at position: " + std::to_string(nul));
  }
  // This is the caller's own string, so its c_str() lasts no longer than that.
  return text;
}

}  // namespace plumo
