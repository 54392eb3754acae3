# Adds every direct subfolder of the current source folder that has a
# CMakeLists.txt, so that a component's tests or benchmarks join the build by
# existing.
function(plumo_add_subdirs)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${entries})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
