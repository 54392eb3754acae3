// The statistics panel's figures read back from a receiver on the real stack:
// what the panel shows must come from webrtcbin's report and the frame path,
// not from defaults.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "loopback_session.h"

namespace plumo::testing {
namespace {

using namespace std::chrono_literals;

class StatisticsReader {
 public:
  explicit StatisticsReader(PlumoReceiver &receiver) : receiver_(receiver) {}
  // Asks for the figures and waits for them.
  std::optional<nlohmann::json> read() {
    {
      std::lock_guard lock(mutex_);
      figures_.reset();
    }
    receiver_.read_statistics([this](const std::string &json) {
      std::lock_guard lock(mutex_);
      figures_ = nlohmann::json::parse(json);
    });
    wait_until(
        [this] {
          std::lock_guard lock(mutex_);
          return figures_.has_value();
        },
        20s);
    std::lock_guard lock(mutex_);
    return figures_;
  }

 private:
  PlumoReceiver &receiver_;
  std::mutex mutex_;
  std::optional<nlohmann::json> figures_;
};

TEST(LoopbackStatistics, ReadsBackTheFiguresOfTheRealStack) {
  LoopbackSession session(SentVideoCodec::kVp8);
  session.layer->present_each_frame(0ms);
  ASSERT_TRUE(wait_until([&] { return session.layer->decoded_frames() >= 30; }, 20s));
  StatisticsReader reader(*session.receiver);
  std::optional<nlohmann::json> figures;
  // The report carries the media once the first frames have left the buffers.
  EXPECT_TRUE(wait_until(
      [&] {
        figures = reader.read();
        return figures && figures->is_object() && (*figures)["framesReceived"].get<double>() > 0 &&
               (*figures)["framesShown"].get<double>() > 0 && !(*figures)["candidatePair"].get<std::string>().empty();
      },
      30s))
      << (figures ? figures->dump() : "no figures");
  ASSERT_TRUE(figures && figures->is_object());
  const auto &f = *figures;
  EXPECT_EQ(f["codec"], "VP8");
  EXPECT_EQ(f["width"], 320);
  EXPECT_EQ(f["height"], 240);
  EXPECT_GT(f["framesDecoded"].get<double>(), 0);
  EXPECT_LE(f["framesShown"].get<double>(), f["framesDecoded"].get<double>());
  EXPECT_GT(f["packetsReceived"].get<double>(), 0);
  EXPECT_GT(f["bytesReceived"].get<double>(), 0);
  EXPECT_GE(f["videoJitterBufferDelay"].get<double>(), 0);
  EXPECT_GE(f["totalDisplayTime"].get<double>(), 0);
  // The decoder was timed on the frames it put out, each well under a second.
  const double timed_frames = f["framesDecodeTimed"].get<double>();
  EXPECT_GT(timed_frames, 0);
  EXPECT_GT(f["totalDecodeTime"].get<double>(), 0);
  EXPECT_LT(f["totalDecodeTime"].get<double>(), timed_frames);
  // Both ends gather on loopback only, over IPv4 or IPv6.
  const std::string pair = f["candidatePair"];
  EXPECT_TRUE(pair.find("127.0.0.1") != std::string::npos || pair.find("::1") != std::string::npos) << pair;
  // Totals only grow.
  const auto later = reader.read();
  ASSERT_TRUE(later && later->is_object());
  EXPECT_GE((*later)["framesReceived"].get<double>(), f["framesReceived"].get<double>());
  EXPECT_GT((*later)["timestampMs"].get<double>(), f["timestampMs"].get<double>());
  std::cerr << "statistics read back: " << later->dump() << "\n";
}

}  // namespace
}  // namespace plumo::testing
