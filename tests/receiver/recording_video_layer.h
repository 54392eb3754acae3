// A video layer that records what the receiver asks of it, for tests of the
// receiver above the layer. Thread-safe: frames arrive on streaming threads.
#ifndef PLUMO_TESTS_RECEIVER_RECORDING_VIDEO_LAYER_H
#define PLUMO_TESTS_RECEIVER_RECORDING_VIDEO_LAYER_H

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "receiver/video/video_layer.h"

namespace plumo::testing {

class RecordingVideoLayer final : public VideoLayer {
 public:
  // `on_call` sees every call but display_frame, by name ("detach", ...).
  explicit RecordingVideoLayer(std::function<void(const std::string &)> on_call = nullptr)
      : on_call_(std::move(on_call)) {}

  void attach_to_stage(GtkWidget *) override { record("attach"); }
  void detach() override { record("detach"); }
  void set_custom_frame(const VideoRect &frame) override {
    record("frame " + std::to_string(static_cast<int>(frame.x)) + "," + std::to_string(static_cast<int>(frame.y)) +
           "," + std::to_string(static_cast<int>(frame.width)) + "," + std::to_string(static_cast<int>(frame.height)));
  }
  void clear_custom_frame() override { record("clear"); }
  void set_rotation_degrees(int32_t degrees) override { record("rotation " + std::to_string(degrees)); }
  void display_frame(const I420FrameView &frame) override {
    std::lock_guard lock(mutex_);
    ++frames_;
    if (frame.y != nullptr && frame.u != nullptr && frame.v != nullptr && frame.width > 0 && frame.height > 0) {
      ++decoded_frames_;
      last_width_ = frame.width;
      last_height_ = frame.height;
    }
  }

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  int decoded_frames() const {
    std::lock_guard lock(mutex_);
    return decoded_frames_;
  }
  std::pair<int, int> last_size() const {
    std::lock_guard lock(mutex_);
    return {last_width_, last_height_};
  }

 private:
  void record(const std::string &call) {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(call);
    }
    if (on_call_) on_call_(call);
  }

  const std::function<void(const std::string &)> on_call_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  int frames_ = 0;
  int decoded_frames_ = 0;
  int last_width_ = 0, last_height_ = 0;
};

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_RECORDING_VIDEO_LAYER_H
