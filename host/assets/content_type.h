// The content type an asset is served with, from its file extension.
#pragma once

#include <string_view>

namespace plumo {

// "application/octet-stream" for an extension not in the table (or none).
std::string_view content_type_for_path(std::string_view path);

}  // namespace plumo
