// A receiver on a machine whose hardware video decoders are listed but fail
// to open, or open and then refuse the stream (its size at the caps, or
// its first frame), or are absent, still shows the
// phone's picture through the software decoder; and it says which decoder it
// took and why, once per choice.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "log_capture.h"
#include "loopback_session.h"
#include "stand_in_hardware_decoders.h"

namespace plumo::testing {
namespace {

using namespace std::chrono_literals;

struct FallbackCase {
  const char *name;
  SentVideoCodec codec;
  std::vector<StandInDecoder> hardware;
  std::vector<std::string> choices_logged;
};

class DecoderFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(DecoderFallback, ShowsThePictureInSoftwareAndLogsEachChoice) {
  StandInHardwareDecoders hardware(GetParam().hardware);
  LogCapture log;
  LoopbackSession session(GetParam().codec);
  // Generous: the sanitizer trees run this too, where the first stream of a
  // process took over 20 s on a loaded machine.
  EXPECT_TRUE(wait_until([&] { return session.layer->decoded_frames() >= 30; }, 90s));
  EXPECT_EQ(session.layer->last_size(), std::make_pair(320, 240));
  EXPECT_EQ(log.starting_with("[PlumoReceiver] Video decoder "), GetParam().choices_logged);
  if (HasFailure()) {
    for (const auto &line : log.lines()) std::cerr << line << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Machines, DecoderFallback,
    ::testing::Values(
        FallbackCase{"H264HardwareFailsToOpen",
                     SentVideoCodec::kH264,
                     {{"vah264dec", "video/x-h264", false}, {"v4l2slh264dec", "video/x-h264", false, GST_RANK_PRIMARY}},
                     {"[PlumoReceiver] Video decoder avdec_h264 (software: vah264dec, v4l2slh264dec failed to open)"}},
        FallbackCase{"Vp8HardwareFailsToOpen",
                     SentVideoCodec::kVp8,
                     {{"vavp8dec", "video/x-vp8", false}},
                     {"[PlumoReceiver] Video decoder vp8dec (software: vavp8dec failed to open)"}},
        FallbackCase{"H264HardwareRefusesTheStream",
                     SentVideoCodec::kH264,
                     {{"vah264dec", "video/x-h264", true}},
                     {"[PlumoReceiver] Video decoder vah264dec (hardware)",
                      "[PlumoReceiver] Video decoder avdec_h264 (software: vah264dec failed on the stream)"}},
        FallbackCase{"H264HardwareCannotTakeTheSize",
                     SentVideoCodec::kH264,
                     {{"vah264dec", "video/x-h264,width=(int)[16,160]", true}},
                     {"[PlumoReceiver] Video decoder vah264dec (hardware)",
                      "[PlumoReceiver] Video decoder avdec_h264 (software: vah264dec failed on the stream)"}},
        FallbackCase{"H264HardwareAbsent",
                     SentVideoCodec::kH264,
                     {},
                     {"[PlumoReceiver] Video decoder avdec_h264 (software: no hardware decoder for H264)"}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plumo::testing
