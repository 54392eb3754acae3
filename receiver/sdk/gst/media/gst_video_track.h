// A remote video track backed by an appsink at the end of its decoding
// branch. Each decoded I420 sample is handed to the renderers at once, on
// the appsink's streaming thread; nothing is queued (the appsink keeps only
// the newest sample and drops the rest).
#ifndef PLUMO_RECEIVER_SDK_GST_MEDIA_GST_VIDEO_TRACK_H
#define PLUMO_RECEIVER_SDK_GST_MEDIA_GST_VIDEO_TRACK_H

#include <gst/app/gstappsink.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "receiver/sdk/media_track.h"

namespace plumo::gst {

class GstVideoTrack : public sdk::VideoTrack, public std::enable_shared_from_this<GstVideoTrack> {
 public:
  explicit GstVideoTrack(std::string track_id) : track_id_(std::move(track_id)) {}

  std::string kind() const override { return sdk::kVideoKind; }
  std::string track_id() const override { return track_id_; }
  void add_renderer(std::weak_ptr<sdk::VideoRenderer> renderer) override;
  void remove_renderer(const sdk::VideoRenderer *renderer) override;

  // Routes the appsink's samples to this track. The sink keeps the track
  // alive for as long as it may call back.
  void connect(GstAppSink *sink);

 private:
  void deliver(GstSample *sample);

  const std::string track_id_;
  std::mutex mutex_;
  // Both guarded by mutex_.
  std::vector<std::pair<const sdk::VideoRenderer *, std::weak_ptr<sdk::VideoRenderer>>> renderers_;
  std::pair<int, int> last_size_{0, 0};
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_MEDIA_GST_VIDEO_TRACK_H
