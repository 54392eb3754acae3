// Owning pointer for GObject instances (widgets, elements, pads, agents), so
// that an unref cannot be forgotten on any path. The host and the receiver
// both hold GObjects; this is the one wrapper they share.
#ifndef PLUMO_COMMON_GOBJECT_PTR_H
#define PLUMO_COMMON_GOBJECT_PTR_H

#include <glib-object.h>

#include <memory>

namespace plumo {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace plumo

#endif  // PLUMO_COMMON_GOBJECT_PTR_H
