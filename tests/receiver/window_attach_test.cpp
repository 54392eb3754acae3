// Attaching a receiver to a real GTK window with the video stage and a web
// view (under Xvfb): the window and web view turn transparent, the widget tree
// is logged, and the layer attaches beneath the page after that, with a frame
// set before attach applied right after it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>

#include "log_capture.h"
#include "receiver/platform/gtk/gtk_video_stage.h"
#include "receiver/plumo_receiver_c.h"

namespace plumo::testing {
namespace {

// Runs the default main context until `condition` holds or time runs out.
template <typename Condition>
bool spin_until(Condition condition) {
  // A steady clock keeps the ten seconds right even if the system time is changed during the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The condition is tested before the deadline, so one that already holds returns true without
  // running the main context at all.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // FALSE means do not block: with nothing pending the call returns at once and the deadline is
    // checked again. A blocking call could sleep past the deadline if no event came.
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

// Gives the position of the first line that starts with `prefix`, or -1 if there is none. Since -1
// is below every real position, "later than" also holds when the earlier line is missing, so a
// comparison needs a check that the earlier index is at least 0.
ptrdiff_t index_of(const std::vector<std::string> &lines, const std::string &prefix) {
  const auto it =
      std::find_if(lines.begin(), lines.end(), [&](const auto &line) { return line.rfind(prefix, 0) == 0; });
  return it == lines.end() ? -1 : it - lines.begin();
}

// Builds a window and a receiver for each test but does not attach them, so that a test can set a
// frame first or try another window.
class WindowAttachTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()) << "needs a display (run under Xvfb)"; }

  void SetUp() override {
    window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 640, 360);
    GtkWidget *overlay = gtk_overlay_new();
    stage = gtk_fixed_new();
    // Registers the stage with the window. The refusal test below shows that a widget's name alone
    // does not make it the stage.
    set_window_video_stage(window, stage);
    gtk_overlay_set_child(GTK_OVERLAY(overlay), stage);
    web_view = webkit_web_view_new();
    // The stage is the overlay's main child and the web view is added over it, which puts the page
    // above whatever the stage holds.
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), web_view);
    gtk_window_set_child(window, overlay);
    gtk_window_present(window);
    receiver = plumo_receiver_create("[]");
  }

  void TearDown() override {
    // The receiver goes before the window, so the widgets its layer may sit on still exist while
    // the main context runs its clean-up. Either log line ends the wait, and a timeout is ignored
    // so that the window is still destroyed.
    plumo_receiver_destroy(receiver);
    spin_until(
        [&] { return log.count("[PlumoVideoLayer] Detached") > 0 || log.count("[PlumoReceiver] Destroyed") > 0; });
    gtk_window_destroy(window);
  }

  // Being a fixture member, it is constructed before SetUp and destroyed after TearDown, and so
  // spans the receiver's whole life.
  LogCapture log;
  GtkWindow *window = nullptr;
  GtkWidget *stage = nullptr;
  GtkWidget *web_view = nullptr;
  plumo_receiver *receiver = nullptr;
};

TEST_F(WindowAttachTest, MakesThePageTransparentThenAttachesTheLayerBeneathIt) {
  // Set before the attach on purpose, to go through the pending-frame path.
  plumo_receiver_set_frame(receiver, 10, 20, 300, 200);
  plumo_receiver_attach_to_window(receiver, window);
  // This is the last step in the expected order, so once it is logged the earlier lines can be
  // looked up in one snapshot.
  ASSERT_TRUE(spin_until([&] { return !log.starting_with("[PlumoVideoLayer] frame applied").empty(); }));

  const auto lines = log.lines();
  // The prefix stops after the origin, leaving the stage's size out of the comparison.
  const auto stage_line = index_of(lines, "[plumo_receiver_c] subview: GtkFixed frame={{0, 0}, {");
  const auto web_view_line = index_of(lines, "[plumo_receiver_c] subview: WebKitWebView frame=");
  const auto disabled_line = index_of(lines, "[plumo_receiver_c] WebKitWebView background disabled");
  const auto attached_line = index_of(lines, "[PlumoVideoLayer] Attached to view");
  const auto applied_line = index_of(lines, "[PlumoVideoLayer] frame applied (10, 20, 300, 200)");
  EXPECT_GE(stage_line, 0);
  EXPECT_GT(disabled_line, web_view_line);
  // Anchors the chain: with the web view's line known to be present, the "greater than" checks
  // prove that the later lines are present too.
  EXPECT_GE(web_view_line, 0);
  EXPECT_GT(attached_line, disabled_line) << "transparency is queued before the layer attaches";
  EXPECT_GT(applied_line, attached_line) << "the pending frame follows the attach";
  EXPECT_GE(index_of(lines, "[PlumoReceiver] Applied pending frame (10, 20, 300, 200)"), 0);
  EXPECT_GE(index_of(lines, "[PlumoReceiver] Video layer attached to view"), 0);

  GdkRGBA background;
  webkit_web_view_get_background_color(WEBKIT_WEB_VIEW(web_view), &background);
  EXPECT_EQ(background.alpha, 0.0);
  EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(window), "plumo-transparent"));
  // SetUp leaves the stage empty, so a child found here was added after that.
  EXPECT_NE(gtk_widget_get_first_child(stage), nullptr) << "the layer sits on the video stage";
}

TEST_F(WindowAttachTest, WindowWithoutContentOrStageIsRefused) {
  GtkWindow *empty = GTK_WINDOW(gtk_window_new());
  plumo_receiver_attach_to_window(receiver, empty);
  // The main context is not run between the call and this check, so the refusal has to be logged
  // before the call returns.
  EXPECT_EQ(log.count("[plumo_receiver_c] ERROR: GtkWindow has no content view"), 1);
  GtkWidget *named_only = gtk_fixed_new();
  gtk_widget_set_name(named_only, "plumo-video-stage");
  gtk_window_set_child(empty, named_only);
  plumo_receiver_attach_to_window(receiver, empty);
  EXPECT_EQ(log.count("[plumo_receiver_c] ERROR: GtkWindow has no video stage \"plumo-video-stage\""), 1)
      << "a widget of that name is no stage until the window is given it";
  EXPECT_EQ(log.count("[PlumoReceiver] Video layer attached to view"), 0);
  // TearDown destroys only the fixture's window, and GTK keeps a toplevel alive until it is
  // destroyed.
  gtk_window_destroy(empty);
}

}  // namespace
}  // namespace plumo::testing
