// The policy every page answer carries: our own scripts and exactly the
// configured analytics origins.
#include "host/assets/content_security_policy.h"

#include <gtest/gtest.h>

namespace plumo {
namespace {

// Compares the whole policy text for several origin lists. The origins given are appended to
// script-src after 'self' in their order, and the remaining directives stay the same.
TEST(ContentSecurityPolicy, AllowsOurScriptsAndExactlyTheOriginsGiven) {
  const std::string rest = "; worker-src 'self' blob:; object-src 'none'; base-uri 'self'";
  const struct {
    std::vector<std::string> origins;
    std::string policy;
  } cases[] = {
      {{}, "script-src 'self'" + rest},
      {{"https://www.googletagmanager.com"}, "script-src 'self' https://www.googletagmanager.com" + rest},
      {{"https://a.example", "https://b.example:8443"},
       "script-src 'self' https://a.example https://b.example:8443" + rest},
      {{"https://a.example/path", "https://a.example; script-src *", "*", "'unsafe-inline'", "", "https://c.example"},
       "script-src 'self' https://c.example" + rest},
  };
  // The last case shows that an unfit entry (a path, a second directive, a wildcard, a quoted
  // keyword, an empty text) is dropped without losing the good origin after it.
  for (const auto& c : cases) EXPECT_EQ(content_security_policy(c.origins), c.policy);
}

}  // namespace
}  // namespace plumo
