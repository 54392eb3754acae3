// Holds decoded pictures back on their way to the screen, so that the
// picture can wait for sound that reaches the ear later than it does. Each
// picture leaves a set time after it was decoded: the pictures keep their
// spacing and none is dropped for a newer one, and with no hold they pass at
// once. The wait runs on the thread of a queue in front of the video sink,
// so the decoder goes on with the next picture meanwhile.
//
// Thread-safe: the hold is set from any thread; the queue's probes run on its
// streaming threads. Stopping the pipeline waits for a held picture to leave,
// so the hold is kept short.
#ifndef PLUMO_RECEIVER_SDK_GST_PICTURE_HOLD_H
#define PLUMO_RECEIVER_SDK_GST_PICTURE_HOLD_H

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace plumo::gst {

class PictureHold {
 public:
  // A queue (floating reference) that holds pictures back as the returned
  // hold says; its probes keep the hold alive for as long as they may run.
  static GstElement *make_queue(std::shared_ptr<PictureHold> *hold);

  void set_hold(std::chrono::milliseconds hold);

 private:
  static GstPadProbeReturn on_decoded(GstPad *pad, GstPadProbeInfo *info, gpointer self);
  static GstPadProbeReturn on_leaving(GstPad *pad, GstPadProbeInfo *info, gpointer self);
  void wait_until_due(GstBuffer *picture);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::milliseconds hold_{0};  // guarded
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_PICTURE_HOLD_H
