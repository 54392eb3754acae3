// The page-to-host wire format: only requests with the run's key are
// accepted, and answers carry results or plain error texts.
#include "host/page/bridge_message.h"

#include <gtest/gtest.h>

#include "host/commands/text_limits.h"

namespace plumo {
namespace {

// Feeds request texts to decode_bridge_request and command results to encode_bridge_answer, and
// checks what comes out. Decoding takes the expected key as a second argument and gives either an
// accepted name with its arguments or one of the fixed error constants. Answers are parsed back
// into JSON before they are compared, so field order and spacing do not matter. The tests share
// nothing but this key.
constexpr std::string_view kKey = "HelloWorldHelloWorld";

TEST(BridgeMessage, AcceptsARequestWithTheKey) {
  const auto decoded = decode_bridge_request(
      R"({"key":"HelloWorldHelloWorld","cmd":"set_video_rotation","args":{"role":"primary","degrees":90}})", kKey);
  ASSERT_TRUE(decoded.accepted);
  EXPECT_EQ(decoded.request.name, "set_video_rotation");
  EXPECT_EQ(decoded.request.args, (nlohmann::json{{"role", "primary"}, {"degrees", 90}}));
}

// An absent args field and an explicit null both decode to {}, so code that reads the arguments
// meets an object in either case.
TEST(BridgeMessage, MissingArgumentsBecomeAnEmptyRecord) {
  for (const char* text :
       {R"({"key":"HelloWorldHelloWorld","cmd":"x"})", R"({"key":"HelloWorldHelloWorld","cmd":"x","args":null})"}) {
    const auto decoded = decode_bridge_request(text, kKey);
    ASSERT_TRUE(decoded.accepted) << text;
    EXPECT_EQ(decoded.request.args, nlohmann::json::object());
  }
}

// The first five cases fail on the key: absent, empty, one letter in the wrong case, one character
// short, or wrapped in an array. The others have no usable request shape; a right key does not
// make up for a missing or numeric cmd.
TEST(BridgeMessage, RefusesRequestsWithoutTheRightKey) {
  const struct {
    const char* text;
    std::string_view error;
  } cases[] = {
      {R"({"cmd":"native_webrtc_available","args":{}})", kRefusedKeyError},
      {R"({"key":"","cmd":"native_webrtc_available"})", kRefusedKeyError},
      {R"({"key":"HelloWorldHelloWorlD","cmd":"native_webrtc_available"})", kRefusedKeyError},
      {R"({"key":"HelloWorldHelloWorl","cmd":"native_webrtc_available"})", kRefusedKeyError},
      {R"({"key":["HelloWorldHelloWorld"],"cmd":"native_webrtc_available"})", kRefusedKeyError},
      {R"({"key":"HelloWorldHelloWorld"})", kMalformedRequestError},
      {R"({"key":"HelloWorldHelloWorld","cmd":7})", kMalformedRequestError},
      {R"(["HelloWorldHelloWorld","native_webrtc_available"])", kMalformedRequestError},
      {"not json", kMalformedRequestError},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_bridge_request(c.text, kKey);
    EXPECT_FALSE(decoded.accepted) << c.text;
    EXPECT_EQ(decoded.error, c.error) << c.text;
  }
}

TEST(BridgeMessage, RefusesARequestPastItsLimitUnread) {
  const std::string head = R"({"key":"HelloWorldHelloWorld","cmd":"log_to_stdout","args":{"level":"info","args":")";
  const std::string tail = R"("}})";
  // The filler takes up what head and tail leave over, so the whole text is exactly
  // kBridgeRequestMaxBytes long and still valid JSON.
  const std::string at_limit = head + std::string(kBridgeRequestMaxBytes - head.size() - tail.size(), 'a') + tail;
  EXPECT_TRUE(decode_bridge_request(at_limit, kKey).accepted);
  // JSON allows trailing white space, so the added space changes nothing but the size: one byte
  // over the limit is the sole ground for refusal.
  const auto past_limit = decode_bridge_request(at_limit + " ", kKey);
  EXPECT_FALSE(past_limit.accepted);
  EXPECT_EQ(past_limit.error, kOversizedRequestError);
}

TEST(BridgeMessage, EncodesResultsAndErrors) {
  EXPECT_EQ(nlohmann::json::parse(encode_bridge_answer(CommandResult::success(true))),
            (nlohmann::json{{"ok", true}, {"value", true}}));
  // A success without a value still carries the value field, as null.
  EXPECT_EQ(nlohmann::json::parse(encode_bridge_answer(CommandResult::success())),
            (nlohmann::json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(nlohmann::json::parse(encode_bridge_answer(CommandResult::failure("No peer connection for role 'x'"))),
            (nlohmann::json{{"ok", false}, {"error", "No peer connection for role 'x'"}}));
}

// The byte 0xFF cannot occur in UTF-8, and nlohmann::json by default throws when it writes such a
// string. The encoder has to cope with it, or the page would get no answer.
TEST(BridgeMessage, AnswerSurvivesInvalidUtf8InAnError) {
  const auto answer = encode_bridge_answer(CommandResult::failure("bad \xff byte"));
  EXPECT_FALSE(nlohmann::json::parse(answer)["ok"].get<bool>());
}

}  // namespace
}  // namespace plumo
