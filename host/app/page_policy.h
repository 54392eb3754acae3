// What the page's build says about where the page may take the window: the
// addresses outside the page it deliberately leaves for (the legacy web app,
// the store pages), in the asset "page-policy.json":
//   {"leaveAddresses": ["https://legacy.plumo.example", ...]}
// The build is the one place that knows the build's settings, so the host
// takes them from there instead of keeping a copy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plumo {

inline constexpr std::string_view kPagePolicyAssetPath = "/page-policy.json";

struct PagePolicyReading {
  std::vector<std::string> leave_addresses;
  std::string error;  // what is wrong with the text; then no address is read
};

PagePolicyReading read_page_policy(std::string_view json);

}  // namespace plumo
