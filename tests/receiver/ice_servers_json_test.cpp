// The host's ICE servers text to server records.
#include "receiver/ice_servers_json.h"

#include <gtest/gtest.h>

#include "log_capture.h"

namespace plumo {
namespace {

using sdk::IceServer;

// Runs a table of JSON texts through parse_ice_servers_json and checks both the servers that come
// back and whether a parse failure was logged. Each row pairs a text with the records it must
// yield, and a fresh LogCapture per row keeps one row's failure line out of the next row's count.
// In these rows a text that is no JSON array gives no servers and one failure line, while a bad
// entry inside an array is dropped quietly.
struct JsonCase {
  const char *name;
  const char *json;
  std::vector<IceServer> servers;
  bool logs_failure;
};

TEST(IceServersJson, ReadsServersByTheKeyRules) {
  const std::vector<JsonCase> cases = {
      {"empty array", "[]", {}, false},
      {"not JSON", "stun:example.org", {}, true},
      {"null text", nullptr, {}, true},
      {"not an array", R"({"urls": "stun:a"})", {}, true},
      {"urls as one text", R"([{"urls": "stun:a:3478"}])", {IceServer{{"stun:a:3478"}, {}, {}}}, false},
      {"urls as array", R"([{"urls": ["stun:a", "stun:b"]}])", {IceServer{{"stun:a", "stun:b"}, {}, {}}}, false},
      {"url when urls is absent", R"([{"url": "stun:a"}])", {IceServer{{"stun:a"}, {}, {}}}, false},
      {"urls wins over url", R"([{"urls": "stun:a", "url": "stun:b"}])", {IceServer{{"stun:a"}, {}, {}}}, false},
      {"neither is skipped", R"([{"username": "u"}, {"urls": "stun:a"}])", {IceServer{{"stun:a"}, {}, {}}}, false},
      {"credentials together",
       R"([{"urls": "turn:t", "username": "u", "credential": "c"}])",
       {IceServer{{"turn:t"}, "u", "c"}},
       false},
      {"user name alone gives no credentials",
       R"([{"urls": "turn:t", "username": "u"}])",
       {IceServer{{"turn:t"}, {}, {}}},
       false},
      {"order kept, other keys and non-objects ignored",
       R"([{"urls": "turn:t", "username": "u", "credential": "c", "credentialType": "password"}, 7,
           {"urls": "stun:s"}])",
       {IceServer{{"turn:t"}, "u", "c"}, IceServer{{"stun:s"}, {}, {}}},
       false},
      {"wrong-typed values are left out",
       R"([{"urls": 5}, {"urls": ["stun:a", 3]}, {"urls": "turn:t", "username": 1, "credential": "c"}])",
       {IceServer{{"stun:a"}, {}, {}}, IceServer{{"turn:t"}, {}, {}}},
       false},
  };
  for (const auto &test : cases) {
    // Set up before the parse, since it collects only the lines logged while it lives.
    testing::LogCapture log;
    EXPECT_EQ(parse_ice_servers_json(test.json), test.servers) << test.name;
    // The count must match exactly, so a failure logged twice fails the row just as one not logged
    // does.
    EXPECT_EQ(log.starting_with("[plumo_receiver_c] Failed to parse ICE servers JSON: ").size(),
              test.logs_failure ? 1u : 0u)
        << test.name;
  }
}

}  // namespace
}  // namespace plumo
