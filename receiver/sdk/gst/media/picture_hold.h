// Holds decoded pictures back on their way to the screen, so that the
// picture can wait for sound that reaches the ear later than it does. Each
// picture leaves a set time after it was decoded: the pictures keep their
// spacing and none is dropped for a newer one.
//
// The wait runs on the thread of a queue, so that the decoder goes on with
// the next picture meanwhile; a wait on the decoder's own thread would push
// every later picture back by the hold again. That queue is linked in only
// while a hold is set: with nothing held (nearly always) the decoder hands
// each picture straight to the video sink, with no thread hand-over. The
// path is switched on the decoder's thread, between two pictures, and the
// queue is taken out only once every picture in it has reached the sink, so
// that none is lost or overtaken.
//
// Thread-safe: the hold is set from any thread; the probes run on the
// decoder's and the queue's streaming threads. stop() lets a held picture go
// at once, so that stopping the pipeline never waits for one; a flush throws
// it away at once.
#ifndef PLUMO_RECEIVER_SDK_GST_MEDIA_PICTURE_HOLD_H
#define PLUMO_RECEIVER_SDK_GST_MEDIA_PICTURE_HOLD_H

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/gobject_ptr.h"

namespace plumo::gst {

class PictureHold : public std::enable_shared_from_this<PictureHold> {
 public:
  // A hold between `upstream` and `downstream`, which are linked and in
  // `bin`; its queue goes into the bin, unlinked. Null when there is no
  // queue element.
  static std::shared_ptr<PictureHold> attach(GstBin *bin, GstElement *upstream, GstElement *downstream);

  void set_hold(std::chrono::milliseconds hold);
  // Lets every held picture go and holds none from now on: before stopping the pipeline.
  void stop();

 private:
  PictureHold(GstPad *upstream, GstPad *downstream, GstElement *queue);

  // Decoder's thread: before a picture goes on, while a switch is due.
  static GstPadProbeReturn on_upstream_picture(GstPad *pad, GstPadProbeInfo *info, gpointer hold);
  // Decoder's thread (pictures, flushes from any): at the queue's entry.
  static GstPadProbeReturn on_entering(GstPad *pad, GstPadProbeInfo *info, gpointer hold);
  // Queue's thread: at its exit.
  static GstPadProbeReturn on_leaving(GstPad *pad, GstPadProbeInfo *info, gpointer hold);
  // Queue's thread, inside the sink's stream lock: a picture that came through the queue.
  static GstPadProbeReturn on_arrived(GstPad *pad, GstPadProbeInfo *info, gpointer hold);

  // True once the path suits the hold (or the hold is stopped).
  bool suit_path_to_hold();
  void link_through_queue();
  void link_direct();
  void add_probe(GstPad *pad, GstPadProbeType type, GstPadProbeCallback callback, gulong *id = nullptr);
  // False when a flush came meanwhile: the picture is to be dropped.
  bool wait_until_due(GstBuffer *picture);

  const GObjectPtr<GstPad> upstream_;
  const GObjectPtr<GstPad> downstream_;
  const GObjectPtr<GstPad> queue_sink_;
  const GObjectPtr<GstPad> queue_src_;

  // Lock order: the downstream pad's stream lock, then mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::milliseconds hold_{0};  // guarded
  bool stopped_ = false;               // guarded
  bool flushing_ = false;              // guarded
  bool switch_due_ = false;            // guarded: the upstream probe is in place
  bool through_queue_ = false;         // guarded; changed on the decoder's thread only
  uint64_t entered_ = 0;               // guarded: pictures into the queue since linked in
  uint64_t arrived_ = 0;               // guarded: of those, pictures at the sink
  gulong arrival_probe_ = 0;           // guarded
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_MEDIA_PICTURE_HOLD_H
