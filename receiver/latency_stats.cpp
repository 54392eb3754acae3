/*
 * Turns one statistics report into two log lines, using only its "inbound-rtp" entries of kind
 * audio or video. Both functions walk the report once, keep what they need per kind, and then
 * format it. They hold no state between calls, so every figure covers the totals in the report
 * given.
 */
#include "latency_stats.h"

#include <cstdarg>
#include <cstdio>
#include <optional>

namespace plumo {
namespace {

std::string format_text(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text(const char *format, ...) {
  // Longer results are cut to 255 characters, since vsnprintf stays within the buffer and ends it
  // with a null.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

struct StreamLatency {
  double delay_ms = -1;  // -1 while unknown
  std::optional<double> playout_ms;
};

// Mean seconds per emitted item, in milliseconds: 12.5 s over 500 items gives 25.0. A missing
// value or a count of zero gives -1, which also avoids dividing by zero.
double average_delay_ms(const sdk::StatsEntry &entry) {
  const auto delay = entry.number("jitterBufferDelay");
  const auto count = entry.number("jitterBufferEmittedCount");
  if (!delay || !count || *count <= 0) return -1;
  return *delay / *count * 1000.0;
}

// "<seconds>s/<count>" of the stream's totals at full precision, or "n/a".
std::string totals_text(const sdk::StatsEntry *entry) {
  const auto delay = entry != nullptr ? entry->number("jitterBufferDelay") : std::nullopt;
  const auto count = entry != nullptr ? entry->number("jitterBufferEmittedCount") : std::nullopt;
  return delay && count ? format_text("%.6fs/%.0f", *delay, *count) : "n/a";
}

}  // namespace

std::string latency_log_line(const sdk::StatsReport &report) {
  StreamLatency audio, video;
  for (const auto &entry : report) {
    if (entry.type != "inbound-rtp") continue;
    const auto kind = entry.text("kind");
    StreamLatency *stream = kind == "audio" ? &audio : kind == "video" ? &video : nullptr;
    if (stream == nullptr) continue;
    stream->delay_ms = average_delay_ms(entry);
    // A later entry replaces the delay; a playout time stays once seen.
    if (const auto playout = entry.number("estimatedPlayoutTimestamp")) stream->playout_ms = playout;
  }
  // A negative delay means unknown, so the difference needs both; the line itself still prints an
  // unknown delay as -1.0ms.
  const std::string difference =
      audio.delay_ms >= 0 && video.delay_ms >= 0 ? format_text("%.1f", audio.delay_ms - video.delay_ms) : "n/a";
  // Positive when video's playout timestamp is ahead: video 5040 and audio 5000 give 40.
  const std::string skew =
      audio.playout_ms && video.playout_ms ? format_text("%.0f", *video.playout_ms - *audio.playout_ms) : "n/a";
  return format_text(
      "[PlumoReceiver][latency] audioJB=%.1fms videoJB=%.1fms "
      "(audio-video=%sms) avSkew(video-audio)=%sms",
      audio.delay_ms, video.delay_ms, difference.c_str(), skew.c_str());
}

std::string jitter_buffer_totals_line(const sdk::StatsReport &report) {
  // These point into `report`, and the last entry of each kind wins; null becomes "n/a".
  const sdk::StatsEntry *audio = nullptr, *video = nullptr;
  for (const auto &entry : report) {
    if (entry.type != "inbound-rtp") continue;
    const auto kind = entry.text("kind");
    if (kind == "audio") audio = &entry;
    if (kind == "video") video = &entry;
  }
  return "[PlumoReceiver][latency] jitter-buffer totals: audioJB=" + totals_text(audio) +
         " videoJB=" + totals_text(video);
}

}  // namespace plumo
