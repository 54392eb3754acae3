// The offer/answer operations on one webrtcbin, as the SDK's peer connection
// asks for them: transceivers with this receiver's codec preferences (video
// with retransmission requests), the offer, both descriptions and the phone's
// candidates, each answered through its completion with webrtcbin's error as
// an SDK error. Also what the descriptions tell about one m-line: its mid and
// the remote track id.
//
// Threads: operations come from the host's threads; completions run on
// webrtcbin's thread.
#ifndef PLUMO_RECEIVER_SDK_GST_SESSION_SDP_OPERATIONS_H
#define PLUMO_RECEIVER_SDK_GST_SESSION_SDP_OPERATIONS_H

#include <gst/gst.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "receiver/sdk/peer_connection.h"

namespace plumo::gst {

class SdpOperations {
 public:
  // `webrtcbin` is owned by the pipeline, which outlives this.
  explicit SdpOperations(GstElement *webrtcbin) : webrtcbin_(webrtcbin) {}

  void add_transceiver(sdk::MediaType type, sdk::TransceiverDirection direction);
  void create_offer(const sdk::OfferOptions &options, sdk::SessionDescriptionCompletion completion);
  void set_local_description(const sdk::SessionDescription &description, sdk::Completion completion);
  void set_remote_description(const sdk::SessionDescription &description, sdk::Completion completion);
  void add_ice_candidate(const sdk::IceCandidate &candidate, sdk::Completion completion);

  // The mid the transceiver of `mline_index` was given; none before it has one.
  std::optional<std::string> mid_of(guint mline_index) const;
  // The remote track id from the "a=msid:<stream> <track>" line of the pad's
  // m-line; the kind and m-line index when the sender gives none.
  std::string track_id_of(GstPad *pad, const char *kind) const;

 private:
  void set_description(const char *action, const sdk::SessionDescription &description, sdk::Completion completion);
  bool has_transceiver(sdk::MediaType type) const;

  GstElement *const webrtcbin_;
  mutable std::mutex mutex_;
  std::vector<sdk::MediaType> transceiver_types_;  // guarded by mutex_
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_SESSION_SDP_OPERATIONS_H
