/*
 * Spaces out key-frame requests on a pad and merges those that come too soon into one later
 * request. Two probes share a limiter: the one on upstream events passes or drops each request,
 * and the one on packets checks whether a dropped request has come due. It then sends a new
 * request into the same pad, where the first probe sees it and the interval starts again. No timer
 * is involved, so a held request waits for a packet.
 */
#include "receiver/sdk/gst/feedback/key_frame_request_limiter.h"

#include <gst/video/video.h>

#include <limits>

#include "receiver/log.h"

namespace plumo::gst {

KeyFrameRequestLimiter::Decision KeyFrameRequestLimiter::on_request(int64_t now_ns) {
  std::lock_guard lock(mutex_);
  const int64_t since = last_sent_ns_ ? now_ns - *last_sent_ns_ : std::numeric_limits<int64_t>::max();
  if (since >= min_interval_ns_) {
    last_sent_ns_ = now_ns;
    // The request let through also serves those held back before it, so none of them stays due.
    holding_ = false;
    return {true, since, held_back_};
  }
  holding_ = true;
  ++held_back_;
  return {false, since, held_back_};
}

bool KeyFrameRequestLimiter::held_back_due(int64_t now_ns) {
  std::lock_guard lock(mutex_);
  // holding_ is set only after a request was sent, so testing it first keeps last_sent_ns_ from
  // being read while empty. With a 400 ms interval and a request sent at 0, one held at 100 ms is
  // due from 400 ms on.
  if (!holding_ || now_ns - *last_sent_ns_ < min_interval_ns_) return false;
  holding_ = false;
  return true;
}

namespace {

using SharedLimiter = std::shared_ptr<KeyFrameRequestLimiter>;

int64_t monotonic_ns() { return g_get_monotonic_time() * 1000; }

GstEvent *key_frame_request() { return gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0); }

// On whichever thread sends the request: a streaming thread, or the main loop.
GstPadProbeReturn on_upstream_event(GstPad *, GstPadProbeInfo *info, gpointer user_data) {
  GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
  if (event == nullptr || !gst_video_event_is_force_key_unit(event)) return GST_PAD_PROBE_OK;
  const auto decision = (*static_cast<SharedLimiter *>(user_data))->on_request(monotonic_ns());
  if (decision.send) return GST_PAD_PROBE_OK;
  log_line(
      "[PlumoReceiver] Key-frame request %lld ms after the last one sent; held back until %lld ms have passed "
      "(%llu held back so far)",
      static_cast<long long>(decision.since_last_sent_ns / 1'000'000),
      static_cast<long long>(KeyFrameRequestLimiter::kMinIntervalNs / 1'000'000),
      static_cast<unsigned long long>(decision.held_back_so_far));
  return GST_PAD_PROBE_DROP;
}

// On the streaming thread that pushes the packets, as a depayloader's own
// requests are sent from it.
GstPadProbeReturn on_packets(GstPad *pad, GstPadProbeInfo *, gpointer user_data) {
  if ((*static_cast<SharedLimiter *>(user_data))->held_back_due(monotonic_ns())) {
    // held_back_due has released the mutex by now, which on_request takes again when this event
    // meets the upstream probe.
    gst_pad_send_event(pad, key_frame_request());
  }
  return GST_PAD_PROBE_OK;
}

void drop_reference(gpointer user_data) { delete static_cast<SharedLimiter *>(user_data); }

}  // namespace

void limit_key_frame_requests(GstPad *pad, std::shared_ptr<KeyFrameRequestLimiter> limiter) {
  // Each probe owns a shared_ptr of its own, so the limiter lives until both probes are gone.
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, on_upstream_event, new SharedLimiter(limiter),
                    drop_reference);
  gst_pad_add_probe(pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                    on_packets, new SharedLimiter(std::move(limiter)), drop_reference);
}

}  // namespace plumo::gst
