// PlumoVideoLayer: the frame path on the streaming thread and the widget work
// on the main thread; see plumo_video_layer.h.
#include "receiver/platform/gtk/plumo_video_layer.h"

#include <gtk/gtk.h>

#include <atomic>
#include <mutex>

#include "receiver/log.h"
#include "receiver/platform/gtk/direct_presenter.h"
#include "receiver/platform/gtk/direct_video_widget.h"
#include "receiver/platform/gtk/display_path.h"
#include "receiver/platform/gtk/gtk_video_stage.h"
#include "receiver/platform/gtk/present_target.h"
#include "receiver/platform/gtk/video_surface.h"
#include "receiver/video/frame_mailbox.h"
#include "receiver/video/layer_geometry.h"
#include "receiver/video/nv12_frame.h"
#include "receiver/video/paced_frame_queue.h"
#include "receiver/video/shared_slot.h"

namespace plumo {
namespace {

// Frames shown by all layers of the process; it only paces the frame log.
std::atomic<int32_t> frames_displayed{0};

constexpr int32_t kFrameLogInterval = 300;

// On the direct path, how long frames must have stopped before the layer's
// widget takes the last picture for GTK's own repaints (see settle_later).
constexpr guint kSettleMs = 200;

}  // namespace

struct PlumoVideoLayer::State : std::enable_shared_from_this<PlumoVideoLayer::State> {
  explicit State(std::shared_ptr<MainQueue> queue) : main_queue(std::move(queue)) {}
  const std::shared_ptr<MainQueue> main_queue;
  // OpenGL path: streaming thread -> main thread.
  FrameMailbox<Nv12Frame> mailbox;
  // Direct path: set on the main thread at the first attach, then used by
  // the streaming thread; frames go to it instead of the mailbox.
  SharedSlot<DirectPresenter> presenter;
  std::atomic<bool> present_queued{false};
  // Written on the main thread, read on the streaming and calling threads.
  std::atomic<bool> attached{false};
  // Set by the first attach request: from then on the layer owns widgets,
  // which only the main thread may release.
  std::atomic<bool> uses_widgets{false};

  std::mutex geometry_mutex;
  bool has_custom_frame = false;  // guarded; written by callers, read on the main thread
  VideoRect custom_frame;         // guarded; as has_custom_frame
  VideoRect layer_frame;          // guarded; written on the main thread, read for the frame log

  // Main thread only.
  std::unique_ptr<VideoSurface> surface;  // OpenGL path
  GtkWidget *direct_widget = nullptr;     // direct path; a strong reference
  guint settle_source = 0;                // direct path
  std::shared_ptr<GtkVideoStage> stage;   // attached to; it holds its GtkFixed weakly
  int32_t degrees = 0;
  StageBox placement;
  FramePresentedCallback presented;
};

namespace {

using State = PlumoVideoLayer::State;

// Main thread: the layer's widget, once it has one.
GtkWidget *widget_of(State &state) { return state.direct_widget ? state.direct_widget : state.surface->widget(); }

// A strong reference to the stage, or null when detached or when it is gone.
GtkWidget *ref_stage(State &state) { return state.stage ? state.stage->ref_widget() : nullptr; }

VideoRect stage_bounds(GtkWidget *stage) {
  return VideoRect{0, 0, static_cast<double>(gtk_widget_get_width(stage)),
                   static_cast<double>(gtk_widget_get_height(stage))};
}

// Main thread, for each frame, move and turn on the direct path. GTK keeps
// the widget's drawing until the widget is queued for drawing again, and
// queueing it per frame would make GTK repaint the window per frame, the
// cost this path avoids. So a repaint while frames flow may show the widget's older picture
// until the next frame is put over it; once frames stop for a moment the
// widget is queued once, so its drawing holds the last picture.
void settle_later(State &state) {
  if (state.settle_source) g_source_remove(state.settle_source);
  auto *held = new std::shared_ptr<State>(state.shared_from_this());
  state.settle_source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kSettleMs,
      [](gpointer data) -> gboolean {
        State &settled = **static_cast<std::shared_ptr<State> *>(data);
        settled.settle_source = 0;
        if (settled.direct_widget) gtk_widget_queue_draw(settled.direct_widget);
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer data) { delete static_cast<std::shared_ptr<State> *>(data); });
}

// Main thread: moves and sizes the widget to `frame` if it is not there yet.
void place(State &state, GtkWidget *stage, const VideoRect &frame) {
  const StageBox box = to_stage_box(frame, gtk_widget_get_height(stage));
  {
    std::lock_guard lock(state.geometry_mutex);
    state.layer_frame = frame;
  }
  if (const auto presenter = state.presenter.load())
    presenter->set_target(present_target_of(stage, box, state.degrees));
  if (box == state.placement) return;
  state.placement = box;
  if (state.direct_widget) settle_later(state);
  GtkWidget *widget = widget_of(state);
  gtk_fixed_move(GTK_FIXED(stage), widget, box.left, box.top);
  gtk_widget_set_size_request(widget, box.width, box.height);
}

// Main thread: where the layer belongs now.
VideoRect target_frame(State &state, GtkWidget *stage) {
  std::lock_guard lock(state.geometry_mutex);
  return state.has_custom_frame ? state.custom_frame : stage_bounds(stage);
}

unsigned long count_children(GtkWidget *widget) {
  unsigned long count = 0;
  for (GtkWidget *child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
    ++count;
  }
  return count;
}

void detach_now(State &state) {
  if (!state.attached) return;
  if (const auto presenter = state.presenter.load()) presenter->set_target({});
  GtkWidget *widget = widget_of(state);
  if (GtkWidget *parent = gtk_widget_get_parent(widget)) gtk_fixed_remove(GTK_FIXED(parent), widget);
  state.attached = false;
  state.stage.reset();
  log_line("[PlumoVideoLayer] Detached");
}

void attach_now(State &state, const std::shared_ptr<GtkVideoStage> &video_stage);
void present(const std::shared_ptr<State> &shared);

void make_gl_surface(State &state) {
  state.surface = std::make_unique<VideoSurface>();
  state.surface->set_rotation_degrees(state.degrees);
  state.surface->set_presented_callback(state.presented);
}

// Main thread: the direct path cannot put this layer's frames on screen;
// the layer changes to an OpenGL surface where the direct widget was, and
// shows there the newest frame the direct path was given (a still picture
// may send no other).
void change_to_opengl(State &state, const std::string &reason) {
  if (!state.direct_widget) return;
  fall_back_to_opengl(reason);
  const bool was_attached = state.attached;
  const std::shared_ptr<GtkVideoStage> stage = state.stage;
  detach_now(state);
  if (state.settle_source) g_source_remove(state.settle_source);
  state.settle_source = 0;
  // Frames go to the mailbox from here on; the main thread shows them only
  // once the surface below exists. One already there is newer than the
  // presenter's.
  const std::shared_ptr<DirectPresenter> presenter = state.presenter.load();
  state.presenter.store(nullptr);
  std::unique_ptr<Nv12Frame> unshown = presenter->newest_frame();
  g_object_unref(state.direct_widget);
  state.direct_widget = nullptr;
  make_gl_surface(state);
  if (unshown && state.mailbox.empty()) state.mailbox.put(std::move(unshown));
  if (!was_attached) return;
  attach_now(state, stage);
  present(state.shared_from_this());
}

// Main thread, at the first attach: the widget (and on the direct path the
// presenter) of the display path chosen for the process.
void make_surface(State &state, GdkDisplay *display) {
  if (display_path(display) == DisplayPath::Direct) {
    std::string problem;
    std::shared_ptr<DirectPresenter> presenter = DirectPresenter::start(gdk_display_get_name(display), &problem);
    if (presenter) {
      presenter->set_presented_callback(state.presented);
      // On the presenting thread; the change happens on the main thread.
      presenter->set_failed_callback(
          [weak = std::weak_ptr<State>(state.shared_from_this()), queue = state.main_queue](const std::string &reason) {
            queue->post([weak, reason] {
              if (const auto held = weak.lock()) change_to_opengl(*held, reason);
            });
          });
      state.direct_widget = g_object_ref_sink(direct_video_widget_new(presenter));
      state.presenter.store(std::move(presenter));
      return;
    }
    log_line("[PlumoVideoLayer] Direct display unavailable (%s); drawing with OpenGL", problem.c_str());
  }
  make_gl_surface(state);
}

void attach_now(State &state, const std::shared_ptr<GtkVideoStage> &video_stage) {
  detach_now(state);
  GtkWidget *stage = video_stage ? video_stage->ref_widget() : nullptr;
  if (stage == nullptr) {
    log_line("[PlumoVideoLayer] Cannot attach: no video stage");
    return;
  }
  if (!GTK_IS_FIXED(stage)) {
    log_line("[PlumoVideoLayer] Cannot attach: %s is not the video stage (a GtkFixed)", G_OBJECT_TYPE_NAME(stage));
    g_object_unref(stage);
    return;
  }
  if (!state.surface && !state.direct_widget) make_surface(state, gtk_widget_get_display(stage));
  GtkWidget *widget = widget_of(state);
  state.stage = video_stage;
  // First child of the stage: drawn before, and so beneath, everything else on it.
  gtk_fixed_put(GTK_FIXED(stage), widget, 0, 0);
  gtk_widget_insert_after(widget, stage, nullptr);
  state.placement = StageBox{};
  place(state, stage, stage_bounds(stage));
  state.attached = true;
  log_line("[PlumoVideoLayer] Attached to view (%.0fx%.0f) sublayers=%lu isOpaque=%d",
           static_cast<double>(gtk_widget_get_width(stage)), static_cast<double>(gtk_widget_get_height(stage)),
           count_children(stage), gtk_widget_get_opacity(stage) >= 1.0 ? 1 : 0);
  g_object_unref(stage);
}

// Main thread, queued after frames: keeps the layer at its target (the stage
// may have been resized, or the custom frame changed) and hands the newest
// frame to the surface.
void present(const std::shared_ptr<State> &shared) {
  State &state = *shared;
  state.present_queued = false;
  std::unique_ptr<Nv12Frame> frame = state.mailbox.take();
  if (!state.attached) return;
  GtkWidget *stage = ref_stage(state);
  if (!stage) return;
  place(state, stage, target_frame(state, stage));
  g_object_unref(stage);
  if (frame) state.surface->show(std::move(frame));
  if (state.direct_widget) settle_later(state);
}

// Any thread: whether the layer has taken the previous frame.
bool ready(State &state) {
  const auto presenter = state.presenter.load();
  return presenter ? presenter->ready() : state.mailbox.empty();
}

// Streaming thread or the paced queue's: gives the frame to the display path.
void hand_over(const std::shared_ptr<State> &state, const I420FrameView &frame) {
  if (!state->attached) return;
  if (const auto presenter = state->presenter.load()) {
    if (!presenter->submit(frame)) return;
  } else {
    std::unique_ptr<Nv12Frame> nv12 = convert_i420_to_nv12(frame);
    if (!nv12) return;
    state->mailbox.put(std::move(nv12));
  }
  if (!state->present_queued.exchange(true)) {
    state->main_queue->post([state] { present(state); });
  }
}

}  // namespace

PlumoVideoLayer::PlumoVideoLayer(std::shared_ptr<MainQueue> main_queue)
    : main_queue_(main_queue),
      state_(std::make_shared<State>(std::move(main_queue))),
      paced_frames_(std::make_unique<PacedFrameQueue>(
          [state = state_](const I420FrameView &frame) { hand_over(state, frame); })) {}

PlumoVideoLayer::~PlumoVideoLayer() {
  if (!state_->uses_widgets) return;
  main_queue_->post([state = state_] {
    detach_now(*state);
    state->surface.reset();
    if (state->settle_source) g_source_remove(state->settle_source);
    state->settle_source = 0;
    if (state->direct_widget) g_object_unref(state->direct_widget);
    state->direct_widget = nullptr;
    state->presenter.store(nullptr);
  });
}

void PlumoVideoLayer::attach_to_stage(std::shared_ptr<VideoStage> stage) {
  state_->uses_widgets = true;
  main_queue_->post([state = state_, stage = std::dynamic_pointer_cast<GtkVideoStage>(std::move(stage))] {
    attach_now(*state, stage);
  });
}

void PlumoVideoLayer::detach() {
  main_queue_->post([state = state_] { detach_now(*state); });
}

void PlumoVideoLayer::set_custom_frame(const VideoRect &frame) {
  {
    std::lock_guard lock(state_->geometry_mutex);
    state_->has_custom_frame = true;
    state_->custom_frame = frame;
  }
  log_line("[PlumoVideoLayer] setCustomFrame (%.0f, %.0f, %.0f, %.0f) attached=%d", frame.x, frame.y, frame.width,
           frame.height, state_->attached ? 1 : 0);
  main_queue_->post([state = state_, frame] {
    if (!state->attached) return;
    GtkWidget *stage = ref_stage(*state);
    if (!stage) return;
    place(*state, stage, frame);
    g_object_unref(stage);
    log_line("[PlumoVideoLayer] frame applied (%.0f, %.0f, %.0f, %.0f)", frame.x, frame.y, frame.width, frame.height);
  });
}

void PlumoVideoLayer::clear_custom_frame() {
  {
    std::lock_guard lock(state_->geometry_mutex);
    state_->has_custom_frame = false;
  }
  main_queue_->post([state = state_] {
    if (!state->attached) return;
    GtkWidget *stage = ref_stage(*state);
    if (!stage) return;
    place(*state, stage, stage_bounds(stage));
    g_object_unref(stage);
  });
}

void PlumoVideoLayer::set_rotation_degrees(int32_t degrees) {
  main_queue_->post([state = state_, degrees] {
    state->degrees = degrees;
    if (state->surface) state->surface->set_rotation_degrees(degrees);
    if (!state->attached || !state->presenter.load()) return;
    if (GtkWidget *stage = ref_stage(*state)) {
      place(*state, stage, target_frame(*state, stage));
      g_object_unref(stage);
    }
    settle_later(*state);
  });
}

void PlumoVideoLayer::set_presented_callback(FramePresentedCallback callback) {
  main_queue_->post([state = state_, callback = std::move(callback)] {
    state->presented = callback;
    if (state->surface) state->surface->set_presented_callback(callback);
    if (const std::shared_ptr<DirectPresenter> presenter = state->presenter.load()) {
      presenter->set_presented_callback(callback);
    }
  });
}

void PlumoVideoLayer::display_frame(const I420FrameView &frame) {
  if (!state_->attached) return;

  const int32_t count = frames_displayed.fetch_add(1, std::memory_order_relaxed) + 1;
  if (count == 1 || count % kFrameLogInterval == 0) {
    VideoRect layer_frame;
    {
      std::lock_guard lock(state_->geometry_mutex);
      layer_frame = state_->layer_frame;
    }
    log_line("[PlumoVideoLayer] displayFrame #%d (%dx%d) layer=%s ready=%d", count, frame.width, frame.height,
             describe(layer_frame).c_str(), ready(*state_) ? 1 : 0);
  }

  paced_frames_->submit(frame);
}

}  // namespace plumo
