/*
 * Stamps each picture with the time as it enters a queue, and blocks the queue's own thread at the
 * exit until that time plus the hold has passed. The stamp travels on the buffer, so the two
 * probes share no list of pictures, only hold_, which mutex_ guards and set_hold may change during
 * a wait.
 */
#include "picture_hold.h"

namespace plumo::gst {
namespace {

using Clock = std::chrono::steady_clock;

// Marks a picture with when it entered the queue, in steady-clock ns.
GstCaps *decoded_at_caps() {
  static GstCaps *caps = gst_caps_new_empty_simple("timestamp/x-plumo-decoded-at");
  return caps;
}

std::shared_ptr<PictureHold> &hold_of(gpointer data) { return *static_cast<std::shared_ptr<PictureHold> *>(data); }

// Each probe owns a heap copy of the shared_ptr, which GStreamer deletes through the destroy
// callback when the probe goes.
void add_probe(GstElement *queue, const char *pad_name, GstPadProbeType type, GstPadProbeCallback callback,
               const std::shared_ptr<PictureHold> &hold) {
  GstPad *pad = gst_element_get_static_pad(queue, pad_name);
  gst_pad_add_probe(pad, type, callback, new std::shared_ptr<PictureHold>(hold),
                    [](gpointer data) { delete static_cast<std::shared_ptr<PictureHold> *>(data); });
  gst_object_unref(pad);
}

}  // namespace

GstElement *PictureHold::make_queue(std::shared_ptr<PictureHold> *hold) {
  GstElement *queue = gst_element_factory_make("queue", nullptr);
  if (queue == nullptr) return nullptr;
  // Holds at most the pictures of the longest hold; nothing is dropped here
  // (the sink behind keeps only the newest).
  g_object_set(queue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time", GST_SECOND, nullptr);
  *hold = std::shared_ptr<PictureHold>(new PictureHold());
  add_probe(queue, "sink", GST_PAD_PROBE_TYPE_BUFFER, on_decoded, *hold);
  add_probe(queue, "src", GST_PAD_PROBE_TYPE_BUFFER, on_leaving, *hold);
  return queue;
}

void PictureHold::set_hold(std::chrono::milliseconds hold) {
  {
    std::lock_guard lock(mutex_);
    hold_ = hold;
  }
  changed_.notify_all();
}

GstPadProbeReturn PictureHold::on_decoded(GstPad *, GstPadProbeInfo *info, gpointer) {
  // Adding a meta needs a writable buffer. make_writable takes over the probe's reference and may
  // return a copy, so the result has to go back into the info below.
  GstBuffer *picture = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch());
  gst_buffer_add_reference_timestamp_meta(picture, decoded_at_caps(), static_cast<GstClockTime>(now.count()),
                                          GST_CLOCK_TIME_NONE);
  GST_PAD_PROBE_INFO_DATA(info) = picture;
  return GST_PAD_PROBE_OK;
}

GstPadProbeReturn PictureHold::on_leaving(GstPad *, GstPadProbeInfo *info, gpointer self) {
  hold_of(self)->wait_until_due(GST_PAD_PROBE_INFO_BUFFER(info));
  return GST_PAD_PROBE_OK;
}

void PictureHold::wait_until_due(GstBuffer *picture) {
  GstReferenceTimestampMeta *meta = gst_buffer_get_reference_timestamp_meta(picture, decoded_at_caps());
  if (meta == nullptr) return;
  const Clock::time_point decoded_at{std::chrono::nanoseconds(meta->timestamp)};
  // The wait releases the mutex, which lets set_hold in. A picture decoded at 1000 ms with a hold
  // of 200 is due at 1200; if the hold drops to 50 at 1100, the loop wakes, finds 1050 past and
  // lets it go. A hold of 0 never waits.
  std::unique_lock lock(mutex_);
  // The hold may change while a picture waits; it then leaves by the new one.
  while (Clock::now() < decoded_at + hold_) changed_.wait_until(lock, decoded_at + hold_);
}

}  // namespace plumo::gst
