/*
 * Finds a content type by isolating the file name, taking its extension in lower case and scanning
 * a small table.
 */
#include "host/assets/content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace plumo {

namespace {
// Extensions are written in lower case without the dot, since the lookup compares them exactly
// after lowering the path's own. The array's length is part of its type, so a new row needs a
// larger count.
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypesByExtension{{
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
}};
}  // namespace

std::string_view content_type_for_path(std::string_view path) {
  const auto name_start = path.find_last_of('/');
  // The folders are cut off first so that a dot in one, as in "/v1.2/readme", is not taken for the
  // start of an extension.
  const auto file_name = name_start == std::string_view::npos ? path : path.substr(name_start + 1);
  const auto dot = file_name.find_last_of('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // The last dot counts: "app.min.JS" gives "JS", lowered to "js".
  std::string extension(file_name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [known, type] : kTypesByExtension) {
    if (known == extension) return type;
  }
  return "application/octet-stream";
}

}  // namespace plumo
