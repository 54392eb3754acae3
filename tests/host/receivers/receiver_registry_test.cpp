// The receiver registry as the commands drive it: one receiver per role,
// replaced on a second create, the order of C calls and log lines, the
// refusals that leave a role without a receiver, and the permanent mark of a
// registry whose lock saw an abnormal failure.
#include <gtest/gtest.h>

#include "tests/host/receivers/fake_receiver.h"
#include "tests/host/receivers/receiver_test_support.h"

namespace plumo::testing {
namespace {

using nlohmann::json;
using Calls = std::vector<std::string>;
using Lines = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so a test starts with an empty registry
// and an empty call record, and its first receiver is #1. The helpers go through the dispatcher,
// so argument reading and error texts are covered along with the registry.
struct ReceiverRegistryTest : ::testing::Test, ReceiverCommandsFixture {
  CommandResult create(const std::string& role, const std::string& ice_servers) {
    return invoke("create_peer_connection", {{"role", role}, {"iceServersJson", ice_servers}});
  }
  CommandResult offer(const std::string& role) { return invoke("create_offer", {{"role", role}}); }
};

TEST_F(ReceiverRegistryTest, ASecondCreateDestroysTheFirstReceiverBeforeMakingTheNext) {
  ASSERT_TRUE(create("primary", "[]").ok);
  ASSERT_TRUE(create("primary", "[{\"urls\":\"stun:a\"}]").ok);
  ASSERT_TRUE(offer("primary").ok);
  // A "create" line carries the ICE servers text and no serial number; the calls after it show
  // which receiver it made. "destroy #1" standing before the second "create" proves that the two
  // receivers of one role never exist side by side.
  EXPECT_EQ(fake_receiver::calls(), (Calls{"create []", "set_callbacks #1", "destroy #1",
                                           "create [{\"urls\":\"stun:a\"}]", "set_callbacks #2", "create_offer #2"}));
  // Replacing a receiver logs nothing of its own: two creates and one offer give exactly three
  // lines.
  EXPECT_EQ(log.lines(), (Lines{"[webrtc:primary] create_peer_connection called, ice_servers=[]",
                                "[webrtc:primary] create_peer_connection called, ice_servers=[{\"urls\":\"stun:a\"}]",
                                "[webrtc:primary] create_offer called"}));
}

TEST_F(ReceiverRegistryTest, RolesHaveTheirOwnReceivers) {
  ASSERT_TRUE(create("primary", "[]").ok);
  ASSERT_TRUE(create("secondary", "[]").ok);
  ASSERT_TRUE(invoke("destroy_peer_connection", {{"role", "primary"}}).ok);
  ASSERT_TRUE(offer("secondary").ok);
  EXPECT_EQ(offer("primary").error, "No peer connection for role 'primary'");
  // The refused offer for "primary" leaves no trace here, so the refusal comes before any library
  // call, and "destroy #1" has not touched receiver #2.
  EXPECT_EQ(fake_receiver::calls(),
            (Calls{"create []", "set_callbacks #1", "create []", "set_callbacks #2", "destroy #1", "create_offer #2"}));
}

// Each receiver is a whole media pipeline: a page cannot make more than four
// at once, though it can always replace one.
TEST_F(ReceiverRegistryTest, NoMoreThanFourRolesHaveAReceiverAtOnce) {
  for (const char* role : {"primary", "secondary", "third", "fourth"}) ASSERT_TRUE(create(role, "[]").ok) << role;
  // Taken while all four places are filled, so the comparison below catches a refusal that first
  // destroys or creates something.
  const auto calls_before = fake_receiver::calls();
  EXPECT_EQ(create("fifth", "[]").error, "too many peer connections: at most 4 roles have one at a time");
  EXPECT_EQ(fake_receiver::calls(), calls_before) << "a refused role leaves every receiver as it was";
  EXPECT_EQ(offer("fifth").error, "No peer connection for role 'fifth'");
  // The limit counts roles. At four of four, "fourth" may still be created again because the
  // number of roles stays at four.
  EXPECT_TRUE(create("fourth", "[]").ok) << "replacing a role's receiver is no new role";
  // Destroying "third" brings the count down to three, which gives "fifth" the place it was
  // refused above.
  ASSERT_TRUE(invoke("destroy_peer_connection", {{"role", "third"}}).ok);
  EXPECT_TRUE(create("fifth", "[]").ok);
}

// A role is page text inside "[webrtc:{role}]": it cannot end the line and
// start a forged one.
TEST_F(ReceiverRegistryTest, ARoleCannotForgeALogLine) {
  // Both offers fail because no such role has a receiver, but their log line is written before the
  // lookup, so the role's text reaches the log all the same.
  EXPECT_FALSE(offer("x] ok\n[power] Display sleep allowed\r").ok);
  EXPECT_FALSE(offer("y\x1b[2K\u2028").ok);
  EXPECT_EQ(log.lines(), (Lines{R"([webrtc:x] ok\n[power] Display sleep allowed\r] create_offer called)",
                                R"([webrtc:y\x1B[2K\u{2028}] create_offer called)"}));
}

// A failing replacement leaves the role empty: the old receiver is gone already.
TEST_F(ReceiverRegistryTest, AFailedReplacementLeavesTheRoleWithoutAReceiver) {
  // `arrange` runs after the first create has succeeded, so only the replacement meets the
  // failure. `calls_after_destroy` lists what the failed replacement still asks of the library.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string ice_servers, error;
    Calls calls_after_destroy;
  };
  // The NUL case gives its length because a string made from a bare literal would end at the NUL.
  // Its six bytes are [ " a NUL " ], which puts the NUL at position 3, as the error says.
  const std::vector<Case> cases = {
      {"NUL in the ICE servers text",
       [] {},
       std::string("[\"a\0\"]", 6),
       "nul byte found in provided data at position: 3",
       {}},
      {"receiver creation fails",
       fake_receiver::fail_next_create,
       "[]",
       "Failed to create native peer connection",
       {"create []"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This clears the fake library but not the registry, which lives through both cases. The case
    // before left the role empty, so the next first create adds no "destroy" line.
    fake_receiver::reset();
    ASSERT_TRUE(create("primary", "[]").ok);
    c.arrange();
    EXPECT_EQ(create("primary", c.ice_servers).error, c.error);
    EXPECT_EQ(offer("primary").error, "No peer connection for role 'primary'");
    // A failed creation must not count as the receiver created last, so the serial number read
    // here still belongs to the receiver that was destroyed.
    Calls expected = {"create []", "set_callbacks #" + std::to_string(fake_receiver::last_serial()),
                      "destroy #" + std::to_string(fake_receiver::last_serial())};
    expected.insert(expected.end(), c.calls_after_destroy.begin(), c.calls_after_destroy.end());
    EXPECT_EQ(fake_receiver::calls(), expected);
  }
}

TEST_F(ReceiverRegistryTest, CommandsOnARoleWithoutReceiverAnswerNoPeerConnectionAndCallNothing) {
  // One object holds the arguments of every command in the loop, so none can fail for a missing
  // key before it reaches the lookup.
  const json any_role_args = {{"role", "secondary"},
                              {"sdp", "v=0"},
                              {"sdpType", "answer"},
                              {"candidate", "c"},
                              {"sdpMid", "0"},
                              {"sdpMlineIndex", 0},
                              {"degrees", 90},
                              {"x", 1},
                              {"y", 2},
                              {"w", 3},
                              {"h", 4}};
  // The first round has no receiver at all; the second has one for "primary", which must not be
  // used for "secondary".
  for (bool registry_ever_used : {false, true}) {
    if (registry_ever_used) {
      ASSERT_TRUE(create("primary", "[]").ok);
    }
    const Calls calls_before = fake_receiver::calls();
    for (const char* command : {"create_offer", "set_remote_description", "add_ice_candidate", "attach_video_layer",
                                "set_video_rotation", "set_video_frame", "clear_video_frame"}) {
      SCOPED_TRACE(std::string(command) + (registry_ever_used ? " after a create" : " before any create"));
      // The window handle is not null but points at no real window, so the refusal has to come
      // before anything uses it.
      EXPECT_EQ(invoke(command, any_role_args, reinterpret_cast<NativeWindow>(1)).error,
                "No peer connection for role 'secondary'");
    }
    // Destroying is the exception: with nothing to destroy it succeeds, and still makes no library
    // call.
    EXPECT_TRUE(invoke("destroy_peer_connection", {{"role", "secondary"}}).ok);
    EXPECT_EQ(fake_receiver::calls(), calls_before);
  }
}

// Lines printed before the lookup appear even when the role has no receiver.
TEST_F(ReceiverRegistryTest, LogLinesWriteValuesInPlainDecimal) {
  EXPECT_FALSE(offer("secondary").ok);
  EXPECT_FALSE(
      invoke("set_video_frame", {{"role", "secondary"}, {"x", 10}, {"y", 0.1}, {"w", 1280.0}, {"h", 1e21}}).ok);
  EXPECT_FALSE(
      invoke("set_video_frame", {{"role", "secondary"}, {"x", -0.5}, {"y", 1.5e-7}, {"w", 640}, {"h", 2.0 / 3.0}}).ok);
  // Whole doubles lose their fraction (1280.0 gives 1280), large and small values are written out
  // without an exponent, and fractions keep just the digits needed to read the same double back.
  EXPECT_EQ(log.lines(), (Lines{"[webrtc:secondary] create_offer called",
                                "[webrtc:secondary] set_video_frame x=10 y=0.1 w=1280 h=1000000000000000000000",
                                "[webrtc:secondary] set_video_frame x=-0.5 y=0.00000015 w=640 h=0.6666666666666666"}));
}

TEST_F(ReceiverRegistryTest, TheIceServersTextIsLoggedCutAt200BytesOnACharacterBoundary) {
  const std::string euro = "\xE2\x82\xAC";
  // The euro sign takes three bytes. After 199 or 198 letters it would cross byte 200 and is
  // dropped whole; after 197 it fills bytes 198 to 200 exactly and stays.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string(200, 'a'), std::string(200, 'a')},
      {std::string(201, 'a'), std::string(200, 'a')},
      {std::string(199, 'a') + euro + "tail", std::string(199, 'a')},
      {std::string(198, 'a') + euro + "tail", std::string(198, 'a')},
      {std::string(197, 'a') + euro + "tail", std::string(197, 'a') + euro},
  };
  for (const auto& [ice_servers, logged] : cases) {
    ASSERT_TRUE(create("primary", ice_servers).ok);
    EXPECT_EQ(log.lines().back(), "[webrtc:primary] create_peer_connection called, ice_servers=" + logged);
    // A successful create ends with "set_callbacks", so the "create" line is the last but one,
    // also in later rounds where a "destroy" comes before it.
    EXPECT_EQ(fake_receiver::calls()[fake_receiver::calls().size() - 2], "create " + ice_servers)
        << "the receiver gets the whole text";
  }
}

TEST_F(ReceiverRegistryTest, AnAbnormalFailureUnderTheLockBreaksTheRegistryForGood) {
  ASSERT_TRUE(create("primary", "[]").ok);
  // Unlike a null return, which only leaves the role empty, an exception leaves the registry's
  // lock marked as failed.
  fake_receiver::throw_on_next_create();
  CommandResult fault = create("secondary", "[]");
  EXPECT_EQ(fault.error, "command create_peer_connection failed: receiver fault");
  const Calls calls_after_fault = fake_receiver::calls();

  const std::string poisoned = "poisoned lock: another task failed inside";
  // The second round shows that reporting the failure does not clear it. "primary" is refused
  // although its own receiver was made without trouble, and even destroying, which otherwise
  // succeeds for an empty role, returns the error.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(create("primary", "[]").error, poisoned);
    EXPECT_EQ(offer("primary").error, poisoned);
    EXPECT_EQ(invoke("set_video_rotation", {{"role", "primary"}, {"degrees", 0}}).error, poisoned);
    EXPECT_EQ(invoke("destroy_peer_connection", {{"role", "primary"}}).error, poisoned);
  }
  EXPECT_EQ(fake_receiver::calls(), calls_after_fault);
  // 1.5 is no integer, so this command fails on its argument and not on the lock, which shows the
  // order of the two checks.
  EXPECT_EQ(invoke("set_video_rotation", {{"role", "primary"}, {"degrees", 1.5}}).error,
            "invalid args `degrees` for command `set_video_rotation`: number must be an integer in int32 range, but "
            "is 1.5")
      << "arguments are still read before the lock";
}

}  // namespace
}  // namespace plumo::testing
