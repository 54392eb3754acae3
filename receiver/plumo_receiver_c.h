/*
 * The C interface through which the host drives one native WebRTC receiver
 * per phone role. Every function takes and returns plain C types only, may be
 * called from any thread and returns without waiting for the work it queues;
 * results and failures of asynchronous steps reach the host only through the
 * callbacks below and the log. Texts are UTF-8 and NUL-terminated.
 */
#ifndef PLUMO_RECEIVER_C_H
#define PLUMO_RECEIVER_C_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PLUMO_RECEIVER_EXPORT __attribute__((visibility("default")))
#else
#define PLUMO_RECEIVER_EXPORT
#endif

/* Opaque handle to one receiver. plumo_receiver_create returns it holding one
 * owning reference; plumo_receiver_destroy tears the receiver down and gives
 * that reference up. The handle is not used after destroy. */
typedef struct plumo_receiver plumo_receiver;

/* The receiver's reports. Callbacks run on the WebRTC stack's own threads,
 * never hopping to the main thread, so they must be safe to call from any
 * thread. Texts passed to a callback stay valid until it returns. A null
 * function pointer leaves that handler as it was; a non-null one replaces it.
 * The record itself is read only during plumo_receiver_set_callbacks. */
typedef struct plumo_receiver_callbacks {
  /* The local offer's SDP and its type ("offer"). */
  void (*on_local_description)(const char *sdp, const char *type, void *user_data);
  /* Each locally gathered candidate; mid is "" when the candidate has none. */
  void (*on_ice_candidate)(const char *candidate, const char *mid, int32_t mline_index, void *user_data);
  /* Every ICE connection state change: "new", "checking", "connected",
   * "completed", "failed", "disconnected", "closed" or "unknown". */
  void (*on_connection_state)(const char *state, void *user_data);
  /* Every remote track added: "audio" or "video". */
  void (*on_track)(const char *kind, void *user_data);
  /* Passed back unchanged as the last argument of every callback. */
  void *user_data;
} plumo_receiver_callbacks;

/* Parses ice_servers_json (a JSON array of {"urls"|"url", "username",
 * "credential"} objects; unparsable text counts as an empty array after a log
 * line) and builds a receiver with those servers. */
PLUMO_RECEIVER_EXPORT plumo_receiver *plumo_receiver_create(const char *ice_servers_json);

/* Test-only, process-wide: receivers created after a call with a non-zero
 * value also gather ICE candidates on the loopback interface, so that a phone
 * on the same machine (127.0.0.1) is reachable. Off unless called. */
PLUMO_RECEIVER_EXPORT void plumo_receiver_set_gather_on_loopback(int32_t enabled);

/* Installs the non-null callbacks of *callbacks (never null). */
PLUMO_RECEIVER_EXPORT void plumo_receiver_set_callbacks(plumo_receiver *receiver,
                                                        const plumo_receiver_callbacks *callbacks);

/* Starts offer creation; the offer arrives through on_local_description. */
PLUMO_RECEIVER_EXPORT void plumo_receiver_create_offer(plumo_receiver *receiver);

/* Applies the phone's description. type is "offer", "pranswer", or any other
 * text, which counts as an answer. */
PLUMO_RECEIVER_EXPORT void plumo_receiver_set_remote_description(plumo_receiver *receiver, const char *sdp,
                                                                 const char *type);

/* Adds a remote candidate; a null or empty mid means no mid. */
PLUMO_RECEIVER_EXPORT void plumo_receiver_add_ice_candidate(plumo_receiver *receiver, const char *candidate,
                                                            const char *mid, int32_t mline_index);

/* Makes the window (a GtkWindow*, passed opaquely) and its web view
 * transparent and attaches the video layer beneath them. */
PLUMO_RECEIVER_EXPORT void plumo_receiver_attach_to_window(plumo_receiver *receiver, void *window);

/* Passes the clockwise angle in degrees to the video layer. */
PLUMO_RECEIVER_EXPORT void plumo_receiver_set_rotation(plumo_receiver *receiver, int32_t degrees);

/* Stores the rectangle (window content coordinates, origin bottom-left) as
 * the pending frame and applies it to the layer if one exists. */
PLUMO_RECEIVER_EXPORT void plumo_receiver_set_frame(plumo_receiver *receiver, double x, double y, double width,
                                                    double height);

/* Drops the pending frame and returns the layer to its automatic frame. */
PLUMO_RECEIVER_EXPORT void plumo_receiver_clear_frame(plumo_receiver *receiver);

/* Reads the figures of the on-screen statistics panel: on_statistics gets
 * them once, as the text of a JSON object (running totals and current
 * figures), or "null" when the receiver has no connection. It runs on the
 * WebRTC stack's thread, or at once on the caller's. */
typedef void (*plumo_receiver_statistics_callback)(const char *json, void *user_data);
PLUMO_RECEIVER_EXPORT void plumo_receiver_read_statistics(plumo_receiver *receiver,
                                                          plumo_receiver_statistics_callback on_statistics,
                                                          void *user_data);

/* Tears the receiver down and gives up the handle's reference. Returns at
 * once: no callback runs after it returns, and the connection is stopped
 * (its threads joined) on a teardown thread of the process. */
PLUMO_RECEIVER_EXPORT void plumo_receiver_destroy(plumo_receiver *receiver);

/* Returns once every receiver destroyed so far is fully stopped; the host
 * calls it before it exits. */
PLUMO_RECEIVER_EXPORT void plumo_receiver_wait_for_teardowns(void);

#ifdef __cplusplus
}
#endif

#endif /* PLUMO_RECEIVER_C_H */
