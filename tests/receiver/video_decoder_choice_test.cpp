// Which decoder an incoming video stream gets, against the real GStreamer
// registry with stand-ins for hardware decoders: a hardware decoder that
// opens, else the next one, else the codec's software decoder, and the reason
// that the receiver logs.
#include "receiver/sdk/gst/media/video_decoder_choice.h"

#include <gtest/gtest.h>

#include "stand_in_hardware_decoders.h"

namespace plumo::gst {
namespace {

using testing::StandInDecoder;
using testing::StandInHardwareDecoders;

constexpr VideoCodecDecoders kH264{"H264", "video/x-h264", "avdec_h264"};
constexpr VideoCodecDecoders kVp8{"VP8", "video/x-vp8", "vp8dec"};

struct Case {
  const char *name;
  VideoCodecDecoders codec;
  std::vector<StandInDecoder> hardware;
  const char *chosen;
  const char *reason;
};

TEST(VideoDecoderChoice, HardwareThatOpensElseTheNextElseSoftwareWithTheReason) {
  const std::vector<Case> cases = {
      {"no hardware decoder", kH264, {}, "avdec_h264", "software: no hardware decoder for H264"},
      {"one fails to open",
       kH264,
       {{"vah264dec", "video/x-h264", false}},
       "avdec_h264",
       "software: vah264dec failed to open"},
      {"every one that failed is named",
       kH264,
       {{"vah264dec", "video/x-h264", false}, {"v4l2slh264dec", "video/x-h264", false, GST_RANK_PRIMARY}},
       "avdec_h264",
       "software: vah264dec, v4l2slh264dec failed to open"},
      {"the next hardware one after a failure",
       kH264,
       {{"vah264dec", "video/x-h264", false}, {"v4l2slh264dec", "video/x-h264", true, GST_RANK_PRIMARY}},
       "v4l2slh264dec",
       "hardware; vah264dec failed to open"},
      {"hardware that opens", kH264, {{"vah264dec", "video/x-h264", true}}, "vah264dec", "hardware"},
      {"the higher rank first, whatever the name",
       kH264,
       {{"v4l2h264dec", "video/x-h264", true, GST_RANK_PRIMARY}, {"vah264dec", "video/x-h264", true}},
       "vah264dec",
       "hardware"},
      {"another codec's hardware decoder",
       kH264,
       {{"vavp8dec", "video/x-vp8", true}},
       "avdec_h264",
       "software: no hardware decoder for H264"},
      {"rank none is never chosen",
       kH264,
       {{"vah264dec", "video/x-h264", true, GST_RANK_NONE}},
       "avdec_h264",
       "software: no hardware decoder for H264"},
      {"VP8 falls back to its own software decoder",
       kVp8,
       {{"vavp8dec", "video/x-vp8", false}},
       "vp8dec",
       "software: vavp8dec failed to open"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Has to exist before the decoder is chosen, and lasts for one case only, as several cases use
    // the same names.
    StandInHardwareDecoders hardware(c.hardware);
    const auto chosen = open_video_decoder(c.codec);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->factory, c.chosen);
    EXPECT_EQ(chosen->reason, c.reason);
    // Looks at the element itself, since the reported name alone could differ from what was made.
    // The factory is borrowed and not unreferenced.
    GstElementFactory *factory = gst_element_get_factory(chosen->element);
    EXPECT_STREQ(GST_OBJECT_NAME(factory), c.chosen);
    EXPECT_EQ(GST_STATE(chosen->element), GST_STATE_READY) << "handed over open";
    // GStreamer requires an element to be back in the NULL state before its last reference goes.
    gst_element_set_state(chosen->element, GST_STATE_NULL);
    // Sinking turns a floating reference into an owned one without raising the count, so the unref
    // then gives up that very reference.
    gst_object_unref(gst_object_ref_sink(chosen->element));
  }
}

// Both ways out are closed: the one hardware decoder fails to open, and the software name matches
// no factory.
TEST(VideoDecoderChoice, NoneWhenNotEvenTheSoftwareDecoderOpens) {
  StandInHardwareDecoders hardware({{"vah264dec", "video/x-h264", false}});
  EXPECT_FALSE(open_video_decoder({"H264", "video/x-h264", "no_such_decoder"}).has_value());
}

}  // namespace
}  // namespace plumo::gst
