/*
 * Turns cumulative readings per SSRC into one growing count, by adding what each reading gained
 * over the one remembered from the previous call.
 */
#include "receiver/sdk/gst/stats/sender_activity.h"

namespace plumo::gst {

uint64_t SenderActivity::arrivals(const std::vector<SourceReading> &sources) {
  std::lock_guard lock(mutex_);
  std::map<uint32_t, Seen> now;
  for (const auto &source : sources) {
    const auto before = seen_.find(source.ssrc);
    const Seen last = before != seen_.end() ? before->second : Seen{};
    // A source that timed out and came back counts from nothing again.
    const bool restarted = source.packets_received < last.packets_received;
    // From 100 to 130 packets adds 30; from 100 down to 5 adds 5.
    arrivals_ += restarted ? source.packets_received : source.packets_received - last.packets_received;
    const std::optional<uint64_t> ntp_time = source.report ? std::optional(source.report->ntp_time) : std::nullopt;
    if (ntp_time && ntp_time != last.report_ntp_time) ++arrivals_;
    now[source.ssrc] = Seen{source.packets_received, ntp_time};
  }
  // Sources missing from this reading are dropped, so one that returns later is counted in full.
  seen_ = std::move(now);
  return arrivals_;
}

}  // namespace plumo::gst
