// Reading the page build's list of addresses the page may leave for.
#include "host/app/page_policy.h"

#include <gtest/gtest.h>

namespace plumo {
namespace {

TEST(PagePolicy, ReadsTheAddressesOrSaysWhatIsWrong) {
  using Addresses = std::vector<std::string>;
  const struct {
    const char* json;
    Addresses addresses;
    const char* error;
  } cases[] = {
      {R"({"leaveAddresses":["https://legacy.plumo.example","https://apps.apple.com/app/plumo/id1"]})",
       {"https://legacy.plumo.example", "https://apps.apple.com/app/plumo/id1"},
       ""},
      {R"({"leaveAddresses":[]})", {}, ""},
      {R"({"leaveAddresses":["https://a.example", 7]})", {}, "an entry of \"leaveAddresses\" is no text"},
      {R"({"leaveAddresses":"https://a.example"})", {}, "no \"leaveAddresses\" list"},
      {R"({})", {}, "no \"leaveAddresses\" list"},
      {R"(["https://a.example"])", {}, "not a JSON object"},
      {"", {}, "not a JSON object"},
  };
  for (const auto& c : cases) {
    const PagePolicyReading reading = read_page_policy(c.json);
    EXPECT_EQ(reading.leave_addresses, c.addresses) << c.json;
    EXPECT_EQ(reading.error, c.error) << c.json;
  }
}

}  // namespace
}  // namespace plumo
