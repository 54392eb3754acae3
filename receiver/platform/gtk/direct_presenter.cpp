// Convert-and-put presentation on a thread of the layer's own; see
// direct_presenter.h.
#include "receiver/platform/gtk/direct_presenter.h"

#include <glib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "receiver/platform/gtk/x11_shm_output.h"
#include "receiver/video/page_overlay.h"

namespace plumo {
namespace {

constexpr int kPresentingNice = -10;
// How often the page is looked at for changes where its repaints do not
// reach the screen over the picture.
constexpr std::chrono::milliseconds kPageCheck{50};

}  // namespace

std::unique_ptr<DirectPresenter> DirectPresenter::start(const std::string &display_name, std::string *error) {
  std::unique_ptr<X11ShmOutput> output = X11ShmOutput::connect(display_name, error);
  if (!output) return nullptr;
  return start(std::move(output));
}

std::unique_ptr<DirectPresenter> DirectPresenter::start(std::unique_ptr<PictureOutput> output) {
  std::unique_ptr<DirectPresenter> presenter(new DirectPresenter(std::move(output)));
  presenter->thread_ = std::thread([raw = presenter.get()] { raw->run(); });
  return presenter;
}

DirectPresenter::DirectPresenter(std::unique_ptr<PictureOutput> output)
    : output_(std::move(output)),
      pending_(std::make_unique<I420FrameCopy>()),
      working_(std::make_unique<I420FrameCopy>()) {}

DirectPresenter::~DirectPresenter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void DirectPresenter::set_target(const PresentTarget &target) {
  {
    std::lock_guard lock(mutex_);
    if (target == target_) return;
    target_ = target;
    // The picture on screen no longer fits: the last frame is presented
    // again at the new place, size or turn, as a GL surface would redraw it.
    if (!has_frame_) return;
    present_again_ = true;
  }
  wake_.notify_one();
}

bool DirectPresenter::submit(const I420FrameView &frame) {
  {
    std::lock_guard lock(mutex_);
    if (!pending_->assign(frame)) return false;
    pending_full_ = true;
  }
  wake_.notify_one();
  return true;
}

void DirectPresenter::set_presented_callback(FramePresentedCallback callback) {
  std::lock_guard lock(mutex_);
  presented_ = std::move(callback);
}

void DirectPresenter::set_failed_callback(FailedCallback callback) {
  std::lock_guard lock(mutex_);
  failed_ = std::move(callback);
}

std::unique_ptr<Nv12Frame> DirectPresenter::newest_frame() const {
  std::lock_guard lock(mutex_);
  if (!given_up_) return nullptr;
  const I420FrameCopy &newest = pending_full_ ? *pending_ : *working_;
  return newest.view().y ? convert_i420_to_nv12(newest.view()) : nullptr;
}

bool DirectPresenter::ready() const {
  std::lock_guard lock(mutex_);
  return !pending_full_;
}

bool DirectPresenter::copy_presented(PresentedPicture *picture) const {
  std::lock_guard lock(mutex_);
  if (shown_image_ < 0) return false;
  picture->width = shown_.width;
  picture->height = shown_.height;
  picture->pixels.assign(shown_.pixels, shown_.pixels + static_cast<size_t>(shown_.stride) * shown_.height);
  PageImage::restore(BgrxImageView{picture->pixels.data(), shown_.width, shown_.height, shown_.stride},
                     under_page_[shown_image_]);
  return true;
}

// Presenting thread: waits for a frame, takes the newest and presents it.
void DirectPresenter::run() {
  // Ahead of ordinary work when the machine is busy, as a player's display
  // thread would be: on a loaded 2-core machine this thread at the default
  // priority let a quarter to a third of the frames be replaced before they
  // were shown. The converter's worker threads, started from here, inherit
  // it. Without the privilege to raise it, the thread keeps the default.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kPresentingNice);
  std::unique_lock lock(mutex_);
  while (true) {
    const auto due = [this] { return stopping_ || (!given_up_ && (pending_full_ || present_again_)); };
    if (output_->hides_page_repaints()) {
      // The page is looked at between frames too: a still picture may get
      // no other frame, and the page's change must still show over it.
      while (!due() && !page_changed_over_picture()) wake_.wait_for(lock, kPageCheck);
    } else {
      wake_.wait(lock, due);
    }
    if (stopping_) return;
    // Without a new frame, the last one (still in working_) is presented again.
    const bool new_frame = pending_full_;
    if (new_frame) std::swap(pending_, working_);
    pending_full_ = present_again_ = false;
    has_frame_ = true;
    const PresentTarget target = target_;
    const FramePresentedCallback presented = new_frame ? presented_ : nullptr;
    lock.unlock();
    // A frame counts as presented once, when it first reaches the screen.
    const bool shown = present(*working_, target);
    if (shown && presented && working_->view().timestamp_ns) {
      presented(*working_->view().timestamp_ns, g_get_monotonic_time() * 1000);
    }
    lock.lock();
    if (!shown && !output_->lasting_problem().empty()) {
      // The frame not shown stays in working_ for newest_frame().
      given_up_ = true;
      const FailedCallback failed = failed_;
      lock.unlock();
      if (failed) failed(output_->lasting_problem());
      lock.lock();
    }
  }
}

// Under the mutex: whether the page drawn over the picture on screen is no
// longer the page.
bool DirectPresenter::page_changed_over_picture() const {
  return !given_up_ && shown_image_ >= 0 && current_page_image() != shown_page_;
}

// Presenting thread: converts into the image not on screen, puts it, and
// makes it the one on screen.
bool DirectPresenter::present(const I420FrameCopy &frame, const PresentTarget &target) {
  if (!target.window || target.width < 1 || target.height < 1) return false;
  int index;
  {
    std::lock_guard lock(mutex_);
    index = shown_image_ == 0 ? 1 : 0;
  }
  const BgrxImageView image = output_->image(index, target.width, target.height);
  if (!image.pixels || !converter_.convert(frame.view(), target.quarter_turns, image)) return false;
  // Where the put replaces the window's pixels, the page goes over the
  // picture for the put; what it covers is kept for
  // copy_presented, which gives GTK the bare picture to draw beneath the page.
  PageImage::Saved &under_page = under_page_[index];
  const std::shared_ptr<const PageImage> page = output_->covers_page() ? current_page_image() : nullptr;
  if (page) {
    page->blend_over(image, target.x, target.y, &under_page);
  } else {
    under_page.spans.clear();
    under_page.pixels.clear();
  }
  if (!output_->put(index, target.window, target.x, target.y)) return false;
  std::lock_guard lock(mutex_);
  shown_image_ = index;
  shown_ = image;
  shown_page_ = page;
  return true;
}

}  // namespace plumo
