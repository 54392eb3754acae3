// A video layer that records what the receiver asks of it, for tests of the
// receiver above the layer. Thread-safe: frames arrive on streaming threads.
// It presents frames when the test says so, or, once asked to, each frame as
// it arrives with a chosen display delay (a stand-in for a slow screen). It
// can also take its time over each frame on the streaming thread, which holds
// the decoding back as a decoder too slow for the stream would.
#ifndef PLUMO_TESTS_RECEIVER_RECORDING_VIDEO_LAYER_H
#define PLUMO_TESTS_RECEIVER_RECORDING_VIDEO_LAYER_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "receiver/video/video_layer.h"

namespace plumo::testing {

class RecordingVideoLayer final : public VideoLayer {
 public:
  // `on_call` sees every call but display_frame, by name ("detach", ...).
  explicit RecordingVideoLayer(std::function<void(const std::string &)> on_call = nullptr)
      : on_call_(std::move(on_call)) {}

  void attach_to_stage(std::shared_ptr<VideoStage> stage) override {
    {
      std::lock_guard lock(mutex_);
      stage_ = std::move(stage);
    }
    record("attach");
    AttachedCallback attached;
    {
      std::lock_guard lock(mutex_);
      attached = attached_;
    }
    if (attached) attached();
  }
  void detach() override { record("detach"); }
  void set_custom_frame(const VideoRect &frame) override {
    record("frame " + std::to_string(static_cast<int>(frame.x)) + "," + std::to_string(static_cast<int>(frame.y)) +
           "," + std::to_string(static_cast<int>(frame.width)) + "," + std::to_string(static_cast<int>(frame.height)));
  }
  void clear_custom_frame() override { record("clear"); }
  void set_rotation_degrees(int32_t degrees) override { record("rotation " + std::to_string(degrees)); }
  void display_frame(const I420FrameView &frame) override {
    std::optional<int64_t> presented_at;
    {
      std::lock_guard lock(mutex_);
      ++frames_;
      last_timestamp_ns_ = frame.timestamp_ns;
      if (frame.y != nullptr && frame.u != nullptr && frame.v != nullptr && frame.width > 0 && frame.height > 0) {
        ++decoded_frames_;
        last_width_ = frame.width;
        last_height_ = frame.height;
        if (display_delay_ns_ && frame.timestamp_ns) presented_at = monotonic_ns() + *display_delay_ns_;
      }
    }
    if (presented_at) present(*frame.timestamp_ns, *presented_at);
    std::chrono::milliseconds work_time;
    {
      std::lock_guard lock(mutex_);
      work_time = work_per_frame_;
    }
    if (work_time.count() > 0) std::this_thread::sleep_for(work_time);
  }
  void set_presented_callback(FramePresentedCallback callback) override {
    std::lock_guard lock(mutex_);
    presented_ = std::move(callback);
  }
  // Attaches at once: the callback runs before attach_to_stage returns.
  void set_attached_callback(AttachedCallback callback) override {
    std::lock_guard lock(mutex_);
    attached_ = std::move(callback);
  }

  // Tells the receiver that the frame with `timestamp_ns` was drawn.
  void present(int64_t timestamp_ns, int64_t presented_at_ns) {
    FramePresentedCallback presented;
    {
      std::lock_guard lock(mutex_);
      presented = presented_;
    }
    if (presented) presented(timestamp_ns, presented_at_ns);
  }
  // From now on every decoded frame is presented as it arrives, drawn
  // `delay` after that.
  void present_each_frame(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    display_delay_ns_ = std::chrono::nanoseconds(delay).count();
  }
  // From now on each frame holds the streaming thread for `work_time`.
  void take_per_frame(std::chrono::milliseconds work_time) {
    std::lock_guard lock(mutex_);
    work_per_frame_ = work_time;
  }
  static int64_t monotonic_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
  std::optional<int64_t> last_timestamp_ns() const {
    std::lock_guard lock(mutex_);
    return last_timestamp_ns_;
  }
  // The stage of the last attach.
  std::shared_ptr<VideoStage> stage() const {
    std::lock_guard lock(mutex_);
    return stage_;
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
  std::shared_ptr<VideoStage> stage_;
  int frames_ = 0;
  int decoded_frames_ = 0;
  int last_width_ = 0, last_height_ = 0;
  std::optional<int64_t> last_timestamp_ns_;
  FramePresentedCallback presented_;
  AttachedCallback attached_;
  std::optional<int64_t> display_delay_ns_;
  std::chrono::milliseconds work_per_frame_{0};
};

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_RECORDING_VIDEO_LAYER_H
