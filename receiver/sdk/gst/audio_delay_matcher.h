// Keeps received sound from leading the picture. Sound plays as soon as it
// is decoded; a display that takes longer than that would show the picture
// after its sound, which viewers notice far sooner than sound that lags a
// little. The matcher reads the measured skew (the sender's time of the
// picture on the screen less that of the sound being heard, from the latency
// statistics; negative while the sound leads) and answers how long to hold
// sound back before it plays: enough that it trails the picture by a few
// milliseconds and never leads it, up to a ceiling (a display that stalls
// must not leave the sound far behind). Every change is heard (a short gap
// when the hold grows, a skip when it shrinks), and a struggling display makes
// the readings swing by hundreds of milliseconds, so the hold moves only when
// nearly all of the last readings agree that it is off (the outer readings
// but one on each side), towards bringing them to the target, by at most
// kMaxStepMs at a time.
//
// Not thread-safe: one caller at a time.
#ifndef PLUMO_RECEIVER_SDK_GST_AUDIO_DELAY_MATCHER_H
#define PLUMO_RECEIVER_SDK_GST_AUDIO_DELAY_MATCHER_H

#include <deque>
#include <optional>

namespace plumo::gst {

class AudioDelayMatcher {
 public:
  // Sound trails the picture by kTargetMs, within +-kToleranceMs: [0, 30] ms.
  static constexpr int kTargetMs = 15;
  static constexpr int kToleranceMs = 15;
  static constexpr int kMaxHoldMs = 250;
  static constexpr int kReadings = 7;
  static constexpr int kMaxStepMs = 100;

  struct Change {
    int hold_ms;
    double skew_ms;  // the reading nearest the band, which it was decided on
  };

  // One skew reading, video minus audio in milliseconds. Returns the new hold
  // when it changes.
  std::optional<Change> add_skew(double video_minus_audio_ms);
  int hold_ms() const { return hold_ms_; }

 private:
  std::deque<double> readings_;  // since the hold last changed, newest last
  int hold_ms_ = 0;
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_AUDIO_DELAY_MATCHER_H
