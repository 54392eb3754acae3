// A decoded appsink sample seen as an SDK video frame. The sample's caps are
// I420 already (the decoding branch converts only when the decoder gives
// something else), so to_i420 maps the buffer and copies nothing.
#ifndef PLUMO_RECEIVER_SDK_GST_MEDIA_GST_VIDEO_FRAME_H
#define PLUMO_RECEIVER_SDK_GST_MEDIA_GST_VIDEO_FRAME_H

#include <gst/gst.h>
#include <gst/video/video.h>

#include <memory>

#include "receiver/sdk/video_frame.h"

namespace plumo::gst {

class GstVideoFrame final : public sdk::VideoFrame {
 public:
  // Takes a reference to the sample; width and height come from its caps.
  GstVideoFrame(GstSample *sample, const GstVideoInfo &info);
  ~GstVideoFrame() override;

  int width() const override { return GST_VIDEO_INFO_WIDTH(&info_); }
  int height() const override { return GST_VIDEO_INFO_HEIGHT(&info_); }
  // The buffer's presentation timestamp, as it left the jitter buffer.
  std::optional<int64_t> timestamp_ns() const override;
  std::shared_ptr<const sdk::I420Buffer> to_i420() const override;

 private:
  GstSample *sample_;
  GstVideoInfo info_;
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_MEDIA_GST_VIDEO_FRAME_H
