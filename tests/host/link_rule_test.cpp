// Which addresses may leave the web view for the system's default handler,
// and that refused ones never reach the open operation.
#include "host/app/link_rule.h"

#include <gtest/gtest.h>

#include "host/app/host_commands.h"

namespace plumo {
namespace {

struct LinkCase {
  const char* address;
  bool opens;
};

const LinkCase kLinkCases[] = {
    {"https://plumo.tv/download", true},
    {"http://example.com", true},
    {"mailto:support@plumo.tv", true},
    {"tel:0123456789", true},
    {"https://a", false},  // the rule wants a word character and at least one more
    {"https://", false},
    {"https://-evil.com", false},
    {"mailto:", false},
    {"ftp://files.plumo.tv/x", false},
    {"javascript:alert(1)", false},
    {"file:///etc/passwd", false},
    {"plumo://localhost/index.html", false},
    {"data:text/html,hi", false},
    {" https://plumo.tv", false},
    {"HTTPS://plumo.tv", false},
    {"https://a\nb", false},
    {"tel:1\r", false},
    {"tel:1\t", true},  // '.' takes any character but a line terminator
    {"https://_\x01", true},
    {"https://\xc3\xa9t\xc3\xa9", false},  // \w is ASCII only
    {"mailto:a\nb", false},
    {"", false},
};

TEST(LinkRule, FollowsTheAddressTable) {
  for (const auto& [address, opens] : kLinkCases) {
    EXPECT_EQ(may_open_externally(address), opens) << address;
  }
}

// The rule is decided from the first characters: an address of any length
// (a matcher that recurses per character overflows the stack here) is
// answered at once.
TEST(LinkRule, DecidesAddressesOfAnyLength) {
  const std::string tail(1 << 20, 'a');
  EXPECT_TRUE(may_open_externally("https://plumo.example/" + tail));
  EXPECT_FALSE(may_open_externally("ftp://plumo.example/" + tail));
  EXPECT_FALSE(may_open_externally("https://\n" + tail));
}

// The opener records what it is given. Comparing the whole list at the end shows that each allowed
// address was opened once, in table order and unchanged, and that no refused one got through.
TEST(LinkRule, OnlyAllowedAddressesReachTheOpenOperation) {
  CommandDispatcher dispatcher;
  std::vector<std::string> opened;
  add_host_commands(
      dispatcher, [](const std::string&) {},
      [&](const std::string& address) {
        opened.push_back(address);
        return std::string();
      });
  std::vector<std::string> expected;
  for (const auto& [address, opens] : kLinkCases) {
    const auto result = dispatcher.dispatch({kOpenUrlCommand, {{"url", address}}, nullptr});
    EXPECT_EQ(result.ok, opens) << address;
    if (opens) {
      expected.push_back(address);
    } else {
      EXPECT_NE(result.error.find("refused to open"), std::string::npos) << result.error;
    }
  }
  EXPECT_EQ(opened, expected);
}

// The opener's text is empty on success; any other text becomes the end of the command's error,
// after the quoted address.
TEST(LinkRule, ReportsAFailedOpen) {
  CommandDispatcher dispatcher;
  add_host_commands(
      dispatcher, [](const std::string&) {}, [](const std::string&) { return std::string("no handler"); });
  const auto result = dispatcher.dispatch({kOpenUrlCommand, {{"url", "https://plumo.tv"}}, nullptr});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "failed to open 'https://plumo.tv': no handler");
}

}  // namespace
}  // namespace plumo
