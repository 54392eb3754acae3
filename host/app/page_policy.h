// What the page's build says about where the page may take the window (the
// addresses outside the page it deliberately leaves for: the legacy web app,
// the store pages) and from which other origins its analytics load scripts,
// in the asset "page-policy.json":
//   {"leaveAddresses": ["https://legacy.plumo.example", ...],
//    "scriptOrigins": ["https://www.googletagmanager.com"]}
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
  std::vector<std::string> script_origins;
  std::string error;  // what is wrong with the text; then nothing is read
};

PagePolicyReading read_page_policy(std::string_view json);

}  // namespace plumo
