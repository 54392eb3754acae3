// Owning pointer for GObject-derived instances (elements, pads, agents), so
// that an unref cannot be forgotten on any path.
#ifndef PLUMO_RECEIVER_SDK_GST_GOBJECT_PTR_H
#define PLUMO_RECEIVER_SDK_GST_GOBJECT_PTR_H

#include <glib-object.h>

#include <memory>

namespace plumo::gst {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_GOBJECT_PTR_H
