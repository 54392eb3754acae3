// Keeps received sound with the picture. Sound and picture take different
// times to reach the viewer (the display path, the device buffer, the
// sender's capture), so one of them may have to wait for the other. The
// matcher reads the measured skew (the sender's time of the picture on the
// screen less that of the sound being heard, from the latency statistics;
// negative while the sound leads) and answers how long to hold back either:
// - sound, while it would lead the picture: enough that it trails by a few
//   milliseconds (viewers notice sound ahead of the picture far sooner than
//   sound a little behind), up to a ceiling (a display that stalls must not
//   leave the sound far behind);
// - the picture, only while the sound trails it by more than viewers notice
//   (125 ms: sound behind the picture goes unnoticed far longer than sound
//   ahead of it), and then only by the excess (the picture's delay is what
//   the screen is judged by), released as the sound catches up.
// Only one of them is ever held. Every change is seen or heard (a short gap
// when a hold grows, a skip when it shrinks), and a struggling display makes
// the readings swing by hundreds of milliseconds, so a hold moves only when
// nearly all of the last readings agree that it is off (the outer readings
// but one on each side), towards bringing them to the target, by at most
// kMaxStepMs at a time.
//
// Not thread-safe: one caller at a time.
#ifndef PLUMO_RECEIVER_SDK_GST_TIMING_LIP_SYNC_MATCHER_H
#define PLUMO_RECEIVER_SDK_GST_TIMING_LIP_SYNC_MATCHER_H

#include <deque>
#include <optional>

namespace plumo::gst {

class LipSyncMatcher {
 public:
  // While sound is held: it trails the picture by kSoundTargetMs, within
  // [kSoundTargetMs - kSoundToleranceMs, kSoundTargetMs + kSoundToleranceMs].
  static constexpr int kSoundTargetMs = 15;
  static constexpr int kSoundToleranceMs = 15;
  static constexpr int kMaxSoundHoldMs = 250;
  // The picture waits once the sound trails it by more than
  // kPictureHeldAboveMs, by the excess, so that the trail comes to that
  // bound; the hold shrinks once the trail falls under
  // kPictureReleasedBelowMs (the readings' spread: a hold is never more than
  // that much above the excess).
  static constexpr int kPictureHeldAboveMs = 125;
  static constexpr int kPictureTargetMs = kPictureHeldAboveMs;
  static constexpr int kPictureReleasedBelowMs = 110;
  static constexpr int kMaxPictureHoldMs = 100;
  static constexpr int kReadings = 7;
  static constexpr int kMaxStepMs = 100;

  struct Holds {
    int sound_ms = 0;
    int picture_ms = 0;
    bool operator==(const Holds &) const = default;
  };
  struct Change {
    Holds before;
    Holds after;
    double skew_ms;  // the reading nearest the band, which it was decided on
  };

  // One skew reading, video minus audio in milliseconds. Returns the new
  // holds when they change.
  std::optional<Change> add_skew(double video_minus_audio_ms);
  Holds holds() const;

 private:
  std::deque<double> readings_;  // since the holds last changed, newest last
  // Sound held back (positive) or the picture (negative): each millisecond
  // of it adds one to the skew.
  int balance_ms_ = 0;
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_TIMING_LIP_SYNC_MATCHER_H
