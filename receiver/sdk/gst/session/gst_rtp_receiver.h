// A remote track as webrtcbin reveals it (one source pad per track), and its
// audio flavour, which only reports itself: received audio plays on the
// audio output without the receiver's help.
#ifndef PLUMO_RECEIVER_SDK_GST_SESSION_GST_RTP_RECEIVER_H
#define PLUMO_RECEIVER_SDK_GST_SESSION_GST_RTP_RECEIVER_H

#include <memory>
#include <string>
#include <utility>

#include "receiver/sdk/media_track.h"

namespace plumo::gst {

class RemoteAudioTrack final : public sdk::MediaStreamTrack {
 public:
  explicit RemoteAudioTrack(std::string track_id) : track_id_(std::move(track_id)) {}
  std::string kind() const override { return sdk::kAudioKind; }
  std::string track_id() const override { return track_id_; }

 private:
  const std::string track_id_;
};

class GstRtpReceiver final : public sdk::RtpReceiver {
 public:
  explicit GstRtpReceiver(std::shared_ptr<sdk::MediaStreamTrack> track) : track_(std::move(track)) {}
  std::shared_ptr<sdk::MediaStreamTrack> track() const override { return track_; }

 private:
  const std::shared_ptr<sdk::MediaStreamTrack> track_;
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_SESSION_GST_RTP_RECEIVER_H
