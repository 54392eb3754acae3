/*
 * Tests an address against one regular expression, compiled on the first call.
 */
#include "host/app/link_rule.h"

#include <regex>
#include <string>

namespace plumo {

bool may_open_externally(std::string_view address) {
  // At least two characters must follow the prefix: "tel:12" matches, "tel:1" does not.
  static const std::regex kOpenable(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(std::string(address), kOpenable);
}

}  // namespace plumo
