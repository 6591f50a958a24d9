# Shared compile flags, the one precompiled-header target, and the helpers that make the
# core, shared, feature and test targets all the same way.

add_library(zv_flags INTERFACE)
target_compile_definitions(zv_flags INTERFACE
  QT_NO_CAST_FROM_ASCII QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS QT_NO_URL_CAST_FROM_STRING)
# A connection always names the object whose life bounds it; tests may connect to their locals.
target_compile_definitions(zv_flags INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:ZV_TEST_CODE>>>:QT_NO_CONTEXTLESS_CONNECT>)
target_compile_options(zv_flags INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
# GoogleTest's own define reaches every target, so that both headers fit them all.
if(ZV_BUILD_TESTS)
  target_compile_definitions(zv_flags INTERFACE GTEST_HAS_PTHREAD=1)
endif()
# Each function and datum in its own section, so that the console's link can drop what nothing
# uses and place the start-up's functions together (zv_lean_link).
target_compile_options(zv_flags INTERFACE -ffunction-sections -fdata-sections)
# mold links the test programs, each of which holds most of the console, in a fraction of the
# time of the default linker; the lean targets are linked by lld (see zv_lean_link).
find_program(ZV_MOLD mold)
find_program(ZV_LLD16 ld.lld-16)
if(ZV_MOLD)
  target_link_options(zv_flags INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:ZV_LEAN_LINK>>>:-fuse-ld=mold>)
endif()
# The start-up trace of scripts/startup-order.sh: every function calls the recorder on entry.
option(ZV_TRACE_STARTUP "Record the functions the start-up runs, for the console's link order" OFF)
if(ZV_TRACE_STARTUP)
  add_library(zv_startup_trace STATIC ${PROJECT_SOURCE_DIR}/tools/startup-trace/startup_trace.cpp)
  target_compile_options(zv_flags INTERFACE -finstrument-functions-after-inlining)
  target_link_libraries(zv_flags INTERFACE zv_startup_trace)
endif()
# The test build runs under AddressSanitizer and UndefinedBehaviorSanitizer: a report ends its
# test (nothing is recovered). The ignore list names only code inside other libraries' headers.
option(ZV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ZV_SANITIZE)
  set(zv_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
    -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/sanitizer-ignorelist.txt)
  target_compile_options(zv_flags INTERFACE ${zv_sanitize_flags})
  target_link_options(zv_flags INTERFACE -fsanitize=address,undefined)
endif()
if(ZV_WERROR)
  target_compile_options(zv_flags INTERFACE -Werror)
endif()
# GCC takes every source of a unity batch but the first for a header, and then warns that a
# coroutine frame holds a type of an unnamed namespace; each source is still in one object only.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(zv_flags INTERFACE -Wno-subobject-linkage)
endif()

# The console's objects are built in unity batches (see the top CMakeLists.txt): most of an
# object's cost is what the Qt and QCoro headers make it instantiate, and a batch pays that once.

# Two precompiled headers, each compiled once and reused: one of Qt, QCoro and the standard
# library for the libraries and programs, and the same with GoogleTest and GoogleMock for the
# tests, so that no library object loads the test framework. GCC takes a reused header only
# when the compile options match, so every target gets its options from zv_flags alone.
# A header takes only the include folders of what it holds, not their modules' defines: GCC
# refuses the header in a target that lacks a define it was built with, and targets link
# different modules.
function(zv_make_pch name)
  cmake_parse_arguments(ARG "" "" "DEPS;HEADERS" ${ARGN})
  add_library(${name} STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/zv_pch.cpp)
  target_link_libraries(${name} PRIVATE zv_flags)
  foreach(dep ${ARG_DEPS})
    target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:${dep},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  # Every target links Qt Core, which brings this define outside debug builds.
  target_compile_definitions(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

set(zv_pch_deps Qt6::Core Qt6::Gui Qt6::Widgets QCoro6::Core)
set(zv_pch_headers ${CMAKE_CURRENT_LIST_DIR}/zv_pch_core.h ${CMAKE_CURRENT_LIST_DIR}/zv_pch_widgets.h)
zv_make_pch(zv_pch DEPS ${zv_pch_deps} HEADERS ${zv_pch_headers})
if(ZV_BUILD_TESTS)
  zv_make_pch(zv_pch_tests DEPS ${zv_pch_deps} GTest::gtest GTest::gmock
    HEADERS ${zv_pch_headers} ${CMAKE_CURRENT_LIST_DIR}/zv_pch_tests.h)
  set_target_properties(zv_pch_tests PROPERTIES ZV_TEST_CODE ON)
endif()

function(zv_use_pch target)
  target_precompile_headers(${target} REUSE_FROM zv_pch)
endfunction()

function(zv_use_test_pch target)
  target_precompile_headers(${target} REUSE_FROM zv_pch_tests)
  set_target_properties(${target} PROPERTIES ZV_TEST_CODE ON)
endfunction()

# zv_add_library(<target> <source dir> LIBS <libs...>)
# Sources are collected from the folder so that adding a file needs no list edit.
function(zv_add_library target dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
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
  zv_use_test_pch(${target})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# zv_lean_link(<target>): the console and its resting-memory benchmark are linked by lld, which
# drops unreferenced sections, folds identical functions whose address is never taken and puts
# the functions that the start-up runs first, in the order they run (cmake/console-link-order.txt,
# made by scripts/startup-order.sh; names that no longer exist are skipped). The start then
# touches far fewer pages of the program's code. The tests keep mold's faster link.
function(zv_lean_link target)
  if(NOT ZV_LLD16 OR ZV_TRACE_STARTUP OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  set(order ${PROJECT_SOURCE_DIR}/cmake/console-link-order.txt)
  set_target_properties(${target} PROPERTIES ZV_LEAN_LINK ON)
  # Relative relocations are packed (the loader reads them all at start), and the static
  # initialisers, which all run at start, are kept together instead of one in every object.
  target_link_options(${target} PRIVATE -fuse-ld=lld --ld-path=${ZV_LLD16} -Wl,--gc-sections -Wl,--icf=safe
    -Wl,-z,pack-relative-relocs -Wl,-z,keep-text-section-prefix)
  if(EXISTS ${order})
    target_link_options(${target} PRIVATE -Wl,--symbol-ordering-file=${order} -Wl,--no-warn-symbol-ordering)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
  endif()
endfunction()
