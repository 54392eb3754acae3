// What a peer connection is built from: the ICE servers and the few transport
// and audio settings the receiver chooses. Plain data, so that any WebRTC
// stack behind the seam can read it.
#ifndef PLUMO_RECEIVER_SDK_CONFIGURATION_H
#define PLUMO_RECEIVER_SDK_CONFIGURATION_H

#include <optional>
#include <string>
#include <vector>

namespace plumo::sdk {

// One STUN or TURN server. Credentials are present together or not at all.
struct IceServer {
  std::vector<std::string> urls;
  std::optional<std::string> username;
  std::optional<std::string> credential;

  bool operator==(const IceServer &) const = default;
};

enum class SdpSemantics { kUnifiedPlan };
enum class ContinualGatheringPolicy { kGatherOnce, kGatherContinually };

// A setting that the webrtcbin stack behind the seam has no property for is
// still kept, so that the request stays whole for a stack that reads it; the
// comment on each such field says why webrtcbin does not.
struct Configuration {
  std::vector<IceServer> ice_servers;
  // Not read: webrtcbin speaks only the unified plan.
  SdpSemantics sdp_semantics = SdpSemantics::kUnifiedPlan;
  // Not read: the gathering of webrtcbin's ICE agent is not chosen per
  // connection.
  ContinualGatheringPolicy continual_gathering_policy = ContinualGatheringPolicy::kGatherOnce;
  // Received audio: drop old audio quickly rather than let the buffer grow,
  // and never hold more than this many packets or milliseconds.
  bool audio_jitter_buffer_fast_accelerate = false;
  // Not read: webrtcbin's jitter buffer is bounded by time alone, which
  // audio_jitter_buffer_max_delay_ms sets.
  int audio_jitter_buffer_max_packets = 200;
  int audio_jitter_buffer_max_delay_ms = 1000;
  // Test-only: also gather candidates on the loopback interface, which the
  // ICE agent otherwise leaves out, so that peers on 127.0.0.1 find each other.
  bool gather_on_loopback = false;
};

}  // namespace plumo::sdk

#endif  // PLUMO_RECEIVER_SDK_CONFIGURATION_H
