#include "host/app/page_policy.h"

#include <nlohmann/json.hpp>

namespace plumo {

PagePolicyReading read_page_policy(std::string_view json) {
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  if (!document.is_object()) return {{}, "not a JSON object"};
  const auto addresses = document.find("leaveAddresses");
  if (addresses == document.end() || !addresses->is_array()) return {{}, "no \"leaveAddresses\" list"};
  PagePolicyReading reading;
  for (const auto& address : *addresses) {
    if (!address.is_string()) return {{}, "an entry of \"leaveAddresses\" is no text"};
    reading.leave_addresses.push_back(address.get<std::string>());
  }
  return reading;
}

}  // namespace plumo
