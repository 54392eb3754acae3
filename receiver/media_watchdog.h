// Notices a phone that went silent, or a picture that froze while packets
// still arrive, long before ICE would: libnice's own checks take tens of
// seconds to give up on a peer, and a viewer looks at a frozen frame after
// one. The watchdog is pure logic, fed by a periodic check with the time and
// the packet counts; the receiver carries out its verdicts (a key-frame
// request, the connection state it reports) and logs them.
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

  // A silent phone first gets a key-frame request, in case only its encoder
  // stalled; if nothing comes back it counts as gone, which the page shows
  // within seconds. A picture frozen for a second while video packets
  // arrive (a lost key frame, a stuck decoder) gets one request per second.
  struct Limits {
    Duration silence_before_key_frame_request{1000};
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

  void frame_decoded(TimePoint now);
  // What to do now; the watchdog arms itself with the first packet, so the
  // time ICE and DTLS take before media flows never counts as silence.
  std::vector<Finding> check(TimePoint now, const sdk::MediaCounters &counters);

 private:
  enum class Media { kFlowing, kKeyFrameRequested, kGone };

  const Limits limits_;
  std::mutex mutex_;
  Media media_ = Media::kFlowing;
  sdk::MediaCounters seen_;
  std::optional<TimePoint> last_packet_;
  std::optional<TimePoint> last_video_packet_;
  // The last decoded frame, or the moment video (re)started, whichever is
  // later: a stream gets the same grace to show its first picture.
  std::optional<TimePoint> last_picture_;
  std::optional<TimePoint> last_frozen_request_;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_MEDIA_WATCHDOG_H
