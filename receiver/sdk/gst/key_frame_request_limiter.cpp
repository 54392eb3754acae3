/*
 * Thins out key-frame requests going upstream through a pad. A probe asks the limiter about each
 * force-key-unit event and drops those that come too soon; other events pass. The limiter's mutex
 * lets probes on several pads share one.
 */
#include "key_frame_request_limiter.h"

#include <gst/video/video.h>

#include <limits>

#include "receiver/log.h"

namespace plumo::gst {

KeyFrameRequestLimiter::Decision KeyFrameRequestLimiter::on_request(int64_t now_ns) {
  std::lock_guard lock(mutex_);
  // The first request counts as infinitely late, so it is sent whatever the interval.
  const int64_t since = last_sent_ns_ ? now_ns - *last_sent_ns_ : std::numeric_limits<int64_t>::max();
  if (since >= min_interval_ns_) {
    last_sent_ns_ = now_ns;
    return {true, since, dropped_};
  }
  // A drop leaves last_sent_ns_ alone, so steady requests cannot put off the next send: with a 500
  // ms interval, requests at 0, 300 and 600 ms are sent, dropped and sent.
  ++dropped_;
  return {false, since, dropped_};
}

namespace {

using SharedLimiter = std::shared_ptr<KeyFrameRequestLimiter>;

GstPadProbeReturn on_upstream_event(GstPad *, GstPadProbeInfo *info, gpointer user_data) {
  GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
  if (event == nullptr || !gst_video_event_is_force_key_unit(event)) return GST_PAD_PROBE_OK;
  const auto decision = (*static_cast<SharedLimiter *>(user_data))->on_request(g_get_monotonic_time() * 1000);
  if (decision.send) return GST_PAD_PROBE_OK;
  log_line("[PlumoReceiver] Key-frame request %lld ms after the last one sent; dropped (%llu dropped so far)",
           static_cast<long long>(decision.since_last_sent_ns / 1'000'000),
           static_cast<unsigned long long>(decision.dropped_so_far));
  return GST_PAD_PROBE_DROP;
}

}  // namespace

void limit_key_frame_requests(GstPad *pad, std::shared_ptr<KeyFrameRequestLimiter> limiter) {
  // The probe owns a heap copy of the shared pointer, keeping the limiter alive until the probe
  // goes.
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, on_upstream_event, new SharedLimiter(std::move(limiter)),
                    [](gpointer user_data) { delete static_cast<SharedLimiter *>(user_data); });
}

}  // namespace plumo::gst
