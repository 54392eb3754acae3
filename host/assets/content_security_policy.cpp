#include "host/assets/content_security_policy.h"

#include "host/page/page_origin.h"

namespace plumo {

std::string content_security_policy(const std::vector<std::string>& script_origins) {
  std::string scripts = "script-src 'self'";
  for (const auto& origin : script_origins) {
    // Only a whole origin, so that no text can add a source or a directive.
    if (!origin.empty() && origin_of(origin) == origin && origin.find_first_of(" ;,'\"") == std::string::npos) {
      scripts += " " + origin;
    }
  }
  return scripts + "; worker-src 'self' blob:; object-src 'none'; base-uri 'self'";
}

}  // namespace plumo
