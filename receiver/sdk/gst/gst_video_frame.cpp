/*
 * Holds a GStreamer sample and lends out its pixels as an I420 buffer without copying them.
 * to_i420() maps the sample's buffer for reading and hands the open mapping to a MappedI420Buffer,
 * whose destructor closes it when the last shared pointer goes.
 */
#include "gst_video_frame.h"

namespace plumo::gst {
namespace {

// Keeps the sample's buffer mapped while the planes are read.
class MappedI420Buffer final : public sdk::I420Buffer {
 public:
  explicit MappedI420Buffer(const ::GstVideoFrame &frame) : frame_(frame) {}
  ~MappedI420Buffer() override { gst_video_frame_unmap(&frame_); }

  int width() const override { return GST_VIDEO_FRAME_WIDTH(&frame_); }
  int height() const override { return GST_VIDEO_FRAME_HEIGHT(&frame_); }
  const uint8_t *data_y() const override { return plane(0); }
  const uint8_t *data_u() const override { return plane(1); }
  const uint8_t *data_v() const override { return plane(2); }
  int stride_y() const override { return GST_VIDEO_FRAME_PLANE_STRIDE(&frame_, 0); }
  int stride_u() const override { return GST_VIDEO_FRAME_PLANE_STRIDE(&frame_, 1); }
  int stride_v() const override { return GST_VIDEO_FRAME_PLANE_STRIDE(&frame_, 2); }

 private:
  const uint8_t *plane(int index) const {
    return static_cast<const uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame_, index));
  }
  mutable ::GstVideoFrame frame_;
};

}  // namespace

GstVideoFrame::GstVideoFrame(GstSample *sample, const GstVideoInfo &info)
    : sample_(gst_sample_ref(sample)), info_(info) {}

GstVideoFrame::~GstVideoFrame() { gst_sample_unref(sample_); }

std::shared_ptr<const sdk::I420Buffer> GstVideoFrame::to_i420() const {
  // Nothing is converted: another pixel format gives null, as do a sample without a buffer and a
  // failed mapping.
  if (GST_VIDEO_INFO_FORMAT(&info_) != GST_VIDEO_FORMAT_I420) return nullptr;
  GstBuffer *buffer = gst_sample_get_buffer(sample_);
  if (buffer == nullptr) return nullptr;
  ::GstVideoFrame frame;
  GstVideoInfo info = info_;
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return nullptr;
  // The struct copy takes over the mapping, so `frame` is not unmapped here. The mapping holds its
  // own buffer reference and outlives this GstVideoFrame if need be.
  return std::make_shared<MappedI420Buffer>(frame);
}

}  // namespace plumo::gst
