/*
 * Passes each decoded sample from an appsink to the renderers registered at that moment. The
 * callback set by connect pulls the sample and calls deliver, which collects the live renderers
 * under the mutex and calls them after releasing it.
 */
#include "receiver/sdk/gst/media/gst_video_track.h"

#include <gst/video/video.h>

#include <algorithm>

#include "receiver/sdk/gst/media/gst_video_frame.h"

namespace plumo::gst {

void GstVideoTrack::add_renderer(std::weak_ptr<sdk::VideoRenderer> renderer) {
  auto strong = renderer.lock();
  if (!strong) return;
  std::lock_guard lock(mutex_);
  // The raw pointer is only a key to compare, so an entry can be removed even after its renderer
  // has died.
  renderers_.emplace_back(strong.get(), std::move(renderer));
  last_size_ = {0, 0};  // the new renderer learns the size with the next frame
}

void GstVideoTrack::remove_renderer(const sdk::VideoRenderer *renderer) {
  std::lock_guard lock(mutex_);
  std::erase_if(renderers_, [renderer](const auto &entry) { return entry.first == renderer; });
}

void GstVideoTrack::connect(GstAppSink *sink) {
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = [](GstAppSink *appsink, gpointer self) {
    GstSample *sample = gst_app_sink_pull_sample(appsink);
    if (sample == nullptr) return GST_FLOW_OK;
    (*static_cast<std::shared_ptr<GstVideoTrack> *>(self))->deliver(sample);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
  };
  // shared_from_this needs the track to be owned by a shared_ptr already.
  gst_app_sink_set_callbacks(sink, &callbacks, new std::shared_ptr<GstVideoTrack>(shared_from_this()),
                             [](gpointer self) { delete static_cast<std::shared_ptr<GstVideoTrack> *>(self); });
}

void GstVideoTrack::deliver(GstSample *sample) {
  GstVideoInfo info;
  GstCaps *caps = gst_sample_get_caps(sample);
  if (caps == nullptr || !gst_video_info_from_caps(&info, caps)) return;
  const GstVideoFrame frame(sample, info);
  const std::pair size{frame.width(), frame.height()};
  std::vector<std::shared_ptr<sdk::VideoRenderer>> targets;
  bool resized = false;
  {
    std::lock_guard lock(mutex_);
    for (const auto &entry : renderers_) {
      // The strong reference keeps the renderer alive through the calls made after unlocking.
      if (auto renderer = entry.second.lock()) targets.push_back(std::move(renderer));
    }
    // A change from 640x480 to 1280x720 sets this once; after add_renderer's reset, all renderers
    // hear the size again.
    resized = size != last_size_;
    last_size_ = size;
  }
  // With the mutex free, a renderer may add or remove renderers from within these calls.
  for (const auto &renderer : targets) {
    if (resized) renderer->set_size(size.first, size.second);
    renderer->render_frame(frame);
  }
}

}  // namespace plumo::gst
