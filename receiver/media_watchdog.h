// Notices a phone that went silent, or a picture that froze while packets
// still arrive, long before ICE would: libnice's own checks take tens of
// seconds to give up on a peer, and a viewer looks at a frozen frame after
// one. The watchdog is pure logic, fed by a periodic check with the time and
// the packet counts; the receiver carries out its verdicts (a key-frame
// request, the connection state it reports) and logs them.
//
// A phone whose picture stands still sends no video (a browser's capture
// makes frames only when the picture changes), and without sound no media at
// all, only its reports: it is there, and its picture is valid. So silence is
// nothing at all from the phone, and a freeze is video packets that keep
// coming without a picture; a pause in the video is neither.
//
// Threads: frame_decoded() comes from the streaming thread, check() from the
// main thread; `mutex_` guards everything below it.
#ifndef PLUMO_RECEIVER_MEDIA_WATCHDOG_H
#define PLUMO_RECEIVER_MEDIA_WATCHDOG_H

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "sdk/peer_connection.h"

namespace plumo {

class MediaWatchdog {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::milliseconds;

  // A browser phone reports at least every 1.5 s (once a second, spread by
  // half a second either way) even with nothing to send. Silence past that
  // gets a key-frame request: a phone that is there answers it with video,
  // which also covers a report lost on the way; one that stays silent counts
  // as gone, which the page shows within seconds. A picture frozen for a
  // second while video packets arrive (a lost key frame, a stuck decoder)
  // gets one request per second.
  struct Limits {
    Duration silence_before_key_frame_request{2000};
    Duration silence_before_disconnected{3000};
    Duration frozen_before_key_frame_request{1000};
  };

  enum class Verdict {
    kRequestKeyFrameForSilence,
    kReportDisconnected,
    kReportMediaResumed,
    kRequestKeyFrameForFrozenPicture,
  };

  struct Finding {
    Verdict verdict;
    Duration elapsed;  // how long the silence or the freeze has lasted
  };

  MediaWatchdog() = default;
  explicit MediaWatchdog(Limits limits) : limits_(limits) {}

  void frame_decoded();
  // What to do now; the watchdog arms itself with the first thing heard, so
  // the time ICE and DTLS take before media flows never counts as silence.
  std::vector<Finding> check(TimePoint now, const sdk::MediaCounters &counters);

 private:
  enum class Media { kFlowing, kKeyFrameRequested, kGone };

  void watch_for_freeze(TimePoint now, bool video_came, std::vector<Finding> &findings);

  const Limits limits_;
  std::mutex mutex_;
  Media media_ = Media::kFlowing;
  sdk::MediaCounters seen_;
  std::optional<TimePoint> last_heard_;  // anything from the phone
  std::optional<TimePoint> last_video_packet_;
  std::optional<TimePoint> last_check_;
  bool video_came_at_last_check_ = false;
  bool picture_since_last_check_ = false;
  // Since when video packets have been coming without a picture following
  // them; none while pictures keep up or while the video pauses.
  std::optional<TimePoint> video_without_picture_since_;
  std::optional<TimePoint> last_frozen_request_;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_MEDIA_WATCHDOG_H
