// Asks again for lost video packets. webrtcbin turns a jitter buffer's
// retransmission requests (NACKs) on only when it can tie the stream to a
// transceiver through the SSRC lines of the remote description, which fails
// for the bundled streams here: a lost video packet was never asked for
// again, whatever the codec. This turns them on for every video jitter
// buffer, once its first packet tells which media it carries; audio keeps
// concealing its losses instead.
//
// A packet is asked for again only once a later one shows it missing, as a
// browser does, never because the next one is later than the stream's pace
// led the jitter buffer to expect: a phone's encoder that pauses (a large
// key frame, a busy CPU) would otherwise have the first packet after the
// pause given up for lost when it comes, and with it that frame and every
// frame up to a new key frame, which the sender is then asked for.
#ifndef PLUMO_RECEIVER_SDK_GST_CODECS_VIDEO_RETRANSMISSION_H
#define PLUMO_RECEIVER_SDK_GST_CODECS_VIDEO_RETRANSMISSION_H

#include <gst/gst.h>

namespace plumo::gst {

// Call when the jitter buffer is made, before media flows.
void retransmit_lost_video(GstElement *jitter_buffer);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_CODECS_VIDEO_RETRANSMISSION_H
