// Keeps delay from creeping up over a long session. Once a second it reads
// how long media spent in each jitter buffer over the last second and the
// audio-video skew, and hands each figure to its LatencyCreepDetector. When
// one has crept, the stream behind it catches up: the picture drops to the
// newest frame (the video buffer's delay, or a skew that shows the picture
// late), or the sound drops what it holds back (the audio buffer's delay, or a
// skew that shows the sound late). A buffer's delay counts from the arrival of
// each unit's last packet, so that a large frame's own transmission is no
// delay, and only above what the buffer holds back by design (its latency,
// waiting for a lost packet) and a margin. The skew has a larger minimum rise than the
// buffers: the sound is held back by up to a quarter of a second to match the
// picture, which is no creep. At most one correction per kMinIntervalNs, so
// that a cause that stays (a decoder too slow for the stream) costs a skip
// every few seconds rather than a stutter. The reading after a correction
// says what it achieved.
//
// Not thread-safe: one caller at a time.
#ifndef PLUMO_RECEIVER_SDK_GST_TIMING_LATENCY_CREEP_GUARD_H
#define PLUMO_RECEIVER_SDK_GST_TIMING_LATENCY_CREEP_GUARD_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "receiver/sdk/gst/timing/jitter_buffer_meter.h"
#include "receiver/sdk/gst/timing/latency_creep_detector.h"

namespace plumo::gst {

class LatencyCreepGuard {
 public:
  static constexpr int64_t kMinIntervalNs = 10'000'000'000;
  static constexpr double kSkewMinRiseMs = 300;
  // How far above a buffer's latency its delay must stay to be a creep.
  static constexpr double kAboveBufferLatencyMs = 50;

  enum class Stream { kVideo, kAudio };

  // Which figure crept, to how much, and which stream is to catch up.
  struct Correction {
    Stream stream;
    std::string figure;  // "videoJB", "audioJB" or "avSkew(video-audio)", as the latency line names them
    double before_ms;
    double steady_ms;
  };
  // The same figure one reading after its correction.
  struct Outcome {
    std::string figure;
    double before_ms;
    double after_ms;
  };
  // The figures' steady levels, once the delays have them.
  struct SteadyLevels {
    double video_delay_ms;
    double audio_delay_ms;
    std::optional<double> skew_ms;  // its magnitude
  };
  struct Verdict {
    std::optional<Correction> correction;
    std::optional<Outcome> outcome;
    std::optional<SteadyLevels> steady_levels;  // once, when they are first known
  };

  // The jitter buffers' latencies, ms.
  LatencyCreepGuard(unsigned video_latency_ms, unsigned audio_latency_ms);

  // One reading: the jitter buffers' cumulative figures, the skew (video
  // minus audio, ms) when known, and the monotonic time in ns.
  Verdict add_reading(const std::vector<JitterBufferFigures> &jitter_buffers, std::optional<double> skew_ms,
                      int64_t now_ns);

 private:
  struct Totals {
    uint32_t ssrc = 0;
    double hold_seconds = 0;
    uint64_t count = 0;
  };
  struct Watched {
    std::string figure;
    LatencyCreepDetector detector;
  };

  // The mean delay of what left `kind`'s buffer since the last reading.
  std::optional<double> recent_delay_ms(const std::vector<JitterBufferFigures> &jitter_buffers,
                                        const std::string &kind);
  std::optional<Correction> judge(Watched &watched, std::optional<double> reading_ms, Stream stream, int64_t now_ns);

  Watched video_delay_;
  Watched audio_delay_;
  Watched skew_;
  std::map<std::string, Totals> last_totals_;  // by kind
  std::optional<int64_t> last_correction_ns_;
  std::optional<Correction> awaiting_outcome_;
  bool steady_levels_told_ = false;
};

std::string correction_line(const LatencyCreepGuard::Correction &correction);
std::string outcome_line(const LatencyCreepGuard::Outcome &outcome);
std::string steady_levels_line(const LatencyCreepGuard::SteadyLevels &levels);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_TIMING_LATENCY_CREEP_GUARD_H
