// The direct display path of a video layer: frames go to its DirectPresenter,
// which converts them and puts them on the window at once, from a thread of
// its own; the layer's widget only draws the last picture when GTK repaints
// the window for its own reasons. Chosen where OpenGL is software (see
// display_path.h).
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_DIRECT_LAYER_PATH_H
#define PLUMO_RECEIVER_PLATFORM_GTK_DIRECT_LAYER_PATH_H

#include <memory>
#include <string>

#include "receiver/platform/gtk/presenter_layer_path.h"

namespace plumo {

class DirectLayerPath final : public PresenterLayerPath {
 public:
  // A path on `display`; null, with the reason, when the display cannot
  // take it.
  static std::unique_ptr<DirectLayerPath> start(GdkDisplay *display, std::string *problem);
  ~DirectLayerPath() override;
  DirectLayerPath(const DirectLayerPath &) = delete;
  DirectLayerPath &operator=(const DirectLayerPath &) = delete;

  GtkWidget *widget() const override;
  void placed(GtkWidget *stage, const StageBox &box, int32_t degrees, bool changed) override;
  void detached() override;
  void show_newest() override;

 private:
  explicit DirectLayerPath(std::shared_ptr<DirectPresenter> presenter);
  void settle_later();

  GtkWidget *const widget_;  // a strong reference
  guint settle_source_ = 0;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_DIRECT_LAYER_PATH_H
