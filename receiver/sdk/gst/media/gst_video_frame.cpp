/*
 * Gives renderers read access to the planes of a decoded picture. A frame holds a reference to its
 * sample, and to_i420 maps the sample's buffer and hands the mapping to a shared object whose
 * destructor ends it. The mapping has its own reference to the GstBuffer, so the planes stay
 * readable after the frame is gone.
 */
#include "receiver/sdk/gst/media/gst_video_frame.h"

namespace plumo::gst {
namespace {

// The caps always carry a colorimetry: the decoder's, or GStreamer's default
// for the picture size. SMPTE 240M is BT.709 in all but name and FCC is
// BT.601 for this purpose.
VideoColorimetry colorimetry_of(const GstVideoColorimetry &colorimetry) {
  VideoColorimetry result;
  switch (colorimetry.matrix) {
    case GST_VIDEO_COLOR_MATRIX_BT709:
    case GST_VIDEO_COLOR_MATRIX_SMPTE240M:
      result.matrix = VideoColorimetry::Matrix::Bt709;
      break;
    case GST_VIDEO_COLOR_MATRIX_BT2020:
      result.matrix = VideoColorimetry::Matrix::Bt2020;
      break;
    // An unknown matrix lands here too, so the result is always one of the three.
    default:
      result.matrix = VideoColorimetry::Matrix::Bt601;
      break;
  }
  // Only an explicit 0-255 range counts as full; an unknown one is taken as limited.
  result.range = colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255 ? VideoColorimetry::Range::Full
                                                                  : VideoColorimetry::Range::Limited;
  return result;
}

// Keeps the sample's buffer mapped while the planes are read.
class MappedI420Buffer final : public sdk::I420Buffer {
 public:
  // Takes over the mapping: the struct is copied, but only this copy may be unmapped.
  explicit MappedI420Buffer(const ::GstVideoFrame &frame) : frame_(frame) {}
  ~MappedI420Buffer() override { gst_video_frame_unmap(&frame_); }

  int width() const override { return GST_VIDEO_FRAME_WIDTH(&frame_); }
  int height() const override { return GST_VIDEO_FRAME_HEIGHT(&frame_); }
  const uint8_t *data_y() const override { return plane(0); }
  const uint8_t *data_u() const override { return plane(1); }
  const uint8_t *data_v() const override { return plane(2); }
  // A stride may exceed the plane's width because of padding, so rows must be stepped by it.
  int stride_y() const override { return GST_VIDEO_FRAME_PLANE_STRIDE(&frame_, 0); }
  int stride_u() const override { return GST_VIDEO_FRAME_PLANE_STRIDE(&frame_, 1); }
  int stride_v() const override { return GST_VIDEO_FRAME_PLANE_STRIDE(&frame_, 2); }
  VideoColorimetry colorimetry() const override { return colorimetry_of(GST_VIDEO_INFO_COLORIMETRY(&frame_.info)); }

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

std::optional<int64_t> GstVideoFrame::timestamp_ns() const {
  GstBuffer *buffer = gst_sample_get_buffer(sample_);
  // The "no timestamp" value has all bits set and would turn into -1 in the cast below.
  if (buffer == nullptr || !GST_BUFFER_PTS_IS_VALID(buffer)) return std::nullopt;
  return static_cast<int64_t>(GST_BUFFER_PTS(buffer));
}

std::shared_ptr<const sdk::I420Buffer> GstVideoFrame::to_i420() const {
  if (GST_VIDEO_INFO_FORMAT(&info_) != GST_VIDEO_FORMAT_I420) return nullptr;
  GstBuffer *buffer = gst_sample_get_buffer(sample_);
  if (buffer == nullptr) return nullptr;
  ::GstVideoFrame frame;
  GstVideoInfo info = info_;
  // A failed map leaves nothing to unmap; after a successful one the new object must do it.
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return nullptr;
  return std::make_shared<MappedI420Buffer>(frame);
}

}  // namespace plumo::gst
