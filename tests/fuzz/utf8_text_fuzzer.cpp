// Feeds any bytes, as a C text, to the UTF-8 repair that makes the receiver's
// texts fit for events, and shortens the result as log lines do. GLib's own
// validator is the independent judge. Properties: the repair always yields
// valid UTF-8, leaves valid text as it was, and grows a text by at most the
// replacement's three bytes per input byte; a prefix is valid, within its limit, and no shorter than
// the character boundaries force; and the log form of a valid text is valid
// UTF-8 free of every control and line-breaking character.
#include <glib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "host/commands/log_text.h"
#include "host/commands/utf8_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool is_valid_utf8(std::string_view text) { return g_utf8_validate(text.data(), text.size(), nullptr); }

void check_prefix(std::string_view text, std::size_t max_bytes) {
  const std::string_view prefix = plumo::utf8_prefix(text, max_bytes);
  FUZZ_CHECK(text.starts_with(prefix));
  FUZZ_CHECK(prefix.size() <= max_bytes);
  FUZZ_CHECK(is_valid_utf8(prefix));
  if (prefix.size() < text.size()) {
    const std::size_t next_length = g_utf8_skip[static_cast<unsigned char>(text[prefix.size()])];
    FUZZ_CHECK(prefix.size() + next_length > max_bytes);
  }
}

void check_log_form(std::string_view text) {
  const std::string logged = plumo::log_safe_text(text);
  FUZZ_CHECK(is_valid_utf8(logged));
  for (const gchar* c = logged.c_str(); *c != '\0'; c = g_utf8_next_char(c)) {
    const gunichar character = g_utf8_get_char(c);
    FUZZ_CHECK(!g_unichar_iscntrl(character) && character != 0x2028 && character != 0x2029);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The C interface hands over NUL-terminated texts: the input ends at its first NUL.
  const std::string input(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  const std::string repaired = plumo::utf8_with_replacement(input.c_str());
  FUZZ_CHECK(is_valid_utf8(repaired));
  if (is_valid_utf8(input)) FUZZ_CHECK(repaired == input);
  FUZZ_CHECK(repaired.size() <= 3 * input.size());
  check_log_form(repaired);
  for (std::size_t max_bytes = 0; max_bytes <= repaired.size() + 1; max_bytes += 1 + max_bytes / 4) {
    check_prefix(repaired, max_bytes);
  }
  return 0;
}
