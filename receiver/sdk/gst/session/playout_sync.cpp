/*
 * Takes at most one reading a second, whichever thread calls, and feeds it to two deciders: the
 * matcher, which sets the holds on sound and picture, and the creep guard, which starts catch-ups
 * through the jitter-buffer probes. Separate mutexes guard the reading time, the holds and the
 * creep guard, and none of them is taken here while another is held.
 */
#include "receiver/sdk/gst/session/playout_sync.h"

#include "receiver/log.h"
#include "receiver/sdk/gst/media/media_branches.h"
#include "receiver/sdk/media_track.h"

namespace plumo::gst {
namespace {

// How often the audio-video skew and the delays are read.
constexpr int64_t kReadingIntervalNs = 1'000'000'000;

}  // namespace

PlayoutSync::PlayoutSync(JitterBufferProbes &probes, const JitterBufferLatency &latency, CatchUpAges catch_up_ages,
                         SenderReportsReader sender_reports)
    : probes_(probes),
      catch_up_ages_(catch_up_ages),
      sender_reports_(std::move(sender_reports)),
      creep_guard_(latency.video_ms, latency.audio_ms) {}

void PlayoutSync::hold_sound_with(GstElement *queue) {
  std::lock_guard lock(lip_sync_mutex_);
  // Takes a reference of its own, so the queue stays valid here until release() or a newer branch
  // replaces it.
  audio_hold_queue_.reset(GST_ELEMENT(gst_object_ref(queue)));
  match_afresh();
}

void PlayoutSync::hold_pictures_with(std::shared_ptr<PictureHold> hold) {
  std::lock_guard lock(lip_sync_mutex_);
  picture_hold_ = std::move(hold);
  match_afresh();
}

// The matcher works out changes from the holds it believes are in force, so a fresh matcher needs
// both elements back at zero. Resetting only one side would leave a hold nobody accounts for.
void PlayoutSync::match_afresh() {
  matcher_ = LipSyncMatcher{};
  if (audio_hold_queue_) hold_audio_back(audio_hold_queue_.get(), 0);
  if (picture_hold_) picture_hold_->set_hold(std::chrono::milliseconds(0));
}

void PlayoutSync::read_if_due() {
  const int64_t now = g_get_monotonic_time() * 1000;
  {
    std::lock_guard lock(reading_mutex_);
    if (now - last_reading_ns_ < kReadingIntervalNs) return;
    // Stamped before the lock goes, so of two threads arriving together only one reads. With the
    // last reading at 5.0 s, a call at 5.9 s returns and one at 6.0 s reads.
    last_reading_ns_ = now;
  }
  const std::vector<JitterBufferFigures> jitter_buffers = probes_.figures();
  const auto skew = playout_skew_ms(jitter_buffers, sender_reports_(), now);
  if (skew) match_sound_to_picture(*skew);
  // Runs even when no skew could be worked out; the guard then gets an empty optional.
  keep_delay_from_creeping(jitter_buffers, skew, now);
}

void PlayoutSync::match_sound_to_picture(double skew_ms) {
  std::lock_guard lock(lip_sync_mutex_);
  const auto change = matcher_.add_skew(skew_ms);
  // A change decided while one branch is missing is not applied. That branch's arrival resets the
  // matcher, so its state and the real holds agree again.
  if (!change || !audio_hold_queue_ || !picture_hold_) return;
  const auto &[before, after, decided_on] = *change;
  if (after.sound_ms != before.sound_ms) {
    hold_audio_back(audio_hold_queue_.get(), static_cast<unsigned>(after.sound_ms));
    log_line("[PlumoReceiver] Sound held back %d ms to stay with the picture (avSkew(video-audio)=%.0fms)",
             after.sound_ms, decided_on);
  }
  if (after.picture_ms != before.picture_ms) {
    picture_hold_->set_hold(std::chrono::milliseconds(after.picture_ms));
    log_line("[PlumoReceiver] Picture held back %d ms to stay with the sound (avSkew(video-audio)=%.0fms)",
             after.picture_ms, decided_on);
  }
}

void PlayoutSync::keep_delay_from_creeping(const std::vector<JitterBufferFigures> &jitter_buffers,
                                           std::optional<double> skew_ms, int64_t now_ns) {
  LatencyCreepGuard::Verdict verdict;
  {
    std::lock_guard lock(creep_mutex_);
    verdict = creep_guard_.add_reading(jitter_buffers, skew_ms, now_ns);
  }
  if (verdict.steady_levels) log_line("%s", steady_levels_line(*verdict.steady_levels).c_str());
  if (verdict.outcome) log_line("%s", outcome_line(*verdict.outcome).c_str());
  if (!verdict.correction) return;
  log_line("%s", correction_line(*verdict.correction).c_str());
  // Nothing waits in a buffer longer than its latency but a backlog.
  if (verdict.correction->stream == LatencyCreepGuard::Stream::kVideo) {
    // Milliseconds become nanoseconds: an age of 200 ms is passed as 200,000,000.
    probes_.catch_up(sdk::kVideoKind, static_cast<int64_t>(catch_up_ages_.video_ms) * 1'000'000);
    video_catching_up_ = true;
  } else {
    probes_.catch_up(sdk::kAudioKind, static_cast<int64_t>(catch_up_ages_.audio_ms) * 1'000'000);
  }
}

bool PlayoutSync::video_catch_up_dropped_packets() {
  if (!video_catching_up_) return false;
  const auto dropped = probes_.take_catch_up_result(sdk::kVideoKind);
  // No result yet: the flag stays up, so a later call asks again.
  if (!dropped) return false;
  video_catching_up_ = false;
  return *dropped > 0;
}

void PlayoutSync::stop() {
  std::lock_guard lock(lip_sync_mutex_);
  // The hold itself is kept until release(), since the pipeline may still be running.
  if (picture_hold_) picture_hold_->stop();
}

void PlayoutSync::release() {
  std::lock_guard lock(lip_sync_mutex_);
  audio_hold_queue_.reset();
  picture_hold_.reset();
}

}  // namespace plumo::gst
