# Files that include X11 headers stay out of unity batches: X11 defines names like Window, Time and
# Screen that collide with ours in any file compiled together with them.
function(zv_keep_x11_apart sources)
  foreach(src ${sources})
    file(STRINGS "${src}" x11 REGEX "^#include <X11/" LIMIT_COUNT 1)
    if(x11)
      set_source_files_properties("${src}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# zv_layer(NAME DEPS...): a static library from every .cpp under the current folder
# (subfolders included), with the repository root as include path. The headers need C++20, and a library
# built with a sanitizer needs its runtime: a program that links the library gets all three, whatever its
# own project sets. (In the tree's own build the sanitizer's options are already everyone's; the repeat is
# dropped.)
function(zv_layer name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  zv_keep_x11_apart("${sources}")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_compile_options(${name} INTERFACE ${ZV_SANITIZER_COMPILE_OPTIONS})
  target_link_options(${name} INTERFACE ${ZV_SANITIZER_LINK_OPTIONS})
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# zv_test(NAME FOLDER LIBS...): one GoogleTest executable from every .cpp in FOLDER, run by CTest
# with the repository's fontconfig setup and a cache folder inside the build tree.
function(zv_test name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  zv_keep_x11_apart("${sources}")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  zv_test_environment(${name})
endfunction()

# The setting every test runs in: the repository's fonts, a home and cache inside the build tree, the
# sanitizers' options.
function(zv_test_environment name)
  set(cache "${PROJECT_BINARY_DIR}/test-home")
  set_tests_properties(${name} PROPERTIES
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    ENVIRONMENT "FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/tests/fonts.conf;HOME=${cache};XDG_CACHE_HOME=${cache}/cache;ZV_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1"
    TIMEOUT 600)
endfunction()
