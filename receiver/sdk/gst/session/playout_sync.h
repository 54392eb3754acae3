// Keeps sound with the picture and delay from creeping up, from one reading
// a second: the jitter buffers' figures and the sender reports are fetched
// once, the audio-video skew is worked out from them, and both decisions are
// taken on that reading. LipSyncMatcher holds back sound while the picture
// takes longer to reach the screen, and the picture while the sound trails it
// too far; LatencyCreepGuard has a stream whose delay crept drop what its
// jitter buffer holds. A video catch-up that dropped packets leaves frames
// that cannot be decoded without a new key frame, which the caller asks for.
//
// Threads: any; the reading comes from the audio sink's and the video's
// streaming threads, the holds from the streaming threads that link the
// branches, stop() and release() from close().
#ifndef PLUMO_RECEIVER_SDK_GST_SESSION_PLAYOUT_SYNC_H
#define PLUMO_RECEIVER_SDK_GST_SESSION_PLAYOUT_SYNC_H

#include <gst/gst.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/gobject_ptr.h"
#include "receiver/sdk/gst/media/picture_hold.h"
#include "receiver/sdk/gst/stats/stats_conversion.h"
#include "receiver/sdk/gst/timing/jitter_buffer_probes.h"
#include "receiver/sdk/gst/timing/latency_creep_guard.h"
#include "receiver/sdk/gst/timing/lip_sync_matcher.h"

namespace plumo::gst {

class PlayoutSync {
 public:
  using SenderReportsReader = std::function<std::vector<SenderReport>()>;
  // What a catch-up keeps: media that waited in its jitter buffer no longer
  // than this, ms.
  struct CatchUpAges {
    unsigned video_ms;
    unsigned audio_ms;
  };

  // `probes` outlives this; `latency` is what the buffers hold back by design.
  PlayoutSync(JitterBufferProbes &probes, const JitterBufferLatency &latency, CatchUpAges catch_up_ages,
              SenderReportsReader sender_reports);

  // A new branch starts with nothing held back: each resets the matcher.
  // `queue` is the audio branch's queue, owned by the pipeline.
  void hold_sound_with(GstElement *queue);
  void hold_pictures_with(std::shared_ptr<PictureHold> hold);

  // Reads the figures and acts on them if a second has passed since the last
  // reading; otherwise returns at once.
  void read_if_due();
  // True once, when a video catch-up has ended having dropped packets.
  bool video_catch_up_dropped_packets();

  // Lets held pictures go, so that stopping the pipeline does not wait for one.
  void stop();
  // Lets go of the branches' elements, once the pipeline has stopped.
  void release();

 private:
  void match_sound_to_picture(double skew_ms);
  void keep_delay_from_creeping(const std::vector<JitterBufferFigures> &jitter_buffers, std::optional<double> skew_ms,
                                int64_t now_ns);
  // Called with lip_sync_mutex_ held.
  void match_afresh();

  JitterBufferProbes &probes_;
  const CatchUpAges catch_up_ages_;
  const SenderReportsReader sender_reports_;

  std::mutex reading_mutex_;
  int64_t last_reading_ns_ = 0;  // guarded by reading_mutex_

  std::mutex lip_sync_mutex_;
  LipSyncMatcher matcher_;                     // guarded by lip_sync_mutex_
  GObjectPtr<GstElement> audio_hold_queue_;    // guarded by lip_sync_mutex_
  std::shared_ptr<PictureHold> picture_hold_;  // guarded by lip_sync_mutex_

  std::mutex creep_mutex_;
  LatencyCreepGuard creep_guard_;  // guarded by creep_mutex_
  std::atomic<bool> video_catching_up_ = false;
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_SESSION_PLAYOUT_SYNC_H
