// Decoded video as the WebRTC stack hands it out: frames that can be read as
// planar I420, and the renderer interface that receives them.
#ifndef PLUMO_RECEIVER_SDK_VIDEO_FRAME_H
#define PLUMO_RECEIVER_SDK_VIDEO_FRAME_H

#include <cstdint>
#include <memory>
#include <optional>

#include "receiver/video/video_colorimetry.h"

namespace plumo::sdk {

// Read access to one picture in I420, with the colorimetry the stream
// declares. The planes stay valid while the object lives.
class I420Buffer {
 public:
  virtual ~I420Buffer() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual const uint8_t *data_y() const = 0;
  virtual const uint8_t *data_u() const = 0;
  virtual const uint8_t *data_v() const = 0;
  virtual int stride_y() const = 0;
  virtual int stride_u() const = 0;
  virtual int stride_v() const = 0;
  virtual VideoColorimetry colorimetry() const = 0;
};

class VideoFrame {
 public:
  virtual ~VideoFrame() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // The stack's own timestamp of the frame (nanoseconds, on the stack's media
  // clock), to be handed back when the frame reaches the screen; none when
  // the stack gave it none.
  virtual std::optional<int64_t> timestamp_ns() const = 0;
  // The picture as I420, or null when it cannot be converted.
  virtual std::shared_ptr<const I420Buffer> to_i420() const = 0;
};

// Receives a track's frames. Called on the stack's streaming thread.
class VideoRenderer {
 public:
  virtual ~VideoRenderer() = default;
  virtual void set_size(int width, int height) = 0;
  virtual void render_frame(const VideoFrame &frame) = 0;
};

}  // namespace plumo::sdk

#endif  // PLUMO_RECEIVER_SDK_VIDEO_FRAME_H
