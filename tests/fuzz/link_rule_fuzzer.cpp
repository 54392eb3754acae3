// Feeds any bytes, as an address, to the link rule that decides what the host
// hands to the system's default handler. The regular expression the rule is
// written as (matched by std::regex, which recurses once per character and so
// is only asked about short inputs) is the independent judge. Properties: the
// rule agrees with the expression; an address the rule allows stays allowed
// whatever follows it; and a 100 KB address is decided without harm.
#include <cstdint>
#include <regex>
#include <string>

#include "host/app/link_rule.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool expression_matches(const std::string& address) {
  static const std::regex kOpenable(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(address, kOpenable);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string address(reinterpret_cast<const char*>(data), size);
  const bool allowed = plumo::may_open_externally(address);
  FUZZ_CHECK(allowed == expression_matches(address));
  const std::string extended = address + std::string(100 * 1024, 'a');
  if (allowed) FUZZ_CHECK(plumo::may_open_externally(extended));
  return 0;
}
