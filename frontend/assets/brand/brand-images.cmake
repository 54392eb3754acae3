# Makes the site icon and the logo and link-preview images from the one
# vector mark, mark.svg, which the page's LogoMark draws too. Each image is
# its template with the mark's path and the build's colours filled in, then
# rasterised with rsvg-convert: no image is drawn by hand, so every one shows
# the same mark. Sets frontend_brand_files to the files made.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(brand_dir ${CMAKE_CURRENT_LIST_DIR})
set(brand_out ${CMAKE_BINARY_DIR}/frontend-brand)
file(READ ${brand_dir}/mark.svg mark_svg)
string(REGEX MATCH " d=\"([^\"]+)\"" mark_match "${mark_svg}")
set(PLUMO_MARK_PATH "${CMAKE_MATCH_1}")
if(PLUMO_MARK_PATH STREQUAL "")
  message(FATAL_ERROR "${brand_dir}/mark.svg holds no path")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${brand_dir}/mark.svg)

set(frontend_brand_files)

# One image: template (logo or preview) filled in for a colour and backdrop, as name.png.
function(plumo_brand_image template name BRAND_COLOUR BRAND_BACKDROP)
  configure_file(${brand_dir}/${template}.svg.in ${brand_out}/${name}.svg @ONLY)
  add_custom_command(
    OUTPUT ${brand_out}/${name}.png
    COMMAND ${RSVG_CONVERT} --format=png --output=${brand_out}/${name}.png ${brand_out}/${name}.svg
    DEPENDS ${brand_out}/${name}.svg
    COMMENT "Rasterising ${name}.png")
  set(frontend_brand_files ${frontend_brand_files} ${brand_out}/${name}.png PARENT_SCOPE)
endfunction()

# Production colours for the plain images, which the hosted web app shares.
set(BRAND_COLOUR "#00CE93")
configure_file(${brand_dir}/favico.svg.in ${brand_out}/favico.svg @ONLY)
list(APPEND frontend_brand_files ${brand_out}/favico.svg)
# The site icon is the application's icon too (packaging/).
set(PLUMO_BRAND_ICON_SVG ${brand_out}/favico.svg CACHE INTERNAL "The brand mark in its colour, as SVG")
foreach(template logo preview)
  plumo_brand_image(${template} ${template} "#00CE93" "#1E3A2E")
  plumo_brand_image(${template} ${template}-prod "#00CE93" "#1E3A2E")
  plumo_brand_image(${template} ${template}-staging "#BFA71D" "#2E2A1E")
endforeach()
