/*
 * Pairs the time an encoded frame enters the decoder with the time it leaves, by presentation
 * timestamp. The probes that watch installs on the two pads feed one meter: frame_in queues the
 * arrival, frame_out takes it off the queue and adds to the totals. One mutex guards queue and
 * totals together.
 */
#include "receiver/sdk/gst/timing/decode_time_meter.h"

#include <algorithm>

namespace plumo::gst {
namespace {

// The member function is a template argument because the C callback's single data pointer is
// already taken by the meter.
template <void (DecodeTimeMeter::*note)(int64_t, int64_t)>
GstPadProbeReturn on_buffer(GstPad *, GstPadProbeInfo *info, gpointer data) {
  GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  if (buffer != nullptr && GST_BUFFER_PTS_IS_VALID(buffer)) {
    auto &meter = **static_cast<std::shared_ptr<DecodeTimeMeter> *>(data);
    (meter.*note)(static_cast<int64_t>(GST_BUFFER_PTS(buffer)), g_get_monotonic_time() * 1000);
  }
  return GST_PAD_PROBE_OK;
}

template <void (DecodeTimeMeter::*note)(int64_t, int64_t)>
void probe_pad(GstElement *decoder, const char *pad_name, const std::shared_ptr<DecodeTimeMeter> &meter) {
  GstPad *pad = gst_element_get_static_pad(decoder, pad_name);
  if (pad == nullptr) return;
  // Each probe gets its own heap-held shared_ptr, deleted by the destroy notify when the probe
  // goes.
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, on_buffer<note>, new std::shared_ptr<DecodeTimeMeter>(meter),
                    [](gpointer data) { delete static_cast<std::shared_ptr<DecodeTimeMeter> *>(data); });
  gst_object_unref(pad);
}

}  // namespace

std::shared_ptr<DecodeTimeMeter> DecodeTimeMeter::watch(GstElement *decoder) {
  auto meter = std::make_shared<DecodeTimeMeter>();
  probe_pad<&DecodeTimeMeter::frame_in>(decoder, "sink", meter);
  probe_pad<&DecodeTimeMeter::frame_out>(decoder, "src", meter);
  return meter;
}

void DecodeTimeMeter::frame_in(int64_t timestamp_ns, int64_t now_ns) {
  std::lock_guard lock(mutex_);
  // A frame sent in parts (slices) counts from its first part.
  const bool known =
      std::any_of(waiting_.begin(), waiting_.end(), [&](const auto &frame) { return frame.first == timestamp_ns; });
  if (known) return;
  waiting_.emplace_back(timestamp_ns, now_ns);
  // The oldest goes first: a 33rd waiting frame pushes out the first.
  if (waiting_.size() > kRememberedFrames) waiting_.pop_front();
}

void DecodeTimeMeter::frame_out(int64_t timestamp_ns, int64_t now_ns) {
  std::lock_guard lock(mutex_);
  const auto found =
      std::find_if(waiting_.begin(), waiting_.end(), [&](const auto &frame) { return frame.first == timestamp_ns; });
  // A frame with no remembered entry is left out of both totals, so time and count stay in step.
  if (found == waiting_.end()) return;
  // In at 20 ms and out at 35 ms adds 0.015 s; a negative span counts as zero.
  totals_.decode_seconds += static_cast<double>(std::max<int64_t>(now_ns - found->second, 0)) / 1e9;
  ++totals_.frames;
  // The decoders here put frames out in the order they came in (WebRTC's
  // profiles have no reordered frames), so whatever went in before it and is
  // still waiting was dropped.
  waiting_.erase(waiting_.begin(), found + 1);
}

DecodeTimeMeter::Totals DecodeTimeMeter::totals() const {
  std::lock_guard lock(mutex_);
  return totals_;
}

}  // namespace plumo::gst
