# plumo_discover_gtests: gtest_discover_tests with LABELS and ENVIRONMENT that
# keep every item.
#
# gtest_discover_tests hands its PROPERTIES to the discovery script as one
# flat list, so a property whose value is itself a list (LABELS "host;asan",
# ENVIRONMENT "A=1;B=2") keeps its first item only and the rest become stray
# arguments. Here LABELS and ENVIRONMENT are taken apart and set on the
# discovered tests by set_tests_properties, from a CTest include file that runs
# after the discovery's own (which defines the list of discovered test names).
# Every other argument goes to gtest_discover_tests unchanged.
#
#   plumo_discover_gtests(target [TEST_PREFIX prefix] [LABELS l1 l2 ...]
#                         [ENVIRONMENT VAR=value ...] [gtest_discover_tests args])
function(plumo_discover_gtests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX" "LABELS;ENVIRONMENT")
  if(arg_UNPARSED_ARGUMENTS MATCHES "(^|;)(TEST_LIST|LABELS|ENVIRONMENT)(;|$)")
    message(FATAL_ERROR "plumo_discover_gtests(${target}): pass LABELS and ENVIRONMENT as its own arguments")
  endif()
  string(MAKE_C_IDENTIFIER "${target}_${arg_TEST_PREFIX}tests" test_list)
  gtest_discover_tests(${target} TEST_PREFIX "${arg_TEST_PREFIX}" TEST_LIST ${test_list}
    ${arg_UNPARSED_ARGUMENTS})

  set(properties "")
  foreach(property LABELS ENVIRONMENT)
    if(arg_${property})
      # A bracket argument keeps the list whole in the generated script.
      string(APPEND properties " ${property} [==[${arg_${property}}]==]")
    endif()
  endforeach()
  if(properties STREQUAL "")
    return()
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${test_list}_properties.cmake")
  # Generated, so that ENVIRONMENT may hold generator expressions.
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(NOT \"\${${test_list}}\" STREQUAL \"\")
  set_tests_properties(\${${test_list}} PROPERTIES${properties})
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
