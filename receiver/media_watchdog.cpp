/*
 * Compares the packet counters of each check with the previous ones and turns elapsed times into
 * findings. Arriving packets set the state to flowing, and silence moves it through a key-frame
 * request to gone. A separate test looks for a picture that stays old while video packets still
 * arrive.
 */
#include "media_watchdog.h"

namespace plumo {
namespace {

MediaWatchdog::Duration since(MediaWatchdog::TimePoint earlier, MediaWatchdog::TimePoint now) {
  return std::chrono::duration_cast<MediaWatchdog::Duration>(now - earlier);
}

}  // namespace

void MediaWatchdog::frame_decoded(TimePoint now) {
  std::lock_guard lock(mutex_);
  last_picture_ = now;
}

std::vector<MediaWatchdog::Finding> MediaWatchdog::check(TimePoint now, const sdk::MediaCounters &counters) {
  std::lock_guard lock(mutex_);
  std::vector<Finding> findings;
  if (counters.packets > seen_.packets) {
    // Must run before last_packet_ is overwritten below, so that the finding carries the whole
    // silence.
    if (media_ == Media::kGone && last_packet_)
      findings.push_back({Verdict::kReportMediaResumed, since(*last_packet_, now)});
    // Without this restart, the age of the picture from before the silence would count as a freeze
    // at once.
    if (media_ != Media::kFlowing) last_picture_ = now;
    media_ = Media::kFlowing;
    last_packet_ = now;
  }
  if (counters.video_packets > seen_.video_packets) {
    if (!last_video_packet_) last_picture_ = now;
    last_video_packet_ = now;
  }
  seen_ = counters;
  if (!last_packet_) return findings;

  const Duration silence = since(*last_packet_, now);
  if (media_ == Media::kFlowing && silence >= limits_.silence_before_key_frame_request) {
    media_ = Media::kKeyFrameRequested;
    findings.push_back({Verdict::kRequestKeyFrameForSilence, silence});
  }
  // Tests the state the step above may just have set, so with the default limits a first late
  // check at 3500 ms yields both findings.
  if (media_ == Media::kKeyFrameRequested && silence >= limits_.silence_before_disconnected) {
    media_ = Media::kGone;
    findings.push_back({Verdict::kReportDisconnected, silence});
  }

  const bool video_arriving =
      last_video_packet_ && since(*last_video_packet_, now) < limits_.frozen_before_key_frame_request;
  if (video_arriving && last_picture_) {
    const Duration frozen = since(*last_picture_, now);
    const bool asked_lately =
        last_frozen_request_ && since(*last_frozen_request_, now) < limits_.frozen_before_key_frame_request;
    if (frozen >= limits_.frozen_before_key_frame_request && !asked_lately) {
      last_frozen_request_ = now;
      findings.push_back({Verdict::kRequestKeyFrameForFrozenPicture, frozen});
    }
  }
  return findings;
}

}  // namespace plumo
