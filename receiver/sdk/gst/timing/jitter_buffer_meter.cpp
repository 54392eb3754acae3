/*
 * Matches packets entering a jitter buffer with those leaving it, by RTP timestamp, and turns the
 * time between into running totals. An arrival waits in pending_ until on_packet_out completes its
 * unit; a unit with a PTS is then remembered in emitted_, where on_played finds the RTP timestamp
 * behind a PTS. While a catch-up runs, drops judges a leaving packet by its unit's first arrival,
 * so it has to be asked before on_packet_out erases that entry. Every public method holds mutex_
 * for its whole body.
 */
#include "receiver/sdk/gst/timing/jitter_buffer_meter.h"

#include <algorithm>
#include <utility>

namespace plumo::gst {
namespace {

// RTP timestamps wrap; a is older than b when b - a, as a signed 32-bit
// distance, is positive.
bool is_older(uint32_t a, uint32_t b) { return static_cast<int32_t>(b - a) > 0; }

}  // namespace

void JitterBufferMeter::set_media(std::string kind, int clock_rate, std::string encoding) {
  std::lock_guard lock(mutex_);
  figures_.kind = std::move(kind);
  figures_.clock_rate = clock_rate;
  figures_.encoding = std::move(encoding);
}

void JitterBufferMeter::on_packet_in(uint32_t ssrc, uint32_t rtp_timestamp, int64_t now_ns) {
  std::lock_guard lock(mutex_);
  figures_.ssrc = ssrc;
  // Searched from the newest end, where the unit of an arriving packet most likely sits. A further
  // packet of a known unit moves only its last arrival; the first stays as it was.
  const auto known = std::find_if(pending_.rbegin(), pending_.rend(), [rtp_timestamp](const PendingUnit &unit) {
    return unit.rtp_timestamp == rtp_timestamp;
  });
  if (known != pending_.rend()) {
    known->last_arrival_ns = now_ns;
    return;
  }
  pending_.push_back(PendingUnit{rtp_timestamp, now_ns, now_ns});
  if (pending_.size() > kMaxPendingUnits) pending_.pop_front();
}

void JitterBufferMeter::on_packet_out(uint32_t ssrc, uint32_t rtp_timestamp, std::optional<int64_t> pts_ns,
                                      bool completes_unit, uint64_t weight, int64_t now_ns) {
  std::lock_guard lock(mutex_);
  figures_.ssrc = ssrc;
  if (!completes_unit) return;
  const auto unit = pending_unit(rtp_timestamp);
  if (unit != pending_.end()) {
    // Weighting both the time and the count makes their quotient a mean: 960 samples delayed by 20
    // ms add 19.2 to the total and 960 to the count, which gives 0.02 s.
    figures_.total_delay_seconds +=
        static_cast<double>(now_ns - unit->first_arrival_ns) / 1e9 * static_cast<double>(weight);
    figures_.total_hold_seconds +=
        static_cast<double>(now_ns - unit->last_arrival_ns) / 1e9 * static_cast<double>(weight);
    figures_.emitted_count += weight;
  }
  if (pts_ns) {
    emitted_.push_back(EmittedUnit{rtp_timestamp, *pts_ns});
    if (emitted_.size() > kMaxEmittedUnits) emitted_.pop_front();
  }
  // This unit and every older one are done (older ones were lost or late).
  std::erase_if(pending_, [rtp_timestamp](const PendingUnit &unit) {
    return unit.rtp_timestamp == rtp_timestamp || is_older(unit.rtp_timestamp, rtp_timestamp);
  });
}

bool JitterBufferMeter::on_played(int64_t pts_ns, int64_t played_at_ns) {
  std::lock_guard lock(mutex_);
  const auto before = std::find_if(emitted_.rbegin(), emitted_.rend(),
                                   [pts_ns](const EmittedUnit &unit) { return unit.pts_ns <= pts_ns; });
  if (before == emitted_.rend() || pts_ns - before->pts_ns > kMaxExtrapolationNs) return false;
  // At a clock rate of 90000, a PTS 10 ms past the unit gives 10'000'000 * 90000 / 1'000'000'000 =
  // 900 ticks. Multiplying before dividing keeps the precision, and kMaxExtrapolationNs keeps that
  // product far inside 64 bits.
  const auto ticks = static_cast<uint32_t>((pts_ns - before->pts_ns) * figures_.clock_rate / 1'000'000'000);
  // Wraps as RTP timestamps do.
  figures_.last_played = std::make_pair(before->rtp_timestamp + ticks, played_at_ns);
  return true;
}

void JitterBufferMeter::start_catching_up(int64_t max_age_ns) {
  std::lock_guard lock(mutex_);
  catch_up_max_age_ns_ = max_age_ns;
  dropped_in_catch_up_ = 0;
  finished_catch_up_drops_.reset();
}

bool JitterBufferMeter::drops(uint32_t rtp_timestamp, int64_t now_ns) {
  std::lock_guard lock(mutex_);
  if (catch_up_max_age_ns_ == 0) return false;
  const auto unit = pending_unit(rtp_timestamp);
  // A unit whose arrival is forgotten is not judged.
  if (unit == pending_.end()) return false;
  // With a limit of 100 ms, a unit aged 101 ms is dropped, while one aged exactly 100 ms passes
  // and ends the catch-up.
  if (now_ns - unit->first_arrival_ns > catch_up_max_age_ns_) {
    ++dropped_in_catch_up_;
    return true;
  }
  catch_up_max_age_ns_ = 0;
  finished_catch_up_drops_ = dropped_in_catch_up_;
  return false;
}

std::optional<uint64_t> JitterBufferMeter::take_catch_up_result() {
  std::lock_guard lock(mutex_);
  return std::exchange(finished_catch_up_drops_, std::nullopt);
}

std::deque<JitterBufferMeter::PendingUnit>::iterator JitterBufferMeter::pending_unit(uint32_t rtp_timestamp) {
  return std::find_if(pending_.begin(), pending_.end(),
                      [rtp_timestamp](const PendingUnit &unit) { return unit.rtp_timestamp == rtp_timestamp; });
}

JitterBufferFigures JitterBufferMeter::figures() const {
  std::lock_guard lock(mutex_);
  return figures_;
}

}  // namespace plumo::gst
