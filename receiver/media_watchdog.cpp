#include "media_watchdog.h"

namespace plumo {
namespace {

MediaWatchdog::Duration since(MediaWatchdog::TimePoint earlier, MediaWatchdog::TimePoint now) {
  return std::chrono::duration_cast<MediaWatchdog::Duration>(now - earlier);
}

}  // namespace

void MediaWatchdog::frame_decoded() {
  std::lock_guard lock(mutex_);
  picture_since_last_check_ = true;
  video_without_picture_since_.reset();
}

std::vector<MediaWatchdog::Finding> MediaWatchdog::check(TimePoint now, const sdk::MediaCounters &counters) {
  std::lock_guard lock(mutex_);
  std::vector<Finding> findings;
  const bool heard = counters.packets > seen_.packets || counters.transport_arrivals > seen_.transport_arrivals;
  const bool video_came = counters.video_packets > seen_.video_packets;
  seen_ = counters;
  if (heard) {
    if (media_ == Media::kGone && last_heard_)
      findings.push_back({Verdict::kReportMediaResumed, since(*last_heard_, now)});
    media_ = Media::kFlowing;
    last_heard_ = now;
  }
  if (last_heard_) {
    const Duration silence = since(*last_heard_, now);
    if (media_ == Media::kFlowing && silence >= limits_.silence_before_key_frame_request) {
      media_ = Media::kKeyFrameRequested;
      findings.push_back({Verdict::kRequestKeyFrameForSilence, silence});
    }
    if (media_ == Media::kKeyFrameRequested && silence >= limits_.silence_before_disconnected) {
      media_ = Media::kGone;
      findings.push_back({Verdict::kReportDisconnected, silence});
    }
  }
  watch_for_freeze(now, video_came, findings);
  return findings;
}

void MediaWatchdog::watch_for_freeze(TimePoint now, bool video_came, std::vector<Finding> &findings) {
  if (video_came) {
    // Video that comes with a picture since the last check is that
    // picture's. Video without one was sent after it: since the last check
    // when video kept coming, or from now when it comes again after a pause
    // (or for the first time), so that a picture seconds old never counts.
    if (!picture_since_last_check_ && !video_without_picture_since_)
      video_without_picture_since_ = video_came_at_last_check_ && last_check_ ? *last_check_ : now;
    last_video_packet_ = now;
  }
  picture_since_last_check_ = false;
  video_came_at_last_check_ = video_came;
  last_check_ = now;
  if (last_video_packet_ && since(*last_video_packet_, now) >= limits_.frozen_before_key_frame_request) {
    video_without_picture_since_.reset();  // the video paused: a still picture, not a frozen one
  }
  if (!video_without_picture_since_) return;
  const Duration frozen = since(*video_without_picture_since_, now);
  const bool asked_lately =
      last_frozen_request_ && since(*last_frozen_request_, now) < limits_.frozen_before_key_frame_request;
  if (frozen >= limits_.frozen_before_key_frame_request && !asked_lately) {
    last_frozen_request_ = now;
    findings.push_back({Verdict::kRequestKeyFrameForFrozenPicture, frozen});
  }
}

}  // namespace plumo
