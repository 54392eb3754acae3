// Where the page's web view may go: our own pages, the addresses the front
// end leaves for and what lies under them, and nowhere else.
#include "host/page/navigation_rule.h"

#include <gtest/gtest.h>

namespace plumo {
namespace {

// Builds a rule from two lists, the origins of our own pages and the addresses to leave for, and
// puts each table address to it twice: allows tells whether the view may go there, leaves_our_page
// whether that means leaving our pages. Scheme and host of our own origin match in either letter
// case, and the port has to match too. A leave address matches whole or where a boundary follows
// it: id0000000000?l=en passes, id00000000001 does not. A refused address answers false to both
// questions.
TEST(NavigationRule, FollowsOnlyOurPagesAndTheAddressesWeLeaveFor) {
  const NavigationRule rule({"plumo://localhost", "http://127.0.0.1:5173"},
                            {"https://legacy.plumo.example", "https://apps.apple.com/app/plumo/id0000000000",
                             "https://play.google.com/store/apps/details?id=app.plumo"});
  const struct {
    const char* address;
    bool allowed, leaves;
  } cases[] = {
      {"plumo://localhost/", true, false},
      {"plumo://localhost/index.html#/stream?ip=1", true, false},
      {"PLUMO://LOCALHOST/pair", true, false},
      {"http://127.0.0.1:5173/t.html", true, false},
      {"https://legacy.plumo.example/", true, true},
      {"https://legacy.plumo.example/screen?id=1", true, true},
      {"https://apps.apple.com/app/plumo/id0000000000", true, true},
      {"https://apps.apple.com/app/plumo/id0000000000?l=en", true, true},
      {"https://play.google.com/store/apps/details?id=app.plumo", true, true},
      {"https://play.google.com/store/apps/details?id=app.plumo.evil", false, false},
      {"https://apps.apple.com/app/other/id1", false, false},
      {"https://apps.apple.com/app/plumo/id00000000001", false, false},
      {"https://legacy.plumo.example.evil.example/", false, false},
      {"https://evil.example/?https://legacy.plumo.example/", false, false},
      {"http://legacy.plumo.example/", false, false},
      {"http://127.0.0.1:5174/t.html", false, false},
      {"plumo://localhost.evil.example/", false, false},
      {"https://evil.example/", false, false},
      {"file:///etc/hostname", false, false},
      {"javascript:alert(1)", false, false},
      {"data:text/html,<b>x</b>", false, false},
      {"about:blank", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rule.allows(c.address), c.allowed) << c.address;
    EXPECT_EQ(rule.leaves_our_page(c.address), c.leaves) << c.address;
  }
}

TEST(NavigationRule, WithNoAddressesToLeaveForOnlyOurPagesAreFollowed) {
  // An empty text is the start of every address, so taken as a plain prefix it would let the view
  // go everywhere; the legacy address below would then pass.
  const NavigationRule rule({"plumo://localhost"}, {"", "not an address"});
  EXPECT_TRUE(rule.allows("plumo://localhost/pair.html"));
  EXPECT_FALSE(rule.allows("https://legacy.plumo.example/"));
  // Equal to a listed entry and still refused, because the entry itself is no address and so
  // allows nothing.
  EXPECT_FALSE(rule.allows("not an address"));
}

}  // namespace
}  // namespace plumo
