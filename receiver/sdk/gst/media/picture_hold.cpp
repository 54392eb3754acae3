#include "receiver/sdk/gst/media/picture_hold.h"

namespace plumo::gst {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Marks a picture with when it entered the queue, in steady-clock ns.
GstCaps *decoded_at_caps() {
  static GstCaps *caps = gst_caps_new_empty_simple("timestamp/x-plumo-decoded-at");
  return caps;
}

// Probes see the hold only while it lives; its owner may drop it while the
// pipeline still runs.
std::shared_ptr<PictureHold> hold_of(gpointer data) { return static_cast<std::weak_ptr<PictureHold> *>(data)->lock(); }

GstPad *static_pad(GstElement *element, const char *name) { return gst_element_get_static_pad(element, name); }

// The same pictures go on to the same sink: nothing upstream needs to
// negotiate afresh (which would stall the decoder behind a held picture).
void relink(GstPad *source, GstPad *sink) { gst_pad_link_full(source, sink, GST_PAD_LINK_CHECK_NO_RECONFIGURE); }

}  // namespace

std::shared_ptr<PictureHold> PictureHold::attach(GstBin *bin, GstElement *upstream, GstElement *downstream) {
  GstElement *queue = gst_element_factory_make("queue", nullptr);
  if (queue == nullptr) return nullptr;
  // Holds at most the pictures of the longest hold; nothing is dropped here
  // (the sink behind keeps only the newest).
  g_object_set(queue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time", GST_SECOND, nullptr);
  gst_bin_add(bin, queue);
  gst_element_sync_state_with_parent(queue);
  std::shared_ptr<PictureHold> hold(
      new PictureHold(static_pad(upstream, "src"), static_pad(downstream, "sink"), queue));
  // A flush stop sent to a pad (not pushed by its peer) comes as a downstream event only.
  hold->add_probe(hold->queue_sink_.get(),
                  static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH |
                                               GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                  on_entering);
  hold->add_probe(hold->queue_src_.get(), GST_PAD_PROBE_TYPE_BUFFER, on_leaving);
  return hold;
}

PictureHold::PictureHold(GstPad *upstream, GstPad *downstream, GstElement *queue)
    : upstream_(upstream),
      downstream_(downstream),
      queue_sink_(static_pad(queue, "sink")),
      queue_src_(static_pad(queue, "src")) {}

void PictureHold::add_probe(GstPad *pad, GstPadProbeType type, GstPadProbeCallback callback, gulong *id) {
  const gulong added = gst_pad_add_probe(pad, type, callback, new std::weak_ptr<PictureHold>(weak_from_this()),
                                         [](gpointer data) { delete static_cast<std::weak_ptr<PictureHold> *>(data); });
  if (id != nullptr) *id = added;
}

void PictureHold::set_hold(milliseconds hold) {
  bool switch_now_due = false;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    hold_ = hold;
    switch_now_due = !switch_due_ && (hold > milliseconds(0)) != through_queue_;
    switch_due_ = switch_due_ || switch_now_due;
  }
  changed_.notify_all();
  if (switch_now_due) add_probe(upstream_.get(), GST_PAD_PROBE_TYPE_BUFFER, on_upstream_picture);
}

void PictureHold::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    hold_ = milliseconds(0);
  }
  changed_.notify_all();
}

GstPadProbeReturn PictureHold::on_upstream_picture(GstPad *, GstPadProbeInfo *, gpointer data) {
  const auto self = hold_of(data);
  // The picture goes on by the new link: the pad looks up its peer after its probes.
  return self == nullptr || self->suit_path_to_hold() ? GST_PAD_PROBE_REMOVE : GST_PAD_PROBE_OK;
}

bool PictureHold::suit_path_to_hold() {
  // While this is held, no picture from the queue is on its way into the sink.
  GST_PAD_STREAM_LOCK(downstream_.get());
  bool suited = true;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) {
      // Leaves the path as it is: the pipeline is stopping.
    } else if (hold_ > milliseconds(0) && !through_queue_) {
      link_through_queue();
    } else if (hold_ == milliseconds(0) && through_queue_) {
      // Pictures still in the queue leave at once now; the next picture looks again.
      suited = entered_ == arrived_;
      if (suited) link_direct();
    }
    if (suited) switch_due_ = false;
  }
  GST_PAD_STREAM_UNLOCK(downstream_.get());
  return suited;
}

void PictureHold::link_through_queue() {
  gst_pad_unlink(upstream_.get(), downstream_.get());
  relink(queue_src_.get(), downstream_.get());
  relink(upstream_.get(), queue_sink_.get());
  entered_ = arrived_ = 0;
  add_probe(downstream_.get(), GST_PAD_PROBE_TYPE_BUFFER, on_arrived, &arrival_probe_);
  through_queue_ = true;
}

void PictureHold::link_direct() {
  gst_pad_remove_probe(downstream_.get(), arrival_probe_);
  gst_pad_unlink(upstream_.get(), queue_sink_.get());
  gst_pad_unlink(queue_src_.get(), downstream_.get());
  // The stream's events (format, segment) go to the sink again before the next picture.
  relink(upstream_.get(), downstream_.get());
  through_queue_ = false;
}

GstPadProbeReturn PictureHold::on_entering(GstPad *, GstPadProbeInfo *info, gpointer data) {
  const auto self = hold_of(data);
  if (self == nullptr) return GST_PAD_PROBE_OK;
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
    GstBuffer *picture = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch());
    gst_buffer_add_reference_timestamp_meta(picture, decoded_at_caps(), static_cast<GstClockTime>(now.count()),
                                            GST_CLOCK_TIME_NONE);
    GST_PAD_PROBE_INFO_DATA(info) = picture;
    std::lock_guard lock(self->mutex_);
    ++self->entered_;
    return GST_PAD_PROBE_OK;
  }
  const GstEventType event = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
  if (event != GST_EVENT_FLUSH_START && event != GST_EVENT_FLUSH_STOP) return GST_PAD_PROBE_OK;
  {
    std::lock_guard lock(self->mutex_);
    self->flushing_ = event == GST_EVENT_FLUSH_START;
    // The queue throws away what it holds; a picture on its way out has gone by now.
    if (event == GST_EVENT_FLUSH_STOP) self->entered_ = self->arrived_;
  }
  self->changed_.notify_all();
  return GST_PAD_PROBE_OK;
}

GstPadProbeReturn PictureHold::on_leaving(GstPad *, GstPadProbeInfo *info, gpointer data) {
  const auto self = hold_of(data);
  if (self == nullptr) return GST_PAD_PROBE_OK;
  // A flush throws away what the queue held, this picture too.
  return self->wait_until_due(GST_PAD_PROBE_INFO_BUFFER(info)) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

GstPadProbeReturn PictureHold::on_arrived(GstPad *, GstPadProbeInfo *, gpointer data) {
  if (const auto self = hold_of(data)) {
    std::lock_guard lock(self->mutex_);
    ++self->arrived_;
  }
  return GST_PAD_PROBE_OK;
}

bool PictureHold::wait_until_due(GstBuffer *picture) {
  GstReferenceTimestampMeta *meta = gst_buffer_get_reference_timestamp_meta(picture, decoded_at_caps());
  std::unique_lock lock(mutex_);
  if (meta == nullptr) return !flushing_;
  const Clock::time_point decoded_at{std::chrono::nanoseconds(meta->timestamp)};
  // The hold may change while a picture waits; it then leaves by the new one.
  while (!flushing_ && Clock::now() < decoded_at + hold_) changed_.wait_until(lock, decoded_at + hold_);
  return !flushing_;
}

}  // namespace plumo::gst
