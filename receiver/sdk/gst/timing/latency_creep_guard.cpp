/*
 * Turns cumulative jitter buffer figures and the audio-video skew into at most one correction per
 * reading. add_reading derives the mean delay of each kind since the previous call, settles the
 * outcome of an earlier correction, then feeds three detectors through judge. A correction that is
 * let through clears the recent readings of all three and waits in awaiting_outcome_ for the next
 * value of its figure. The line functions at the end only format the results as text.
 */
#include "receiver/sdk/gst/timing/latency_creep_guard.h"

#include <cmath>
#include <cstdio>

#include "receiver/sdk/media_track.h"

namespace plumo::gst {
namespace {

constexpr const char *kVideoDelayFigure = "videoJB";
constexpr const char *kAudioDelayFigure = "audioJB";
constexpr const char *kSkewFigure = "avSkew(video-audio)";

LatencyCreepDetector::Policy skew_policy() {
  LatencyCreepDetector::Policy policy;
  policy.min_rise_ms = LatencyCreepGuard::kSkewMinRiseMs;
  return policy;
}

LatencyCreepDetector::Policy delay_policy(unsigned latency_ms) {
  LatencyCreepDetector::Policy policy;
  // A buffer latency of 200 ms gives a floor of 250 ms, so delay within the configured latency
  // never counts as a creep.
  policy.floor_ms = latency_ms + LatencyCreepGuard::kAboveBufferLatencyMs;
  return policy;
}

}  // namespace

LatencyCreepGuard::LatencyCreepGuard(unsigned video_latency_ms, unsigned audio_latency_ms)
    : video_delay_{kVideoDelayFigure, LatencyCreepDetector(delay_policy(video_latency_ms))},
      audio_delay_{kAudioDelayFigure, LatencyCreepDetector(delay_policy(audio_latency_ms))},
      skew_{kSkewFigure, LatencyCreepDetector(skew_policy())} {}

LatencyCreepGuard::Verdict LatencyCreepGuard::add_reading(const std::vector<JitterBufferFigures> &jitter_buffers,
                                                          std::optional<double> skew_ms, int64_t now_ns) {
  const auto video_ms = recent_delay_ms(jitter_buffers, sdk::kVideoKind);
  const auto audio_ms = recent_delay_ms(jitter_buffers, sdk::kAudioKind);
  Verdict verdict;
  if (awaiting_outcome_) {
    const std::string &figure = awaiting_outcome_->figure;
    const auto after = figure == kVideoDelayFigure ? video_ms : figure == kAudioDelayFigure ? audio_ms : skew_ms;
    // Without a reading of that figure, for instance because nothing left the buffer, the outcome
    // stays pending for a later call.
    if (after) {
      verdict.outcome = Outcome{figure, awaiting_outcome_->before_ms, *after};
      // figure refers into awaiting_outcome_, so the reset has to come after Outcome has copied
      // it.
      awaiting_outcome_.reset();
    }
  }
  const auto video_steady = video_delay_.detector.steady_ms();
  const auto audio_steady = audio_delay_.detector.steady_ms();
  // Both delays must have a level before anything is told. The skew may still lack one and is then
  // left empty for good, as this happens once.
  if (!steady_levels_told_ && video_steady && audio_steady) {
    steady_levels_told_ = true;
    verdict.steady_levels = SteadyLevels{*video_steady, *audio_steady, skew_.detector.steady_ms()};
  }
  // The skew's sign says which stream is late: negative, the picture.
  const Stream late_by_skew = skew_ms && *skew_ms < 0 ? Stream::kVideo : Stream::kAudio;
  std::optional<Correction> correction = judge(video_delay_, video_ms, Stream::kVideo, now_ns);
  // judge stands in the initialiser so that the audio detector gets its reading even when the
  // video has already crept. The video's correction takes precedence, then the audio's, then the
  // skew's.
  if (auto audio = judge(audio_delay_, audio_ms, Stream::kAudio, now_ns); !correction) correction = audio;
  // The detector sees the magnitude, as a creep can go either way. At -400 ms it is fed 400,
  // late_by_skew is kVideo, and before_ms gets the signed -400 back.
  if (auto skew = judge(skew_, skew_ms ? std::optional(std::abs(*skew_ms)) : std::nullopt, late_by_skew, now_ns)) {
    skew->before_ms = *skew_ms;
    if (!correction) correction = skew;
  }
  const bool too_soon = last_correction_ns_ && now_ns - *last_correction_ns_ < kMinIntervalNs;
  // A creep found too soon is not acted on, but the detectors keep their readings, so one that
  // lasts is reported again on a later call.
  if (!correction || too_soon) return verdict;
  last_correction_ns_ = now_ns;
  // All three start over, since one correction can shift the other figures as well.
  for (Watched *watched : {&video_delay_, &audio_delay_, &skew_}) watched->detector.start_over();
  awaiting_outcome_ = correction;
  verdict.correction = correction;
  return verdict;
}

std::optional<double> LatencyCreepGuard::recent_delay_ms(const std::vector<JitterBufferFigures> &jitter_buffers,
                                                         const std::string &kind) {
  const JitterBufferFigures *newest = nullptr;
  for (const auto &figures : jitter_buffers) {
    // The last match wins; JitterBufferProbes::figures lists the buffers in order of creation, so
    // that is the newest.
    if (figures.kind == kind) newest = &figures;
  }
  if (newest == nullptr) return std::nullopt;
  Totals &last = last_totals_[kind];
  const Totals now{newest->ssrc, newest->total_hold_seconds, newest->emitted_count};
  // A difference means something only within one stream. With another SSRC or a count that went
  // back, the subtraction below may wrap, but its result is not used.
  const bool same_stream = last.ssrc == now.ssrc && now.count >= last.count;
  const uint64_t emitted = now.count - last.count;
  const double hold_seconds = now.hold_seconds - last.hold_seconds;
  // Stored before the early return, so that a new stream has its baseline for the next reading.
  last = now;
  if (!same_stream || emitted == 0) return std::nullopt;
  // If the hold total grew by 0.9 s over 30 frames, the mean is 30 ms. Audio works alike, since
  // its total and its count are both weighted by samples.
  return hold_seconds / static_cast<double>(emitted) * 1000.0;
}

std::optional<LatencyCreepGuard::Correction> LatencyCreepGuard::judge(Watched &watched,
                                                                      std::optional<double> reading_ms, Stream stream,
                                                                      int64_t now_ns) {
  // A missing reading leaves the detector untouched instead of counting as zero.
  if (!reading_ms) return std::nullopt;
  const auto creep = watched.detector.add(*reading_ms, now_ns);
  if (!creep) return std::nullopt;
  return Correction{stream, watched.figure, creep->reading_ms, creep->steady_ms};
}

std::string correction_line(const LatencyCreepGuard::Correction &correction) {
  char line[200];
  // snprintf cuts a line that is too long and still terminates it, so the conversion to a string
  // stays within the buffer.
  std::snprintf(line, sizeof line, "[PlumoReceiver][latency] %s crept to %.0fms (steady %.0fms); %s",
                correction.figure.c_str(), correction.before_ms, correction.steady_ms,
                correction.stream == LatencyCreepGuard::Stream::kVideo ? "dropping to the newest frame"
                                                                       : "resynchronising the sound");
  return line;
}

std::string outcome_line(const LatencyCreepGuard::Outcome &outcome) {
  char line[160];
  std::snprintf(line, sizeof line, "[PlumoReceiver][latency] %s after catching up: %.0fms -> %.0fms",
                outcome.figure.c_str(), outcome.before_ms, outcome.after_ms);
  return line;
}

std::string steady_levels_line(const LatencyCreepGuard::SteadyLevels &levels) {
  char skew[32] = "n/a";
  if (levels.skew_ms) std::snprintf(skew, sizeof skew, "%.0fms", *levels.skew_ms);
  char line[200];
  // The bars around the skew's name mark it as a magnitude, without the sign the other lines may
  // show.
  std::snprintf(line, sizeof line, "[PlumoReceiver][latency] steady levels: %s=%.0fms %s=%.0fms |%s|=%s",
                kVideoDelayFigure, levels.video_delay_ms, kAudioDelayFigure, levels.audio_delay_ms, kSkewFigure, skew);
  return line;
}

}  // namespace plumo::gst
