// Owning pointer for GObject instances, so that an unref cannot be forgotten.
#pragma once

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
