// GstPromise with a C++ handler for its reply. The handler runs on the thread
// that answers the promise (webrtcbin's), with the reply structure or null
// when the promise was interrupted or expired, and with the GError the reply
// carries, if any.
#ifndef PLUMO_RECEIVER_SDK_GST_SESSION_PROMISE_REPLY_H
#define PLUMO_RECEIVER_SDK_GST_SESSION_PROMISE_REPLY_H

#include <gst/gst.h>

#include <functional>

namespace plumo::gst {

using PromiseHandler = std::function<void(const GstStructure *reply, const GError *error)>;

GstPromise *promise_with_handler(PromiseHandler handler);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_SESSION_PROMISE_REPLY_H
