// Decides which sound to skip so that none stands waiting for the audio
// output. Sound is written to the output device as it comes; once the
// device's buffer is full, each packet waits for room, and whatever the
// output started with beyond its buffer (at the start, or after a burst, or
// a hold taken back) stays queued in front of it for good, adding its wait
// to everything heard after. The trimmer sees each packet leave the queue
// with how long it waited there and how long it was meant to wait (sound
// held back for a slower picture), and when every packet of a whole window
// waited longer than meant, skips whole packets worth that least excess,
// once, rounded to the nearest packet. A wait that only some packets see
// (a burst) is left alone: the device buffer is there to absorb it.
//
// Not thread-safe: called on the queue's streaming thread only.
#ifndef PLUMO_RECEIVER_SDK_GST_MEDIA_AUDIO_BACKLOG_TRIMMER_H
#define PLUMO_RECEIVER_SDK_GST_MEDIA_AUDIO_BACKLOG_TRIMMER_H

#include <cstdint>
#include <limits>
#include <optional>

namespace plumo::gst {

class AudioBacklogTrimmer {
 public:
  static constexpr int64_t kWindowNs = 1'000'000'000;

  struct Packet {
    int64_t left_at_ns;  // monotonic
    int64_t waited_ns;   // in the queue
    int64_t held_ns;     // how long it was meant to wait there
    int64_t duration_ns;
  };
  struct Verdict {
    bool skip = false;
    // Set on the last packet of a trim (skipped or not): all the sound skipped by it.
    std::optional<int64_t> trimmed_ns;
  };

  Verdict add(const Packet &packet);

 private:
  Verdict finish_trim(const Packet &packet, bool skip);
  void start_window(int64_t at_ns);

  std::optional<int64_t> window_start_ns_;
  int64_t least_excess_ns_ = std::numeric_limits<int64_t>::max();
  int64_t to_skip_ns_ = 0;
  int64_t skipped_ns_ = 0;
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_MEDIA_AUDIO_BACKLOG_TRIMMER_H
