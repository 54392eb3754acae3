// The peer connection seam: the operations the receiver performs on a WebRTC
// peer connection and the events it gets back. One implementation talks to a
// real stack (sdk/gst/), one fake drives the receiver's unit tests.
//
// Threads: completions and observer calls arrive on the stack's own threads;
// nobody may assume the main thread for them. Operations may be called from
// any thread.
#ifndef PLUMO_RECEIVER_SDK_PEER_CONNECTION_H
#define PLUMO_RECEIVER_SDK_PEER_CONNECTION_H

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "configuration.h"
#include "media_track.h"
#include "session_description.h"
#include "stats_report.h"

namespace plumo::sdk {

// Numbered as the W3C enums list them; the receiver logs the numbers.
enum class SignalingState {
  kStable,
  kHaveLocalOffer,
  kHaveLocalPrAnswer,
  kHaveRemoteOffer,
  kHaveRemotePrAnswer,
  kClosed
};
enum class IceConnectionState { kNew, kChecking, kConnected, kCompleted, kFailed, kDisconnected, kClosed };
enum class IceGatheringState { kNew, kGathering, kComplete };
enum class PeerConnectionState { kNew, kConnecting, kConnected, kDisconnected, kFailed, kClosed };

enum class MediaType { kAudio, kVideo };
enum class TransceiverDirection { kSendRecv, kSendOnly, kRecvOnly, kInactive };

struct OfferOptions {
  bool offer_to_receive_video = false;
  bool offer_to_receive_audio = false;
};

class PeerConnectionObserver {
 public:
  virtual ~PeerConnectionObserver() = default;
  virtual void on_signaling_change(SignalingState state) = 0;
  virtual void on_ice_connection_change(IceConnectionState state) = 0;
  virtual void on_ice_gathering_change(IceGatheringState state) = 0;
  virtual void on_connection_change(PeerConnectionState state) = 0;
  virtual void on_ice_candidate(const IceCandidate &candidate) = 0;
  virtual void on_track_added(const std::shared_ptr<RtpReceiver> &receiver) = 0;
  virtual void on_track_removed(const std::shared_ptr<RtpReceiver> &receiver) = 0;
  virtual void on_negotiation_needed() = 0;
};

// What the sender has sent so far; the receiver watches the counts grow to
// notice a sender gone silent, or a picture that froze. A sender with nothing
// new to show and no sound sends no media packets at all, only its reports,
// so whether it is still there is told from everything it sends.
struct MediaCounters {
  // RTP packets counted where they leave the stack towards the decoders,
  // after the jitter buffer: not what arrived (a packet the jitter buffer
  // drops, for coming too late or in a catch-up, never counts here).
  uint64_t packets = 0;  // audio and video
  uint64_t video_packets = 0;
  // Grows with everything heard from the sender on the transport: RTP as it
  // arrives (before any jitter buffer) and each RTCP sender report.
  uint64_t transport_arrivals = 0;
};

using SessionDescriptionCompletion =
    std::function<void(std::optional<SessionDescription> description, MaybeError error)>;
using Completion = std::function<void(MaybeError error)>;
using StatsCompletion = std::function<void(const StatsReport &report)>;

class PeerConnection {
 public:
  virtual ~PeerConnection() = default;
  virtual void add_transceiver(MediaType type, TransceiverDirection direction) = 0;
  virtual void create_offer(const OfferOptions &options, SessionDescriptionCompletion completion) = 0;
  virtual void set_local_description(const SessionDescription &description, Completion completion) = 0;
  virtual void set_remote_description(const SessionDescription &description, Completion completion) = 0;
  virtual void add_ice_candidate(const IceCandidate &candidate, Completion completion) = 0;
  virtual IceConnectionState ice_connection_state() const = 0;
  virtual void get_stats(StatsCompletion completion) = 0;
  virtual MediaCounters media_counters() const = 0;
  // Asks the sender of the video stream for a key frame (a picture loss
  // indication); nothing happens before video arrives.
  virtual void request_key_frame() = 0;
  // The video frame with `timestamp_ns` (VideoFrame::timestamp_ns) reached
  // the screen at `presented_at_ns` (monotonic clock): the video's playout
  // time in the statistics is taken from here, where the picture is seen,
  // not from where the stack handed the frame out.
  virtual void report_video_presented(int64_t timestamp_ns, int64_t presented_at_ns) = 0;
  // Ends media and ICE. When it returns, no completion, observer call or
  // renderer call of this connection runs any more.
  virtual void close() = 0;
};

class PeerConnectionFactory {
 public:
  virtual ~PeerConnectionFactory() = default;
  // The observer is held weakly. Null when the stack cannot make a connection.
  virtual std::shared_ptr<PeerConnection> create_peer_connection(const Configuration &configuration,
                                                                 std::weak_ptr<PeerConnectionObserver> observer) = 0;
};

}  // namespace plumo::sdk

#endif  // PLUMO_RECEIVER_SDK_PEER_CONNECTION_H
