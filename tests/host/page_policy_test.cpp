// Reading the page build's lists: addresses the page may leave for, and the
// origins its analytics load scripts from.
#include "host/app/page_policy.h"

#include <gtest/gtest.h>

namespace plumo {
namespace {

// Reads JSON texts with read_page_policy and compares both lists and the error of each reading. A
// failed reading leaves both lists empty: where a 7 follows a good address, the good address is
// not returned either. A list may be empty but not absent, and the error names the list at fault.
TEST(PagePolicy, ReadsTheListsOrSaysWhatIsWrong) {
  using Texts = std::vector<std::string>;
  const struct {
    const char* json;
    Texts addresses, origins;
    const char* error;
  } cases[] = {
      {R"({"leaveAddresses":["https://legacy.plumo.example","https://apps.apple.com/app/plumo/id1"],)"
       R"("scriptOrigins":["https://www.googletagmanager.com"]})",
       {"https://legacy.plumo.example", "https://apps.apple.com/app/plumo/id1"},
       {"https://www.googletagmanager.com"},
       ""},
      {R"({"leaveAddresses":[],"scriptOrigins":[]})", {}, {}, ""},
      {R"({"leaveAddresses":["https://a.example", 7],"scriptOrigins":[]})",
       {},
       {},
       "no list of texts \"leaveAddresses\""},
      {R"({"leaveAddresses":"https://a.example","scriptOrigins":[]})", {}, {}, "no list of texts \"leaveAddresses\""},
      {R"({"leaveAddresses":[]})", {}, {}, "no list of texts \"scriptOrigins\""},
      {R"(["https://a.example"])", {}, {}, "not a JSON object"},
      {"", {}, {}, "not a JSON object"},
  };
  for (const auto& c : cases) {
    const PagePolicyReading reading = read_page_policy(c.json);
    EXPECT_EQ(reading.leave_addresses, c.addresses) << c.json;
    EXPECT_EQ(reading.script_origins, c.origins) << c.json;
    // An empty error marks success. It is what tells two lists that are rightly empty from the
    // empty lists of a failed reading.
    EXPECT_EQ(reading.error, c.error) << c.json;
  }
}

}  // namespace
}  // namespace plumo
