# Shared compile flags, the one precompiled-header target, and the helpers that make the
# core, shared, feature and test targets all the same way.

add_library(zv_flags INTERFACE)
target_compile_definitions(zv_flags INTERFACE
  QT_NO_CAST_FROM_ASCII QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS QT_NO_URL_CAST_FROM_STRING)
target_compile_options(zv_flags INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
if(ZV_WERROR)
  target_compile_options(zv_flags INTERFACE -Werror)
endif()

# Precompiled headers: Qt's core headers for every target, the widget headers for targets
# that link Qt Widgets. Each target compiles its own (Qt's per-module defines differ).
function(zv_use_pch target)
  cmake_parse_arguments(ARG "CORE_ONLY" "" "" ${ARGN})
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/zv_pch_core.h)
  if(NOT ARG_CORE_ONLY)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/zv_pch_widgets.h)
  endif()
endfunction()

# zv_add_library(<target> <source dir> LIBS <libs...>)
# Sources are collected from the folder so that adding a file needs no list edit.
function(zv_add_library target dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  # The sign-in records build with the core (see src/CMakeLists.txt).
  list(FILTER srcs EXCLUDE REGEX "/feature/auth/data/models/")
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC zv_flags ${ARG_LIBS})
  zv_use_pch(${target})
endfunction()

# zv_add_feature(<name> LIBS <extra libs...>): the static library zv_feature_<name>.
function(zv_add_feature name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  zv_add_library(zv_feature_${name} ${PROJECT_SOURCE_DIR}/src/feature/${name}
    LIBS zv_core zv_shared ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY ZV_FEATURES zv_feature_${name})
endfunction()

# zv_add_tests(<target> <test dir> LIBS <libs...>): one test executable per folder.
function(zv_add_tests target dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_test.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE zv_flags zv_test_support zv_test_main ${ARG_LIBS})
  target_compile_definitions(${target} PRIVATE ZV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  zv_use_pch(${target})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
