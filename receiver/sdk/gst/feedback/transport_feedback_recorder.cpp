#include "receiver/sdk/gst/feedback/transport_feedback_recorder.h"

#include <algorithm>
#include <limits>

namespace plumo::gst {
namespace {

constexpr int64_t kReferenceTimeUnitUs = 64'000;
constexpr int64_t kDeltaTickUs = 250;
constexpr uint8_t kVersionAndFormat = 0x80 | 15;  // RTCP version 2, transport-wide feedback
constexpr uint8_t kRtpFeedbackType = 205;
constexpr size_t kHeaderBytes = 20;  // RTCP header, both SSRCs, base, count, reference time, feedback count
constexpr int64_t kMaxStatusCount = 0xFFFF;
constexpr size_t kMaxRunLength = 0x1FFF;
constexpr size_t kOneBitSymbols = 14;
constexpr size_t kTwoBitSymbols = 7;
constexpr int64_t kMaxSmallDelta = 0xFF;

enum Status : uint8_t { kNotReceived = 0, kSmallDelta = 1, kLargeOrNegativeDelta = 2 };

int64_t floor_div(int64_t value, int64_t unit) {
  const int64_t quotient = value / unit;
  return (value % unit != 0 && value < 0) ? quotient - 1 : quotient;
}

void append16(std::vector<uint8_t> &out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void append32(std::vector<uint8_t> &out, uint32_t value) {
  append16(out, static_cast<uint16_t>(value >> 16));
  append16(out, static_cast<uint16_t>(value));
}

// A run of one status goes into a run-length chunk when a status vector could
// not hold it whole, or when it ends the message; anything else fills a
// status vector, with two bits a symbol when a large or negative delta is
// among its next symbols. A status vector is always full except at the end,
// where the status count tells the reader to stop.
std::vector<uint16_t> encode_chunks(const std::vector<Status> &statuses) {
  std::vector<uint16_t> chunks;
  size_t at = 0;
  while (at < statuses.size()) {
    const size_t remaining = statuses.size() - at;
    size_t run = 1;
    while (run < remaining && run < kMaxRunLength && statuses[at + run] == statuses[at]) ++run;
    const auto window_begin = statuses.begin() + static_cast<std::ptrdiff_t>(at);
    const auto window_end = window_begin + static_cast<std::ptrdiff_t>(std::min(remaining, kOneBitSymbols));
    const bool two_bits = std::find(window_begin, window_end, kLargeOrNegativeDelta) != window_end;
    const size_t capacity = two_bits ? kTwoBitSymbols : kOneBitSymbols;
    if (run >= capacity || run == remaining) {
      chunks.push_back(static_cast<uint16_t>(statuses[at] << 13 | run));
      at += run;
      continue;
    }
    const unsigned symbol_bits = two_bits ? 2 : 1;
    uint16_t chunk = two_bits ? 0xC000 : 0x8000;
    const size_t count = std::min(capacity, remaining);
    for (size_t symbol = 0; symbol < count; ++symbol) {
      chunk |= static_cast<uint16_t>(statuses[at + symbol] << (14 - symbol_bits * (symbol + 1)));
    }
    chunks.push_back(chunk);
    at += count;
  }
  return chunks;
}

}  // namespace

void TransportFeedbackRecorder::on_packet(uint16_t sequence_number, int64_t arrival_us) {
  const int64_t number = unwrap(sequence_number);
  if (forgotten_below_ && number < *forgotten_below_) return;
  if (!arrivals_.emplace(number, arrival_us).second) return;
  if (!report_from_ || number < *report_from_) report_from_ = number;
}

std::vector<std::vector<uint8_t>> TransportFeedbackRecorder::take_feedback(uint32_t sender_ssrc, uint32_t media_ssrc,
                                                                           int64_t now_us) {
  std::vector<std::vector<uint8_t>> messages;
  if (report_from_) {
    int64_t first = *report_from_;
    for (auto from = arrivals_.lower_bound(first); from != arrivals_.end(); from = arrivals_.lower_bound(first)) {
      first = build_message(first, from, sender_ssrc, media_ssrc, messages.emplace_back());
    }
    report_from_ = first;
  }
  forget_older_than(now_us - policy_.back_window_us);
  return messages;
}

int64_t TransportFeedbackRecorder::unwrap(uint16_t sequence_number) {
  if (!newest_unwrapped_) {
    newest_unwrapped_ = sequence_number;
    return sequence_number;
  }
  const auto step =
      static_cast<int16_t>(static_cast<uint16_t>(sequence_number - static_cast<uint16_t>(*newest_unwrapped_)));
  const int64_t number = *newest_unwrapped_ + step;
  newest_unwrapped_ = std::max(*newest_unwrapped_, number);
  return number;
}

int64_t TransportFeedbackRecorder::build_message(int64_t first, Arrivals::const_iterator from, uint32_t sender_ssrc,
                                                 uint32_t media_ssrc, std::vector<uint8_t> &message) {
  // The reference time is the first arrival rounded down, so the first delta
  // is never negative; each delta counts from the previous one as rounded, so
  // rounding does not add up along the message.
  const int64_t reference = floor_div(from->second, kReferenceTimeUnitUs);
  int64_t previous_us = reference * kReferenceTimeUnitUs;
  std::vector<Status> statuses;
  std::vector<uint8_t> deltas;
  int64_t next = first;
  size_t received = 0;
  for (auto packet = from; packet != arrivals_.end() && received < policy_.max_received_per_message; ++packet) {
    const int64_t ticks = floor_div(packet->second - previous_us, kDeltaTickUs);
    const bool fits = ticks >= std::numeric_limits<int16_t>::min() && ticks <= std::numeric_limits<int16_t>::max() &&
                      packet->first - first < kMaxStatusCount;
    if (!fits) break;  // the next message starts with its own reference time
    statuses.insert(statuses.end(), static_cast<size_t>(packet->first - next), kNotReceived);
    if (ticks >= 0 && ticks <= kMaxSmallDelta) {
      statuses.push_back(kSmallDelta);
      deltas.push_back(static_cast<uint8_t>(ticks));
    } else {
      statuses.push_back(kLargeOrNegativeDelta);
      append16(deltas, static_cast<uint16_t>(static_cast<int16_t>(ticks)));
    }
    previous_us += ticks * kDeltaTickUs;
    next = packet->first + 1;
    ++received;
  }

  const std::vector<uint16_t> chunks = encode_chunks(statuses);
  const size_t unpadded = kHeaderBytes + 2 * chunks.size() + deltas.size();
  const size_t words = (unpadded + 3) / 4;
  message.reserve(words * 4);
  message.push_back(kVersionAndFormat);
  message.push_back(kRtpFeedbackType);
  append16(message, static_cast<uint16_t>(words - 1));
  append32(message, sender_ssrc);
  append32(message, media_ssrc);
  append16(message, static_cast<uint16_t>(first));
  append16(message, static_cast<uint16_t>(statuses.size()));
  append32(message, static_cast<uint32_t>(reference) << 8 | feedback_count_++);
  for (uint16_t chunk : chunks) append16(message, chunk);
  message.insert(message.end(), deltas.begin(), deltas.end());
  message.resize(words * 4, 0);
  return next;
}

void TransportFeedbackRecorder::forget_older_than(int64_t oldest_kept_us) {
  if (!report_from_) return;
  // Only what was reported already may go, and only from the oldest number up.
  bool forgot = false;
  auto packet = arrivals_.begin();
  while (packet != arrivals_.end() && packet->first < *report_from_ && packet->second < oldest_kept_us) {
    packet = arrivals_.erase(packet);
    forgot = true;
  }
  if (!forgot) return;
  forgotten_below_ = (packet != arrivals_.end() && packet->first < *report_from_) ? packet->first : *report_from_;
}

}  // namespace plumo::gst
