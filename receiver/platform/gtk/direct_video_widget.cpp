// The layer's widget on the software display path; see direct_video_widget.h.
#include "receiver/platform/gtk/direct_video_widget.h"

#include "receiver/platform/gtk/direct_presenter.h"

G_DECLARE_FINAL_TYPE(PlumoDirectVideo, plumo_direct_video, PLUMO, DIRECT_VIDEO, GtkWidget)

struct _PlumoDirectVideo {
  // GObject needs the parent instance as the first member, since a pointer to the widget is also
  // used as a pointer to its parent type.
  GtkWidget parent_instance;
  // Held through a pointer because GObject allocates this struct without running C++ constructors
  // or destructors; init creates the shared_ptr and finalize deletes it.
  std::shared_ptr<const plumo::DirectPresenter> *presenter;
};

G_DEFINE_TYPE(PlumoDirectVideo, plumo_direct_video, GTK_TYPE_WIDGET)

namespace {

void snapshot_picture(GtkWidget *widget, GtkSnapshot *snapshot) {
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(gtk_widget_get_width(widget)),
                                                    static_cast<float>(gtk_widget_get_height(widget)));
  const GdkRGBA black{0, 0, 0, 1};
  // Drawn before the early return below, so the area is black until there is a picture.
  gtk_snapshot_append_color(snapshot, &black, &bounds);
  const auto &presenter = *PLUMO_DIRECT_VIDEO(widget)->presenter;
  plumo::PresentedPicture picture;
  if (!presenter || !presenter->copy_presented(&picture)) return;
  // Moved to the heap so that the GBytes can own the pixels without copying them again. The
  // snapshot keeps the texture after this function returns, so the vector is deleted only when the
  // last reference to the bytes goes.
  auto *pixels = new std::vector<uint8_t>(std::move(picture.pixels));
  GBytes *bytes = g_bytes_new_with_free_func(
      pixels->data(), pixels->size(), [](gpointer data) { delete static_cast<std::vector<uint8_t> *>(data); }, pixels);
  GdkTexture *texture = gdk_memory_texture_new(picture.width, picture.height, GDK_MEMORY_B8G8R8A8_PREMULTIPLIED, bytes,
                                               static_cast<gsize>(picture.width) * 4);
  // Stretched to the widget's current bounds, so a picture presented at an earlier size still
  // fills them.
  gtk_snapshot_append_texture(snapshot, texture, &bounds);
  g_object_unref(texture);
  g_bytes_unref(bytes);
}

void finalize_widget(GObject *object) {
  delete PLUMO_DIRECT_VIDEO(object)->presenter;
  // Chaining up is required, as the parent classes release their own part here.
  G_OBJECT_CLASS(plumo_direct_video_parent_class)->finalize(object);
}

}  // namespace

static void plumo_direct_video_class_init(PlumoDirectVideoClass *widget_class) {
  G_OBJECT_CLASS(widget_class)->finalize = finalize_widget;
  GTK_WIDGET_CLASS(widget_class)->snapshot = snapshot_picture;
}

static void plumo_direct_video_init(PlumoDirectVideo *self) {
  self->presenter = new std::shared_ptr<const plumo::DirectPresenter>();
}

namespace plumo {

GtkWidget *direct_video_widget_new(std::shared_ptr<const DirectPresenter> presenter) {
  auto *widget = PLUMO_DIRECT_VIDEO(g_object_new(plumo_direct_video_get_type(), nullptr));
  *widget->presenter = std::move(presenter);
  gtk_widget_set_name(GTK_WIDGET(widget), "plumo-video-layer");
  // Pointer picking skips the widget, so input goes to whatever lies behind it.
  gtk_widget_set_can_target(GTK_WIDGET(widget), FALSE);
  gtk_widget_set_focusable(GTK_WIDGET(widget), FALSE);
  return GTK_WIDGET(widget);
}

}  // namespace plumo
