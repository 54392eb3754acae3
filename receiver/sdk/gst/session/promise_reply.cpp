/*
 * Wraps a C++ handler in a promise's change callback. The handler moves to the heap, is called
 * when the promise changes state, and is deleted by the promise's destroy notify.
 */
#include "receiver/sdk/gst/session/promise_reply.h"

namespace plumo::gst {

GstPromise *promise_with_handler(PromiseHandler handler) {
  return gst_promise_new_with_change_func(
      [](GstPromise *promise, gpointer data) {
        const auto &handle = *static_cast<PromiseHandler *>(data);
        if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) {
          handle(nullptr, nullptr);
          return;
        }
        // The reply still belongs to the promise, while the error fetched below is a copy freed
        // after the call; a handler must not keep either pointer.
        const GstStructure *reply = gst_promise_get_reply(promise);
        GError *error = nullptr;
        if (reply != nullptr && gst_structure_has_field(reply, "error")) {
          gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        }
        handle(reply, error);
        if (error != nullptr) g_error_free(error);
      },
      new PromiseHandler(std::move(handler)), [](gpointer data) { delete static_cast<PromiseHandler *>(data); });
}

}  // namespace plumo::gst
