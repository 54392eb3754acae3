// Remote media: the track a remote sender produces and the RTP receiver that
// carries it. Video tracks deliver frames to the renderers added to them.
#ifndef PLUMO_RECEIVER_SDK_MEDIA_TRACK_H
#define PLUMO_RECEIVER_SDK_MEDIA_TRACK_H

#include <memory>
#include <string>

#include "video_frame.h"

namespace plumo::sdk {

inline constexpr const char *kAudioKind = "audio";
inline constexpr const char *kVideoKind = "video";

class MediaStreamTrack {
 public:
  virtual ~MediaStreamTrack() = default;
  virtual std::string kind() const = 0;  // "audio" or "video"
  virtual std::string track_id() const = 0;
};

class VideoTrack : public MediaStreamTrack {
 public:
  // The track holds renderers weakly: a renderer that is gone gets no frames.
  virtual void add_renderer(std::weak_ptr<VideoRenderer> renderer) = 0;
  virtual void remove_renderer(const VideoRenderer *renderer) = 0;
};

class RtpReceiver {
 public:
  virtual ~RtpReceiver() = default;
  virtual std::shared_ptr<MediaStreamTrack> track() const = 0;
};

}  // namespace plumo::sdk

#endif  // PLUMO_RECEIVER_SDK_MEDIA_TRACK_H
