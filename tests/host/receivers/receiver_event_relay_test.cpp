// The relay from a receiver's callbacks to host events and log lines: names
// and payloads per callback, repaired UTF-8, the shortened candidate in the
// log, and roles whose event names are invalid.
#include <gtest/gtest.h>

#include <thread>

#include "tests/host/receivers/fake_receiver.h"
#include "tests/host/receivers/receiver_test_support.h"

namespace plumo::testing {
namespace {

using Emission = RecordingEmitter::Emission;
using Lines = std::vector<std::string>;

struct ReceiverEventRelayTest : ::testing::Test, ReceiverCommandsFixture {
  // Creates the role's receiver and returns the callbacks it was given.
  plumo_receiver_callbacks receiver_for(const std::string& role) {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(invoke("create_peer_connection", {{"role", role}, {"iceServersJson", "[]"}}).ok);
    return fake_receiver::callbacks_of(fake_receiver::last_serial());
  }
  // Runs the calls on another thread, as the receiver's threads would.
  static void on_receiver_thread(const std::function<void()>& calls) { std::thread(calls).join(); }
  // Call it only after a receiver was created: it drops the first line unseen, and erasing from an
  // empty list is undefined. It removes one line, so it suits tests that create a single receiver.
  Lines callback_lines() {
    Lines lines = log.lines();
    lines.erase(lines.begin());  // the create_peer_connection line
    return lines;
  }
};

TEST_F(ReceiverEventRelayTest, EachCallbackBecomesAnEventAndMostPrintALine) {
  auto callbacks = receiver_for("primary");
  // The helper joins its thread, so everything the callbacks emitted and logged is in place before
  // the expectations run.
  on_receiver_thread([&] {
    callbacks.on_local_description("v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\n", "offer", callbacks.user_data);
    callbacks.on_ice_candidate("candidate:1 1 UDP 2122 192.0.2.1 5000 typ host", "0", 0, callbacks.user_data);
    // An empty mid and an index of -1 must reach the page as they are, neither dropped nor turned
    // into null.
    callbacks.on_ice_candidate("candidate:2 1 UDP 2122 192.0.2.1 5002 typ host", "", -1, callbacks.user_data);
    callbacks.on_connection_state("checking", callbacks.user_data);
    callbacks.on_connection_state("unknown", callbacks.user_data);
    callbacks.on_track("video", callbacks.user_data);
  });
  // Payloads are compared as text, so the order of the keys counts as well as their values. In the
  // raw strings, \r\n is the JSON escape, not a real line break.
  EXPECT_EQ(events->emissions(),
            (std::vector<Emission>{
                {"native-webrtc:primary:local-description",
                 R"({"sdp":"v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\n","sdp_type":"offer"})"},
                {"native-webrtc:primary:ice-candidate",
                 R"({"candidate":"candidate:1 1 UDP 2122 192.0.2.1 5000 typ host","sdp_mid":"0","sdp_mline_index":0})"},
                {"native-webrtc:primary:ice-candidate",
                 R"({"candidate":"candidate:2 1 UDP 2122 192.0.2.1 5002 typ host","sdp_mid":"","sdp_mline_index":-1})"},
                {"native-webrtc:primary:connection-state", R"({"state":"checking"})"},
                {"native-webrtc:primary:connection-state", R"({"state":"unknown"})"},
                {"native-webrtc:primary:track", R"({"kind":"video"})"},
            }));
  // Six callbacks give five lines: on_track emits an event but logs nothing. The description's
  // line names its type and leaves out the SDP text.
  EXPECT_EQ(
      callback_lines(),
      (Lines{"[webrtc:primary] on_local_description, type=offer",
             "[webrtc:primary] ICE candidate: mid=0 index=0 candidate=candidate:1 1 UDP 2122 192.0.2.1 5000 typ host",
             "[webrtc:primary] ICE candidate: mid= index=-1 candidate=candidate:2 1 UDP 2122 192.0.2.1 5002 typ host",
             "[webrtc:primary] on_connection_state: checking", "[webrtc:primary] on_connection_state: unknown"}));
}

TEST_F(ReceiverEventRelayTest, ALongCandidateIsShortenedInTheLogOnlyAndNeverInsideACharacter) {
  auto callbacks = receiver_for("secondary");
  // The first literal is exactly 80 bytes long, so the logged part ends just before "rport" and
  // the three-byte character lies beyond the cut.
  const std::string candidate =
      "candidate:842163049 1 udp 1677729535 198.51.100.7 46154 typ srflx raddr 0.0.0.0 "
      "rport 0 generation 0 ufrag \xE2\x82\xAC network-cost 999";
  // The character fills bytes 78 to 80, counted from 0. A plain cut at 80 bytes would keep two of
  // its three bytes, so the log must step back to 78.
  const std::string with_cut_character = std::string(78, 'c') + "\xE2\x82\xAC" + "tail";
  on_receiver_thread([&] {
    callbacks.on_ice_candidate(candidate.c_str(), "1", 1, callbacks.user_data);
    callbacks.on_ice_candidate(with_cut_character.c_str(), "1", 1, callbacks.user_data);
  });
  EXPECT_EQ(callback_lines(),
            (Lines{"[webrtc:secondary] ICE candidate: mid=1 index=1 candidate=" + candidate.substr(0, 80),
                   "[webrtc:secondary] ICE candidate: mid=1 index=1 candidate=" + std::string(78, 'c')}));
  auto emissions = events->emissions();
  ASSERT_EQ(emissions.size(), 2u);
  // The event carries the whole candidate; parsing the payload first compares the text itself,
  // whatever escapes the JSON uses.
  EXPECT_EQ(nlohmann::json::parse(emissions[0].payload)["candidate"], candidate);
  EXPECT_EQ(nlohmann::json::parse(emissions[1].payload)["candidate"], with_cut_character);
}

TEST_F(ReceiverEventRelayTest, InvalidUtf8IsRepairedAndStillDelivered) {
  auto callbacks = receiver_for("primary");
  on_receiver_thread([&] {
    // The literal is split after \xFF because a hex escape runs on through hex digits and would
    // swallow the "ec" of "ected".
    callbacks.on_connection_state(
        "conn\xFF"
        "ected",
        callbacks.user_data);
    // \xC3 opens a two-byte character whose second byte never comes, so this covers text that
    // breaks off at its end.
    callbacks.on_track("vid\xC3", callbacks.user_data);
  });
  // Each bad byte turns into one U+FFFD, which is EF BF BD in UTF-8, and the text around it is
  // kept.
  EXPECT_EQ(events->emissions(), (std::vector<Emission>{
                                     {"native-webrtc:primary:connection-state",
                                      "{\"state\":\"conn\xEF\xBF\xBD"
                                      "ected\"}"},
                                     {"native-webrtc:primary:track", "{\"kind\":\"vid\xEF\xBF\xBD\"}"},
                                 }));
  // The log gets the repaired text too. The track callback adds no line, so only one is left.
  EXPECT_EQ(callback_lines(), (Lines{"[webrtc:primary] on_connection_state: conn\xEF\xBF\xBD"
                                     "ected"}));
}

TEST_F(ReceiverEventRelayTest, ARoleThatMakesInvalidEventNamesIsSilencedButStillLogs) {
  // A space and a dot are the two characters tried here. Both roles share one registry, so the
  // second pass runs with the first role's receiver still live.
  for (const char* role : {"the primary", "primary.1"}) {
    SCOPED_TRACE(role);
    auto callbacks = receiver_for(role);
    on_receiver_thread([&] {
      callbacks.on_local_description("v=0", "offer", callbacks.user_data);
      callbacks.on_ice_candidate("candidate:1", "0", 0, callbacks.user_data);
      callbacks.on_connection_state("new", callbacks.user_data);
      callbacks.on_track("audio", callbacks.user_data);
    });
    // The state line is the last one even though on_track fires after it, since tracks are not
    // logged.
    EXPECT_EQ(log.lines().back(), "[webrtc:" + std::string(role) + "] on_connection_state: new");
  }
  EXPECT_TRUE(events->emissions().empty());
}

TEST_F(ReceiverEventRelayTest, CallbacksOfADestroyedReceiverAreDropped) {
  // This copy is taken before the destroy, as the fake forgets the record afterwards. Firing it
  // later passes the old user_data, like a call that was already under way.
  auto callbacks = receiver_for("primary");
  ASSERT_TRUE(invoke("destroy_peer_connection", {{"role", "primary"}}).ok);
  on_receiver_thread([&] { callbacks.on_track("video", callbacks.user_data); });
  EXPECT_TRUE(events->emissions().empty());
}

}  // namespace
}  // namespace plumo::testing
