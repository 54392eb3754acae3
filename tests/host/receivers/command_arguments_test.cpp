// Argument reading of every command: the first missing or mistyped argument
// decides the answer, and a refused command neither calls the receiver nor
// prints its log line. Valid arguments reach the receiver unchanged.
#include <gtest/gtest.h>

#include "host/commands/text_limits.h"
#include "host/events/event_commands.h"
#include "tests/host/receivers/fake_receiver.h"
#include "tests/host/receivers/receiver_test_support.h"

namespace plumo::testing {
namespace {

using nlohmann::json;

// Sends commands with prepared arguments through the fixture's dispatcher and compares the answer
// with the calls the fake receiver recorded and the lines logged. The refusal tests copy both
// records first and demand the same records afterwards, so a command that acts before it has read
// all its arguments fails them. The acceptance test instead looks at the newest recorded call. The
// window handle is a plain number that is passed along and compared, not a real window.
NativeWindow const kWindow = reinterpret_cast<NativeWindow>(0x1234);

// A "primary" receiver exists, so a refusal can only come from the arguments.
struct CommandArgumentsTest : ::testing::Test, ReceiverCommandsFixture {
  CommandArgumentsTest() {
    // The event commands join the receiver commands in one dispatcher, so the tables can hold both
    // kinds. The hub's output is thrown away.
    add_event_commands(dispatcher, std::make_shared<EventHub>([](std::string) {}));
    EXPECT_TRUE(invoke("create_peer_connection", {{"role", "primary"}, {"iceServersJson", "[]"}}).ok);
  }
};

// One row of the refusal table. The window is part of it because attach_video_layer can also be
// refused for having none.
struct Refusal {
  std::string command;
  json args;
  NativeWindow window;
  std::string error;
};

// The key stands in the text twice and the command twice, so building it here keeps the table rows
// short and alike.
std::string missing(const std::string& key, const std::string& command) {
  return "invalid args `" + key + "` for command `" + command + "`: command " + command + " missing required key " +
         key;
}

// Shares its opening with the text for a missing key; the description after the colon is what
// differs.
std::string mismatch(const std::string& key, const std::string& command, const std::string& description) {
  return "invalid args `" + key + "` for command `" + command + "`: " + description;
}

TEST_F(CommandArgumentsTest, BadArgumentsAnswerTheirErrorAndChangeNothing) {
  // These three records are valid as they stand. The rows below damage copies of them, so the
  // refusal comes from the damaged key and not from the rest.
  const json frame = {{"role", "primary"}, {"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}};
  const json candidate = {{"role", "primary"}, {"candidate", "candidate:1"}, {"sdpMid", "0"}, {"sdpMlineIndex", 0}};
  const json listen = {{"event", "native-webrtc:primary:track"}, {"target", {{"kind", "Any"}}}, {"handler", 1}};
  // Takes the record by value and changes the copy, so the shared base stays intact for the next
  // row. A key already there is overwritten.
  auto with = [](json record, const std::string& key, json value) {
    record[key] = std::move(value);
    return record;
  };
  auto without = [](json record, const std::string& key) {
    record.erase(key);
    return record;
  };
  // Arguments are read in a fixed order and the first bad one answers. With iceServersJson 5 and
  // no role, the missing role is reported; with y absent and w true, it is y. Null arguments count
  // as an empty record, and keys are case-sensitive, so Role does not supply role. Integers must
  // be written as integers: 90.0 is refused although it is whole, and 2147483648 is one past the
  // int32 range. The braces around a lone v=0 build an array of one text, hence the answer about
  // an array.
  const std::vector<Refusal> cases = {
      {"no_such_command", json::object(), kWindow, "Command no_such_command not found"},
      {"create_peer_connection", json::object(), kWindow, missing("role", "create_peer_connection")},
      {"create_peer_connection", {{"iceServersJson", 5}}, kWindow, missing("role", "create_peer_connection")},
      {"create_peer_connection",
       {{"role", 1}},
       kWindow,
       mismatch("role", "create_peer_connection", "type must be string, but is number")},
      {"create_peer_connection", {{"role", "primary"}}, kWindow, missing("iceServersJson", "create_peer_connection")},
      {"create_peer_connection",
       {{"role", "primary"}, {"iceServersJson", nullptr}},
       kWindow,
       mismatch("iceServersJson", "create_peer_connection", "type must be string, but is null")},
      {"create_offer", nullptr, kWindow, missing("role", "create_offer")},
      {"create_offer",
       {{"role", json::array()}},
       kWindow,
       mismatch("role", "create_offer", "type must be string, but is array")},
      {"set_remote_description",
       {{"role", "primary"}, {"sdp", "v=0"}},
       kWindow,
       missing("sdpType", "set_remote_description")},
      {"set_remote_description",
       {{"role", "primary"}, {"sdp", {"v=0"}}, {"sdpType", 3}},
       kWindow,
       mismatch("sdp", "set_remote_description", "type must be string, but is array")},
      {"add_ice_candidate", without(candidate, "sdpMid"), kWindow, missing("sdpMid", "add_ice_candidate")},
      {"add_ice_candidate", with(candidate, "sdpMlineIndex", 2147483648u), kWindow,
       mismatch("sdpMlineIndex", "add_ice_candidate", "number must be an integer in int32 range, but is 2147483648")},
      {"add_ice_candidate", with(candidate, "sdpMlineIndex", -2147483649), kWindow,
       mismatch("sdpMlineIndex", "add_ice_candidate", "number must be an integer in int32 range, but is -2147483649")},
      {"add_ice_candidate", with(candidate, "sdpMlineIndex", "0"), kWindow,
       mismatch("sdpMlineIndex", "add_ice_candidate", "type must be number, but is string")},
      {"add_ice_candidate", with(candidate, "sdpMlineIndex", 0.5), kWindow,
       mismatch("sdpMlineIndex", "add_ice_candidate", "number must be an integer in int32 range, but is 0.5")},
      {"attach_video_layer", json::object(), kWindow, missing("role", "attach_video_layer")},
      {"attach_video_layer", {{"role", "primary"}}, nullptr, "current webview is not a WebviewWindow"},
      {"set_video_rotation",
       {{"role", "primary"}, {"degrees", 90.0}},
       kWindow,
       mismatch("degrees", "set_video_rotation", "number must be an integer in int32 range, but is 90.0")},
      {"set_video_rotation",
       {{"role", "primary"}, {"degrees", "90"}},
       kWindow,
       mismatch("degrees", "set_video_rotation", "type must be number, but is string")},
      {"set_video_rotation", {{"role", "primary"}}, kWindow, missing("degrees", "set_video_rotation")},
      {"set_video_frame", without(frame, "h"), kWindow, missing("h", "set_video_frame")},
      {"set_video_frame", with(frame, "x", "1"), kWindow,
       mismatch("x", "set_video_frame", "type must be number, but is string")},
      {"set_video_frame", with(without(frame, "y"), "w", true), kWindow, missing("y", "set_video_frame")},
      {"set_video_frame", with(frame, "w", true), kWindow,
       mismatch("w", "set_video_frame", "type must be number, but is boolean")},
      {"clear_video_frame",
       {{"role", json::object()}},
       kWindow,
       mismatch("role", "clear_video_frame", "type must be string, but is object")},
      {"destroy_peer_connection", {{"Role", "primary"}}, kWindow, missing("role", "destroy_peer_connection")},
      {"plugin:event|listen", without(listen, "event"), kWindow, missing("event", "plugin:event|listen")},
      {"plugin:event|listen", with(listen, "event", "native-webrtc:a b:track"), kWindow,
       "invalid event name `native-webrtc:a b:track`: only letters, digits, '-', '/', ':' and '_' are allowed in "
       "event names"},
      {"plugin:event|listen", without(listen, "target"), kWindow, missing("target", "plugin:event|listen")},
      {"plugin:event|listen", with(listen, "target", "Any"), kWindow,
       mismatch("target", "plugin:event|listen", "type must be object, but is string")},
      {"plugin:event|listen", with(listen, "handler", -1), kWindow,
       mismatch("handler", "plugin:event|listen", "number must be an integer in uint32 range, but is -1")},
      {"plugin:event|unlisten", {{"event", "x"}}, kWindow, missing("eventId", "plugin:event|unlisten")},
  };
  // Copied after the fixture has created its receiver, so that creation's own records are part of
  // the comparison on both sides.
  const auto calls_before = fake_receiver::calls();
  const auto lines_before = log.lines();
  for (const auto& refusal : cases) {
    SCOPED_TRACE(refusal.command + " " + refusal.args.dump());
    CommandResult result = invoke(refusal.command, refusal.args, refusal.window);
    EXPECT_FALSE(result.ok);
    // The whole text is compared, so a change of wording in the reader shows up here even when the
    // refusal itself still works.
    EXPECT_EQ(result.error, refusal.error);
  }
  // Compared once after all rows. A difference means that some refused command acted, and the
  // extra entry in the list tells which.
  EXPECT_EQ(fake_receiver::calls(), calls_before);
  EXPECT_EQ(log.lines(), lines_before);
}

// Every text the page sends is bounded: one byte past its limit refuses the
// command before anything happens; at the limit, the length is no reason to
// refuse.
TEST_F(CommandArgumentsTest, TextsPastTheirLimitAreRefusedBeforeAnythingHappens) {
  // Valid records again; the loop overwrites one text in a copy, so the length is what changes
  // between the two calls of a row.
  const json candidate = {{"role", "primary"}, {"candidate", "candidate:1"}, {"sdpMid", "0"}, {"sdpMlineIndex", 0}};
  const json listen = {{"event", "native-webrtc:primary:track"}, {"target", {{"kind", "Any"}}}, {"handler", 1}};
  const json description = {{"role", "primary"}, {"sdp", "v=0"}, {"sdpType", "answer"}};
  // Supplies the role for the iceServersJson row. The role is read first, and without it the
  // answer would be about the missing role instead of the length.
  const json role_only = {{"role", "primary"}};
  // Rows that test role leave it out of args because the loop puts it in. The other required
  // arguments are present, so they cannot be the reason for a refusal.
  const struct {
    std::string command, key;
    json args;
    std::size_t limit;
  } cases[] = {
      {"create_peer_connection", "role", {{"iceServersJson", "[]"}}, kRoleMaxBytes},
      {"create_peer_connection", "iceServersJson", role_only, kIceServersJsonMaxBytes},
      {"create_offer", "role", json::object(), kRoleMaxBytes},
      {"set_remote_description", "sdp", description, kSdpMaxBytes},
      {"set_remote_description", "sdpType", description, kSdpTypeMaxBytes},
      {"add_ice_candidate", "candidate", candidate, kCandidateMaxBytes},
      {"add_ice_candidate", "sdpMid", candidate, kSdpMidMaxBytes},
      {"attach_video_layer", "role", json::object(), kRoleMaxBytes},
      {"set_video_rotation", "role", {{"degrees", 0}}, kRoleMaxBytes},
      {"set_video_frame", "role", {{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}}, kRoleMaxBytes},
      {"clear_video_frame", "role", json::object(), kRoleMaxBytes},
      {"destroy_peer_connection", "role", json::object(), kRoleMaxBytes},
      {"plugin:event|listen", "event", listen, kEventNameMaxBytes},
      {"plugin:event|unlisten", "event", {{"eventId", 1}}, kEventNameMaxBytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.key);
    json at_limit = c.args;
    // The letter a takes one byte, so the number of characters equals the number of bytes the
    // limit counts.
    at_limit[c.key] = std::string(c.limit, 'a');
    // A text of repeated letters may still be refused for another reason, such as an unknown role,
    // so this checks only that the length is not what the error complains about.
    EXPECT_EQ(invoke(c.command, at_limit, kWindow).error.find("text must be at most"), std::string::npos);

    json past_limit = c.args;
    past_limit[c.key] = std::string(c.limit + 1, 'a');
    // Taken anew for each row and after the call at the limit, since that call may reach the
    // receiver or log a line.
    const auto calls_before = fake_receiver::calls();
    const auto lines_before = log.lines();
    // The answer gives the limit and the actual size but not the text itself. The size is exactly
    // one more than the limit, which pins the comparison to the byte.
    EXPECT_EQ(invoke(c.command, past_limit, kWindow).error,
              mismatch(c.key, c.command,
                       "text must be at most " + std::to_string(c.limit) + " bytes, but is " +
                           std::to_string(c.limit + 1) + " bytes"));
    EXPECT_EQ(fake_receiver::calls(), calls_before);
    EXPECT_EQ(log.lines(), lines_before);
  }
}

// A name of exactly kCommandNameMaxBytes is still looked up and repeated in the answer; one byte
// more gets a fixed text. The 128 is written out in the expected text, so it has to agree with the
// constant.
TEST_F(CommandArgumentsTest, AnOverlongCommandNameIsRefusedWithoutBeingEchoed) {
  EXPECT_EQ(invoke(std::string(kCommandNameMaxBytes, 'x'), json::object()).error,
            "Command " + std::string(kCommandNameMaxBytes, 'x') + " not found");
  EXPECT_EQ(invoke(std::string(kCommandNameMaxBytes + 1, 'x'), json::object()).error,
            "Command name too long: at most 128 bytes");
}

// One row of the acceptance table. The call is the line the fake receiver records, with the
// arguments as they arrived.
struct Acceptance {
  std::string command;
  json args;
  std::string call;
};

TEST_F(CommandArgumentsTest, ValidArgumentsReachTheReceiverUnchanged) {
  // The fake numbers its receivers, and each recorded call carries that number. This is the one
  // the fixture created, so the rows also show that the role led to the right receiver.
  const int serial = fake_receiver::last_serial();
  const std::string receiver = " #" + std::to_string(serial);
  // Keys a command does not know are ignored, as the unrelated one shows. Both ends of the int32
  // range pass, and an empty sdpMid arrives as an empty text. The window 0x1234 is recorded in
  // decimal: 4096 + 512 + 48 + 4 = 4660. Frame values may be integers or fractions, also negative;
  // they arrive as floating-point numbers, so 10 is recorded as 10.000000 and -2.25 as -2.250000.
  const std::vector<Acceptance> cases = {
      {"create_offer", {{"role", "primary"}, {"unrelated", 1}}, "create_offer" + receiver},
      {"set_remote_description",
       {{"role", "primary"}, {"sdp", "v=0"}, {"sdpType", "answer"}},
       "set_remote_description" + receiver + " v=0 answer"},
      {"add_ice_candidate",
       {{"role", "primary"}, {"candidate", "candidate:1"}, {"sdpMid", ""}, {"sdpMlineIndex", 2147483647}},
       "add_ice_candidate" + receiver + " candidate:1 mid= 2147483647"},
      {"add_ice_candidate",
       {{"role", "primary"}, {"candidate", "candidate:2"}, {"sdpMid", "audio"}, {"sdpMlineIndex", -2147483648}},
       "add_ice_candidate" + receiver + " candidate:2 mid=audio -2147483648"},
      {"attach_video_layer", {{"role", "primary"}}, "attach_to_window" + receiver + " 4660"},
      {"set_video_rotation", {{"role", "primary"}, {"degrees", -90}}, "set_rotation" + receiver + " -90"},
      {"set_video_frame",
       {{"role", "primary"}, {"x", 10}, {"y", 0.5}, {"w", 1280u}, {"h", -2.25}},
       "set_frame" + receiver + " 10.000000 0.500000 1280.000000 -2.250000"},
      {"clear_video_frame", {{"role", "primary"}}, "clear_frame" + receiver},
  };
  for (const auto& acceptance : cases) {
    SCOPED_TRACE(acceptance.command + " " + acceptance.args.dump());
    CommandResult result = invoke(acceptance.command, acceptance.args, kWindow);
    EXPECT_TRUE(result.ok) << result.error;
    // Success carries a JSON null, so the page gets an answer without content from these commands.
    EXPECT_EQ(result.value, nullptr);
    // The newest entry belongs to this row because the receiver is called before invoke returns. A
    // row that called nothing would find the previous row's entry here and fail.
    EXPECT_EQ(fake_receiver::calls().back(), acceptance.call);
  }
}

}  // namespace
}  // namespace plumo::testing
