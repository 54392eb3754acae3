// The origin a page request is judged by.
#include "host/page/page_origin.h"

#include <gtest/gtest.h>

namespace plumo {
namespace {

// Compares the exact text origin_of returns. Scheme and host come back in lower case, and user
// info, path, query and fragment are dropped. A port goes when it is the scheme's default, 80 for
// http, while 5173 stays. Without a scheme or a host the answer is empty.
TEST(PageOrigin, ReducesAddressesToSchemeHostAndPort) {
  const struct {
    const char* url;
    const char* origin;
  } cases[] = {
      {"plumo://localhost/", "plumo://localhost"},
      {"plumo://localhost/index.html#/stream?x=1", "plumo://localhost"},
      {"PLUMO://LocalHost/pair", "plumo://localhost"},
      {"http://127.0.0.1:5173/t.html", "http://127.0.0.1:5173"},
      {"http://127.0.0.1:80/", "http://127.0.0.1"},
      {"https://example.com:443?q", "https://example.com"},
      {"https://user:pw@example.com/", "https://example.com"},
      {"plumo://localhost.evil.com/", "plumo://localhost.evil.com"},
      {"about:blank", ""},
      {"://localhost/", ""},
      {"plumo:///index.html", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.url), c.origin) << c.url;
}

}  // namespace
}  // namespace plumo
