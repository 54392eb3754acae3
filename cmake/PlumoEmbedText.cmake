# plumo_embed_text(SYMBOL SOURCE OUTPUT) writes OUTPUT, a C++ source that
# defines `const std::string_view plumo::SYMBOL` holding the text of SOURCE
# (scripts injected into the page are kept as .js files). CMake reconfigures
# when SOURCE changes.
function(plumo_embed_text symbol source output)
  file(READ ${source} PLUMO_EMBEDDED_TEXT)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  set(PLUMO_EMBEDDED_SYMBOL ${symbol})
  file(CONFIGURE OUTPUT ${output} @ONLY CONTENT
"// Generated from ${source}. Do not edit.
#include <string_view>

namespace plumo {
extern const std::string_view @PLUMO_EMBEDDED_SYMBOL@;
const std::string_view @PLUMO_EMBEDDED_SYMBOL@ = R\"plumo_text(@PLUMO_EMBEDDED_TEXT@)plumo_text\";
}  // namespace plumo
")
endfunction()
