// The video layer on a real GTK stage: where its widget goes, when an attach
// is told, when geometry changes apply, the frame log and dropping frames
// while the layer is busy.
// The frame log counts across the process, so CTest runs each test in a
// process of its own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "receiver/platform/gtk/display_path.h"
#include "receiver/platform/gtk/glib_main_queue.h"
#include "receiver/platform/gtk/gtk_video_stage.h"
#include "receiver/platform/gtk/plumo_video_layer.h"
#include "tests/receiver/manual_main_queue.h"
#include "tests/support/stage_window.h"
#include "tests/video/display_readback.h"

namespace plumo {
namespace {

using test::LogRecorder;
using test::Rgb;
using test::run_for;
using test::run_until;
using test::Screenshot;
using test::StageWindow;
using test::TestPicture;

// The literal sizes in the expected log lines, such as 640x480, and the tops worked out from a
// height of 480 repeat these values, so changing them means changing those too. The screenshots
// sample (320, 240), the centre.
constexpr int kStageWidth = 640, kStageHeight = 480;
constexpr Rgb kOlive{128, 128, 0};

// Looks only at direct children and matches by widget name, so it finds the first layer when a
// stage carries two. Returns null when there is none; the pointer is borrowed from the stage.
GtkWidget *layer_widget(GtkWidget *stage) {
  for (GtkWidget *child = gtk_widget_get_first_child(stage); child; child = gtk_widget_get_next_sibling(child)) {
    if (g_strcmp0(gtk_widget_get_name(child), "plumo-video-layer") == 0) return child;
  }
  return nullptr;
}

// Runs the main loop until the layer on `stage` has been laid out at the
// given top-left box.
bool layer_reaches(GtkWidget *stage, double left, double top, double width, double height) {
  // The box is measured from the top left, while set_custom_frame takes its rectangle from the
  // bottom left: {0, 0, 200, 100} on a stage 480 high is expected here at top 380, from 480 - 0 -
  // 100. The sizes are compared exactly.
  return run_until(
      [&] {
        // Looked up afresh on each pass, because the widget may not exist until the layer's queued
        // attach has run.
        GtkWidget *widget = layer_widget(stage);
        if (!widget) return false;
        const graphene_rect_t b = test::bounds_in_parent(widget);
        return b.origin.x == left && b.origin.y == top && b.size.width == width && b.size.height == height;
      },
      5000);
}

// Sends `count` frames from a thread of its own, as a decoder would.
void send_frames(PlumoVideoLayer &layer, const TestPicture &picture, int count) {
  std::thread streaming([&] {
    for (int i = 0; i < count; ++i) layer.display_frame(picture.view());
  });
  // The calling thread blocks here without running the main loop, so all `count` frames arrive
  // before any main-loop work can happen. The join also keeps the captured references valid for
  // the thread.
  streaming.join();
}

// Each test gets a fresh window. Layers that are locals of a test body are destroyed before these
// members, so the window outlives them.
class VideoLayerOnStage : public ::testing::Test {
 protected:
  StageWindow window{kStageWidth, kStageHeight, "rgb(128, 128, 0)"};
  TestPicture picture = TestPicture::quadrants(64, 36);
};

TEST_F(VideoLayerOnStage, AttachPutsTheLayerBeneathEverythingOnTheStageAndFillsIt) {
  GtkWidget *page_stand_in = gtk_label_new("page");
  // Put on the stage before the layer, so the attach has to insert its widget ahead of an existing
  // child. GTK draws children in order, which makes the first child the one beneath.
  gtk_fixed_put(GTK_FIXED(window.stage), page_stand_in, 10, 10);
  LogRecorder log;
  PlumoVideoLayer layer(std::make_shared<GlibMainQueue>());

  layer.attach_to_stage(window.video_stage);

  ASSERT_TRUE(layer_reaches(window.stage, 0, 0, kStageWidth, kStageHeight));
  EXPECT_EQ(gtk_widget_get_first_child(window.stage), layer_widget(window.stage));
  // The two sublayers are the label and the layer's own widget; the same line reads sublayers=1
  // for the empty stage in the reattach test.
  EXPECT_EQ(log.lines_containing("[PlumoVideoLayer] Attached"),
            std::vector<std::string>{"[PlumoVideoLayer] Attached to view (640x480) sublayers=2 isOpaque=1"});
}

TEST_F(VideoLayerOnStage, WidgetWorkWaitsForTheLayersOwnQueueAndRunsInOrder) {
  // This queue holds posted work until run_posted is called, so the test decides exactly when the
  // layer touches widgets.
  auto queue = std::make_shared<testing::ManualMainQueue>();
  auto layer = std::make_unique<PlumoVideoLayer>(queue);
  layer->attach_to_stage(window.video_stage);
  layer->set_custom_frame({100, 60, 300, 360});
  // Gives the main loop time to run anything wrongly scheduled on it; without this the null check
  // below would prove nothing.
  run_for(50);
  EXPECT_EQ(layer_widget(window.stage), nullptr) << "nothing runs on the main loop behind the queue's back";

  queue->run_posted();
  EXPECT_TRUE(layer_reaches(window.stage, 100, 60, 300, 360)) << "the frame set after attach applies after it";

  // Destroying the layer only posts the removal of its widget. The widget is still on the stage
  // until the queue runs, so that work must finish without the layer object, which is already gone
  // by then.
  layer.reset();
  run_for(50);
  EXPECT_NE(layer_widget(window.stage), nullptr);
  queue->run_posted();
  EXPECT_EQ(layer_widget(window.stage), nullptr);
}

// An attach and the stage it is given: only a live GtkFixed takes the layer.
struct AttachCase {
  const char *name;
  // Builds the stage when the case runs, since the fixture's window is not known to the table
  // itself; each case uses whichever argument it needs.
  std::function<std::shared_ptr<VideoStage>(StageWindow &window, GtkWidget *not_a_stage)> stage;
  // Whether the attach should succeed, and so whether the callback should be called.
  bool taken;
};

TEST_F(VideoLayerOnStage, AnAttachIsToldOnlyOnceTheLayerStandsOnItsStage) {
  // A new widget has a floating reference; sinking it makes the test an owner, so the label lives
  // through all the cases until the unref at the end.
  GtkWidget *not_a_stage = g_object_ref_sink(gtk_label_new("page"));
  const std::vector<AttachCase> cases = {
      {"the window's stage", [](StageWindow &w, GtkWidget *) { return w.video_stage; }, true},
      {"a stage whose widget is gone",
       [](StageWindow &, GtkWidget *) {
         // Owned by the test only while the stage is built around it; the unref then gives that
         // reference up before the stage is handed to the layer.
         GtkWidget *fixed = g_object_ref_sink(gtk_fixed_new());
         auto stage = std::make_shared<GtkVideoStage>(fixed);
         g_object_unref(fixed);
         return stage;
       },
       false},
      {"a widget that is no GtkFixed",
       [](StageWindow &, GtkWidget *label) { return std::make_shared<GtkVideoStage>(label); }, false},
      {"a stage of no GTK window", [](StageWindow &, GtkWidget *) { return std::make_shared<VideoStage>(); }, false},
  };
  for (const AttachCase &c : cases) {
    SCOPED_TRACE(c.name);
    auto queue = std::make_shared<testing::ManualMainQueue>();
    auto layer = std::make_unique<PlumoVideoLayer>(queue);
    // Whether the layer's widget stood on the window's stage each time an attach was told.
    std::vector<bool> told;
    // Recording a value per call checks two things at once: the widget must already be in place
    // when the callback runs, and a second call would leave two entries and fail the comparison.
    layer->set_attached_callback([&] { told.push_back(layer_widget(window.stage) != nullptr); });
    layer->attach_to_stage(c.stage(window, not_a_stage));
    EXPECT_TRUE(told.empty()) << "not before the attach has run";
    queue->run_posted();
    EXPECT_EQ(told, c.taken ? std::vector<bool>{true} : std::vector<bool>{});
    // Destroyed while `told` is still alive, as the callback refers to it. The removal goes to
    // this iteration's own queue, which must run once more to clear the window's stage for the
    // next case.
    layer.reset();
    queue->run_posted();
  }
  g_object_unref(not_a_stage);
}

TEST_F(VideoLayerOnStage, CustomFrameSetBeforeAttachIsKeptAndTakenAtTheFirstFrame) {
  LogRecorder log;
  PlumoVideoLayer layer(std::make_shared<GlibMainQueue>());

  // Only stored for now. On a stage 480 high its top is 480 - 60 - 360 = 60, so the box reads the
  // same from either corner.
  layer.set_custom_frame({100, 60, 300, 360});
  layer.attach_to_stage(window.video_stage);

  ASSERT_TRUE(layer_reaches(window.stage, 0, 0, kStageWidth, kStageHeight)) << "attach fills the stage first";
  send_frames(layer, picture, 1);
  EXPECT_TRUE(layer_reaches(window.stage, 100, 60, 300, 360));
  EXPECT_EQ(log.lines_containing("setCustomFrame"),
            std::vector<std::string>{"[PlumoVideoLayer] setCustomFrame (100, 60, 300, 360) attached=0"});
  // Checked after the frame has moved the layer, so taking the stored rectangle at the first frame
  // must not write this line either.
  EXPECT_TRUE(log.lines_containing("frame applied").empty()) << "nothing is applied while detached";
}

TEST_F(VideoLayerOnStage, CustomFrameAppliesAtOnceWhenAttachedAndClearReturnsToTheWholeStage) {
  PlumoVideoLayer layer(std::make_shared<GlibMainQueue>());
  layer.attach_to_stage(window.video_stage);
  ASSERT_TRUE(layer_reaches(window.stage, 0, 0, kStageWidth, kStageHeight));
  // Created after the attach so that the whole log can be compared below without the attach line
  // in it.
  LogRecorder log;

  layer.set_custom_frame({320, 0, 320, 480});
  EXPECT_TRUE(layer_reaches(window.stage, 320, 0, 320, 480));
  layer.set_custom_frame({0, 0, 200, 100});
  EXPECT_TRUE(layer_reaches(window.stage, 0, 380, 200, 100)) << "a bottom-left rectangle sits at the bottom";
  // The log keeps the bottom-left coordinates as they were given, so the second rectangle reads
  // (0, 0, 200, 100) although its widget sits at top 380.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "[PlumoVideoLayer] setCustomFrame (320, 0, 320, 480) attached=1",
                             "[PlumoVideoLayer] frame applied (320, 0, 320, 480)",
                             "[PlumoVideoLayer] setCustomFrame (0, 0, 200, 100) attached=1",
                             "[PlumoVideoLayer] frame applied (0, 0, 200, 100)",
                         }));

  layer.clear_custom_frame();
  EXPECT_TRUE(layer_reaches(window.stage, 0, 0, kStageWidth, kStageHeight));
  send_frames(layer, picture, 1);
  // layer_reaches returns at once if the box already matches, so the loop is run first to let the
  // frame's geometry check take effect. A cleared rectangle that came back would show up here.
  run_for(100);
  EXPECT_TRUE(layer_reaches(window.stage, 0, 0, kStageWidth, kStageHeight)) << "the frame check keeps it there";
}

// A layer that fills the stage must not hold the window at its size: the
// window shrinks as well as grows, and the layer follows it both ways.
TEST(VideoLayerOnResizedStage, LayerFollowsTheWindowWhenItGrowsAndWhenItShrinks) {
  StageWindow window(400, 300, "rgb(128, 128, 0)");
  const TestPicture picture = TestPicture::quadrants(64, 36);
  PlumoVideoLayer layer(std::make_shared<GlibMainQueue>());
  layer.attach_to_stage(window.video_stage);
  ASSERT_TRUE(layer_reaches(window.stage, 0, 0, 400, 300));

  struct Step {
    int width, height;
  };
  for (const Step step : {Step{600, 400}, Step{200, 150}, Step{500, 240}}) {
    window.resize(step.width, step.height);
    // A resize is not immediate. The window must have its new size before the frame is sent, or
    // the layer could be checked against the old one.
    ASSERT_TRUE(run_until(
        [&] {
          return gtk_widget_get_width(window.window) == step.width &&
                 gtk_widget_get_height(window.window) == step.height;
        },
        5000))
        << "the window takes " << step.width << "x" << step.height << "; it is " << gtk_widget_get_width(window.window)
        << "x" << gtk_widget_get_height(window.window);
    send_frames(layer, picture, 1);
    EXPECT_TRUE(layer_reaches(window.stage, 0, 0, step.width, step.height))
        << "the layer fills the " << step.width << "x" << step.height << " stage";
  }

  // On the 240 high stage the top is 240 - 100 = 140; after the shrink to 200 it becomes 100, with
  // the rectangle itself unchanged.
  layer.set_custom_frame({0, 0, 100, 100});
  EXPECT_TRUE(layer_reaches(window.stage, 0, 140, 100, 100)) << "a custom frame sits at the bottom of the stage";
  window.resize(300, 200);
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_height(window.stage) == 200; }, 5000));
  send_frames(layer, picture, 1);
  EXPECT_TRUE(layer_reaches(window.stage, 0, 100, 100, 100)) << "and stays there when the window shrinks";
}

TEST_F(VideoLayerOnStage, ReattachMovesTheLayerToTheNewStage) {
  PlumoVideoLayer layer(std::make_shared<GlibMainQueue>());
  layer.attach_to_stage(window.video_stage);
  ASSERT_TRUE(layer_reaches(window.stage, 0, 0, kStageWidth, kStageHeight));
  // Declared after the layer, so this window is destroyed first and the layer's destructor runs
  // when the stage it was last attached to has already lost its window.
  StageWindow other(320, 240, "rgb(0, 0, 128)");
  LogRecorder log;

  layer.attach_to_stage(other.video_stage);

  EXPECT_TRUE(layer_reaches(other.stage, 0, 0, 320, 240));
  EXPECT_EQ(layer_widget(window.stage), nullptr);
  // Comparing the full log fixes the order: the layer leaves the old stage before it joins the new
  // one.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "[PlumoVideoLayer] Detached",
                             "[PlumoVideoLayer] Attached to view (320x240) sublayers=1 isOpaque=1",
                         }));
  layer.set_custom_frame({0, 0, 10, 10});
  EXPECT_TRUE(layer_reaches(other.stage, 0, 230, 10, 10)) << "the new stage stays the parent";
}

TEST_F(VideoLayerOnStage, DetachAndDestroyTakeTheLayerOffTheStage) {
  LogRecorder log;
  auto layer = std::make_unique<PlumoVideoLayer>(std::make_shared<GlibMainQueue>());
  layer->attach_to_stage(window.video_stage);
  layer->detach();
  layer->detach();
  // Lets the queued attach and both detaches run; before that the stage would be empty in any
  // case.
  run_for(50);
  EXPECT_EQ(layer_widget(window.stage), nullptr);

  layer->attach_to_stage(window.video_stage);
  ASSERT_TRUE(layer_reaches(window.stage, 0, 0, kStageWidth, kStageHeight));
  layer.reset();
  EXPECT_TRUE(run_until([&] { return layer_widget(window.stage) == nullptr; }, 5000));
  // One line comes from the first pair of detach calls and one from destroying the attached layer.
  EXPECT_EQ(log.lines_containing("Detached").size(), 2u) << "a second detach does nothing";
}

TEST_F(VideoLayerOnStage, FrameLogCountsShownFramesOfAllLayersTogether) {
  LogRecorder log;
  PlumoVideoLayer primary(std::make_shared<GlibMainQueue>()), secondary(std::make_shared<GlibMainQueue>());
  // Had these five been counted, the later numbers would be reached five frames early and #1 would
  // not be logged with the attached layer's size.
  send_frames(primary, picture, 5);  // not attached: dropped, not counted
  primary.attach_to_stage(window.video_stage);
  secondary.attach_to_stage(window.video_stage);
  // Waits on the log instead of the geometry, because layer_widget could only find one of the two
  // widgets.
  ASSERT_TRUE(run_until([&] { return log.lines_containing("Attached").size() == 2; }, 5000));

  // The layers alternate for 600 frames in all, so #300 is the secondary's 150th frame. Separate
  // counts would give four lines, a #1 and a #300 for each layer, in place of three.
  for (int i = 0; i < 300; ++i) {
    send_frames(primary, picture, 1);
    send_frames(secondary, picture, 1);
  }

  const std::vector<std::string> frame_lines = log.lines_containing("displayFrame");
  ASSERT_EQ(frame_lines.size(), 3u);
  // rfind with position 0 tests for a prefix. The ready value is left out of it.
  EXPECT_EQ(frame_lines[0].rfind("[PlumoVideoLayer] displayFrame #1 (64x36) layer={{0, 0}, {640, 480}} ready=", 0), 0u)
      << frame_lines[0];
  EXPECT_NE(frame_lines[1].find("displayFrame #300 (64x36)"), std::string::npos) << frame_lines[1];
  EXPECT_NE(frame_lines[2].find("displayFrame #600 (64x36)"), std::string::npos) << frame_lines[2];
}

TEST_F(VideoLayerOnStage, BusyLayerDropsOlderFramesAndShowsTheNewest) {
  LogRecorder log;
  PlumoVideoLayer layer(std::make_shared<GlibMainQueue>());
  layer.attach_to_stage(window.video_stage);
  ASSERT_TRUE(layer_reaches(window.stage, 0, 0, kStageWidth, kStageHeight));

  // The main loop does not run while these arrive, so each frame finds the
  // previous one still waiting.
  send_frames(layer, TestPicture::plain(64, 36, {255, 0, 0}), 1);
  // One red, 298 blue and one green make 300, so the green frame is the one that gets the second
  // log line. Frames that are replaced before being painted still count.
  send_frames(layer, TestPicture::plain(64, 36, {0, 0, 255}), 298);
  send_frames(layer, TestPicture::plain(64, 36, {0, 255, 0}), 1);

  const std::vector<std::string> frame_lines = log.lines_containing("displayFrame");
  ASSERT_EQ(frame_lines.size(), 2u);
  EXPECT_NE(frame_lines[0].find("#1 (64x36)"), std::string::npos);
  EXPECT_NE(frame_lines[0].find("ready=1"), std::string::npos) << frame_lines[0];
  EXPECT_NE(frame_lines[1].find("#300 (64x36)"), std::string::npos);
  // On the OpenGL path the frames wait for the main loop, so the 299th is
  // still there. The direct path's presenting thread takes frames whenever it
  // is free, so whether it had taken the 299th depends on scheduling.
  if (display_path(gdk_display_get_default()) == DisplayPath::OpenGl) {
    EXPECT_NE(frame_lines[1].find("ready=0"), std::string::npos) << frame_lines[1];
  }

  Screenshot shot;
  // This is the first time the main loop runs since the frames were sent.
  const bool green = run_until(
      [&] {
        shot = Screenshot::take();
        return test::near(shot.at(320, 240), {0, 255, 0});
      },
      10000);
  EXPECT_TRUE(green) << "the newest frame is shown; found " << test::to_string(shot.at(320, 240));
  // Leaves time for a late red or blue frame to appear and spoil the second screenshot.
  run_for(300);
  shot = Screenshot::take();
  EXPECT_TRUE(test::near(shot.at(320, 240), {0, 255, 0}))
      << "no older frame follows it: " << test::to_string(shot.at(320, 240));
}

TEST_F(VideoLayerOnStage, EachTimestampedFrameIsReportedOnceWhenItsPaintIsDone) {
  PlumoVideoLayer layer(std::make_shared<GlibMainQueue>());
  // Reported on the thread that draws: the main thread, or the direct path's
  // presenting thread.
  std::mutex presented_mutex;
  std::vector<std::pair<int64_t, int64_t>> presented_guarded;
  layer.set_presented_callback([&](int64_t timestamp_ns, int64_t presented_at_ns) {
    std::lock_guard lock(presented_mutex);
    presented_guarded.emplace_back(timestamp_ns, presented_at_ns);
  });
  // Returns a copy made under the lock, so the checks never read the vector while the drawing
  // thread appends to it.
  auto reports = [&] {
    std::lock_guard lock(presented_mutex);
    return presented_guarded;
  };
  layer.attach_to_stage(window.video_stage);
  ASSERT_TRUE(layer_reaches(window.stage, 0, 0, kStageWidth, kStageHeight));
  // GLib's monotonic clock counts microseconds, hence the factor of 1000. The bounds below hold
  // only if the layer reports presentation times on this same clock.
  auto now_ns = [] { return g_get_monotonic_time() * 1000; };

  const TestPicture red = TestPicture::plain(64, 36, {255, 0, 0});
  I420FrameView first = red.view();
  // Serves as a name for the frame, not a time: it must come back unchanged as the first value of
  // the report, while the second is compared with the clock.
  first.timestamp_ns = 1000;
  const int64_t first_sent = now_ns();
  layer.display_frame(first);
  ASSERT_TRUE(run_until([&] { return !reports().empty(); }, 10000));
  EXPECT_GE(reports()[0].second, first_sent);
  EXPECT_LE(reports()[0].second, now_ns());

  // Drawn, but with nothing to name it by.
  const TestPicture blue = TestPicture::plain(64, 36, {0, 0, 255});
  layer.display_frame(blue.view());
  Screenshot shot;
  // Seeing blue on the screen proves the frame was drawn, so its missing report is not due to a
  // drop. It also keeps the green frame from replacing it while it waits.
  ASSERT_TRUE(run_until(
      [&] {
        shot = Screenshot::take();
        return test::near(shot.at(320, 240), {0, 0, 255});
      },
      10000))
      << "found " << test::to_string(shot.at(320, 240));

  const TestPicture green = TestPicture::plain(64, 36, {0, 255, 0});
  I420FrameView last = green.view();
  last.timestamp_ns = 2000;
  const int64_t last_sent = now_ns();
  layer.display_frame(last);
  // Waiting for at least two lets a surplus report reach the exact count below and fail there.
  ASSERT_TRUE(run_until([&] { return reports().size() >= 2; }, 10000));
  const std::vector<std::pair<int64_t, int64_t>> presented = reports();
  ASSERT_EQ(presented.size(), 2u);
  EXPECT_EQ(presented[0].first, 1000) << "repaints of a picture already shown are not reported again";
  EXPECT_EQ(presented[1].first, 2000);
  EXPECT_GE(presented[1].second, last_sent);
}

}  // namespace
}  // namespace plumo
