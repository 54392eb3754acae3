// I420 -> BGRx conversion, scaling and quarter turns; see frame_converter.h.
#include "receiver/video/frame_converter.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "receiver/video/layer_geometry.h"

namespace plumo {
namespace {

constexpr uint32_t kBlack = 0xff000000;  // B, G, R = 0, X = 255 in memory order
constexpr int kTurnBlock = 64;           // pixels per side of a block turned at once, for the cache

// Everything the converter is built from; a change in any of it rebuilds it.
struct ConversionKey {
  int in_width = 0, in_height = 0;
  VideoColorimetry colorimetry;
  int out_width = 0, out_height = 0;  // the converter's output: the target, or the scratch image
  // In the key because make_converter writes it into the output layout the converter is created
  // with. The input strides are left out: convert() sets them on each frame.
  int out_stride = 0;
  int dest_x = 0, dest_y = 0, dest_width = 0, dest_height = 0;  // the picture inside the output
  bool operator==(const ConversionKey &) const = default;
};

// Bt601 leaves the switch for the shared return, which also serves as the answer for a value
// outside the enumerators.
GstVideoColorMatrix matrix_of(VideoColorimetry::Matrix matrix) {
  switch (matrix) {
    case VideoColorimetry::Matrix::Bt709:
      return GST_VIDEO_COLOR_MATRIX_BT709;
    case VideoColorimetry::Matrix::Bt2020:
      return GST_VIDEO_COLOR_MATRIX_BT2020;
    case VideoColorimetry::Matrix::Bt601:
      break;
  }
  return GST_VIDEO_COLOR_MATRIX_BT601;
}

// Builds the converter for one key. The result may be null, which convert() checks; otherwise
// Setup owns it and frees it.
GstVideoConverter *make_converter(const ConversionKey &key) {
  GstVideoInfo in, out;
  gst_video_info_set_format(&in, GST_VIDEO_FORMAT_I420, static_cast<guint>(key.in_width),
                            static_cast<guint>(key.in_height));
  // Must follow gst_video_info_set_format, which fills in a default colorimetry of its own and
  // would overwrite the stream's.
  in.colorimetry.matrix = matrix_of(key.colorimetry.matrix);
  in.colorimetry.range = key.colorimetry.range == VideoColorimetry::Range::Limited ? GST_VIDEO_COLOR_RANGE_16_235
                                                                                   : GST_VIDEO_COLOR_RANGE_0_255;
  gst_video_info_set_format(&out, GST_VIDEO_FORMAT_BGRA, static_cast<guint>(key.out_width),
                            static_cast<guint>(key.out_height));
  // Replaces the row length GStreamer computed from the width, since the caller's rows may be
  // padded.
  out.stride[0] = key.out_stride;
  // Bilinear scaling and no dithering: the cheapest filters that still look
  // right for a moving picture; a few threads share each frame's rows.
  const guint threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  GstStructure *options = gst_structure_new(
      "options", GST_VIDEO_CONVERTER_OPT_RESAMPLER_METHOD, GST_TYPE_VIDEO_RESAMPLER_METHOD,
      GST_VIDEO_RESAMPLER_METHOD_LINEAR, GST_VIDEO_CONVERTER_OPT_CHROMA_RESAMPLER_METHOD,
      GST_TYPE_VIDEO_RESAMPLER_METHOD, GST_VIDEO_RESAMPLER_METHOD_LINEAR, GST_VIDEO_CONVERTER_OPT_DITHER_METHOD,
      GST_TYPE_VIDEO_DITHER_METHOD, GST_VIDEO_DITHER_NONE, GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, threads,
      GST_VIDEO_CONVERTER_OPT_DEST_X, G_TYPE_INT, key.dest_x, GST_VIDEO_CONVERTER_OPT_DEST_Y, G_TYPE_INT, key.dest_y,
      GST_VIDEO_CONVERTER_OPT_DEST_WIDTH, G_TYPE_INT, key.dest_width, GST_VIDEO_CONVERTER_OPT_DEST_HEIGHT, G_TYPE_INT,
      key.dest_height, GST_VIDEO_CONVERTER_OPT_FILL_BORDER, G_TYPE_BOOLEAN, TRUE, GST_VIDEO_CONVERTER_OPT_BORDER_ARGB,
      G_TYPE_UINT, 0xff000000u, nullptr);
  // The converter takes ownership of `options`, so it is not freed here.
  return gst_video_converter_new(&in, &out, options);
}

// Paints black every pixel of `target` outside the `width` x `height` box at
// (`left`, `top`).
void fill_bars(const BgrxImageView &target, int left, int top, int width, int height) {
  // Needed only for turned pictures, as the converter's own border covers the unturned case. The
  // box must lie inside the target: the fills below do no clipping. With a 1920-pixel row, left
  // 240 and width 1440, 240 pixels are painted on each side.
  for (int row = 0; row < target.height; ++row) {
    auto *pixels = reinterpret_cast<uint32_t *>(target.pixels + static_cast<size_t>(row) * target.stride);
    if (row < top || row >= top + height) {
      std::fill(pixels, pixels + target.width, kBlack);
      continue;
    }
    std::fill(pixels, pixels + left, kBlack);
    std::fill(pixels + left + width, pixels + target.width, kBlack);
  }
}

// Copies the packed `width` x `height` image `source` into `target` at
// (`left`, `top`), turned by `turns` quarter turns counter-clockwise.
void turn_into(const uint32_t *source, int width, int height, int turns, const BgrxImageView &target, int left,
               int top) {
  // Rows are stepped in whole pixels, so the stride has to be a multiple of four.
  const size_t row_pixels = static_cast<size_t>(target.stride) / 4;
  uint32_t *origin = reinterpret_cast<uint32_t *>(target.pixels) + static_cast<size_t>(top) * row_pixels + left;
  // A sideways turn makes a source row into a target column, so neighbouring pixels land a full
  // stride apart. Working in blocks keeps both the rows read and the rows written few at a time.
  for (int block_y = 0; block_y < height; block_y += kTurnBlock) {
    for (int block_x = 0; block_x < width; block_x += kTurnBlock) {
      const int end_y = std::min(block_y + kTurnBlock, height), end_x = std::min(block_x + kTurnBlock, width);
      for (int y = block_y; y < end_y; ++y) {
        const uint32_t *row = source + static_cast<size_t>(y) * width;
        for (int x = block_x; x < end_x; ++x) {
          int to_x = x, to_y = y;
          // For a 4 x 2 source, one turn sends the top right pixel (3, 0) to (0, 0) and the top
          // left to (0, 3). The last branch stands for three turns, where the top left goes to (1,
          // 0); convert() returns before this for zero turns.
          if (turns == 1) {
            to_x = y, to_y = width - 1 - x;
          } else if (turns == 2) {
            to_x = width - 1 - x, to_y = height - 1 - y;
          } else {
            to_x = height - 1 - y, to_y = x;
          }
          origin[static_cast<size_t>(to_y) * row_pixels + to_x] = row[x];
        }
      }
    }
  }
}

}  // namespace

// Halves round away from zero and whole circles drop out: 45 gives 1, 450 gives 5 and then 1. The
// remainder keeps the sign of its input, so -90 gives -1, which the last step lifts to 3.
int quarter_turns_of(int32_t degrees) {
  const long turns = std::lround(degrees / 90.0) % 4;
  return static_cast<int>(turns < 0 ? turns + 4 : turns);
}

struct FrameConverter::Setup {
  ConversionKey key;
  GstVideoConverter *converter = nullptr;
  std::vector<uint32_t> scratch;  // the unturned picture, for a turned one

  ~Setup() {
    if (converter) gst_video_converter_free(converter);
  }
};

// Defined here, where Setup is complete, because the unique_ptr has to be able to delete it.
FrameConverter::FrameConverter() = default;
FrameConverter::~FrameConverter() = default;

bool FrameConverter::convert(const I420FrameView &frame, int quarter_turns, const BgrxImageView &target) {
  if (!has_readable_planes(frame) || target.width < 1 || target.height < 1) return false;
  const bool turned_sideways = quarter_turns % 2 != 0;
  // The target as seen by the unturned picture. For a 1080 x 1920 target and one turn the box is
  // 1920 x 1080, so a 1280 x 720 frame fits it whole and is shown as 1080 x 1920.
  const Size box{static_cast<double>(turned_sideways ? target.height : target.width),
                 static_cast<double>(turned_sideways ? target.width : target.height)};
  const Size fitted = aspect_fit(Size{static_cast<double>(frame.width), static_cast<double>(frame.height)}, box);
  // A very flat or narrow picture can round to zero pixels: 4000 x 1 in a 100 x 100 box has a
  // fitted height of 0.025. The lower bound keeps one pixel, the upper one keeps rounding inside
  // the box.
  const int picture_width = std::clamp(static_cast<int>(std::lround(fitted.width)), 1, static_cast<int>(box.width));
  const int picture_height = std::clamp(static_cast<int>(std::lround(fitted.height)), 1, static_cast<int>(box.height));
  const int shown_width = turned_sideways ? picture_height : picture_width;
  const int shown_height = turned_sideways ? picture_width : picture_height;
  // An odd remainder puts the extra black pixel on the right or at the bottom.
  const int left = (target.width - shown_width) / 2, top = (target.height - shown_height) / 2;

  // Unturned, the converter writes the picture and its bars into the target;
  // turned, it writes the bare picture into the scratch image.
  ConversionKey key{.in_width = frame.width, .in_height = frame.height, .colorimetry = frame.colorimetry};
  if (quarter_turns == 0) {
    key.out_width = target.width, key.out_height = target.height, key.out_stride = target.stride;
    key.dest_x = left, key.dest_y = top, key.dest_width = picture_width, key.dest_height = picture_height;
  } else {
    key.out_width = key.dest_width = picture_width, key.out_height = key.dest_height = picture_height;
    // Packed rows, as turn_into() steps through its source by width alone.
    key.out_stride = picture_width * 4;
  }
  if (!setup_ || !(setup_->key == key)) {
    setup_ = std::make_unique<Setup>();
    setup_->key = key;
    setup_->converter = make_converter(key);
    if (quarter_turns != 0) setup_->scratch.resize(static_cast<size_t>(picture_width) * picture_height);
  }
  // A failed setup is kept with its key, so further frames with the same key return false here
  // without another attempt.
  if (!setup_->converter) return false;

  // The frames are filled in by hand around memory owned by others; no GstBuffer is mapped, so
  // there is nothing to unmap.
  GstVideoFrame source{}, destination{};
  source.info = *gst_video_converter_get_in_info(setup_->converter);
  source.info.stride[0] = frame.stride_y, source.info.stride[1] = frame.stride_u,
  source.info.stride[2] = frame.stride_v;
  // GstVideoFrame has only mutable plane pointers; the source planes are just read.
  source.data[0] = const_cast<uint8_t *>(frame.y);
  source.data[1] = const_cast<uint8_t *>(frame.u);
  source.data[2] = const_cast<uint8_t *>(frame.v);
  destination.info = *gst_video_converter_get_out_info(setup_->converter);
  destination.data[0] = quarter_turns == 0 ? target.pixels : reinterpret_cast<uint8_t *>(setup_->scratch.data());
  gst_video_converter_frame(setup_->converter, &source, &destination);
  if (quarter_turns == 0) return true;

  // The bars and the turned picture cover separate pixels that together make up the whole target,
  // so no pixel keeps its previous content.
  fill_bars(target, left, top, shown_width, shown_height);
  turn_into(setup_->scratch.data(), picture_width, picture_height, quarter_turns, target, left, top);
  return true;
}

}  // namespace plumo
