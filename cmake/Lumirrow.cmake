# Shared compile settings for every target of the project.
add_library(lumirrow_options INTERFACE)
target_compile_options(lumirrow_options INTERFACE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
# __FILE__ names sources from the repository root ("engine/node.cpp"), as the misuse lines show them.
target_compile_options(lumirrow_options INTERFACE -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
if(LUMIRROW_WERROR)
  target_compile_options(lumirrow_options INTERFACE -Werror)
endif()
if(LUMIRROW_SANITIZE)
  # The sanitizers' instrumentation makes GCC's flow analysis report false "maybe uninitialized" uses
  # inside the standard library.
  target_compile_options(lumirrow_options INTERFACE -Wno-maybe-uninitialized)
endif()
if(LUMIRROW_SANITIZE STREQUAL "address")
  # float-cast-overflow named as well: GCC's "undefined" leaves out a float converted to an integer
  # it does not fit.
  target_compile_options(lumirrow_options INTERFACE -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer)
  target_link_options(lumirrow_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
elseif(LUMIRROW_SANITIZE STREQUAL "thread")
  target_compile_options(lumirrow_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(lumirrow_options INTERFACE -fsanitize=thread)
endif()

# The layers of the game, lowest first, and the layers each may include besides itself. A layer's
# library is compiled against a view of the source tree that holds only those folders, so a
# wrong-way include ("menus/..." in words/) is a missing file and fails the build. app/, tests/ and
# bench/ sit on top and see the whole tree.
set(LUMIRROW_LAYERS engine bridge shell words effects progress menus games)
set(LUMIRROW_LAYER_USES_engine)
set(LUMIRROW_LAYER_USES_bridge engine)
set(LUMIRROW_LAYER_USES_shell engine bridge)
set(LUMIRROW_LAYER_USES_words engine bridge shell)
set(LUMIRROW_LAYER_USES_effects engine bridge shell)
# progress/ (the learning record) uses words (word counts, the draws' chooser seam); menus and
# games use it.
set(LUMIRROW_LAYER_USES_progress engine bridge shell words)
set(LUMIRROW_LAYER_USES_menus engine bridge shell words effects progress)
set(LUMIRROW_LAYER_USES_games engine bridge shell words effects progress menus)

# lumirrow_layer_view(layer out): makes <build>/layers/<layer>/ with a link to each folder the
# layer may include (itself too) and names it in `out`.
function(lumirrow_layer_view layer out)
  if(NOT layer IN_LIST LUMIRROW_LAYERS)
    message(FATAL_ERROR "${layer} is not a layer; add it to LUMIRROW_LAYERS with the layers it uses")
  endif()
  set(view ${CMAKE_BINARY_DIR}/layers/${layer})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(used ${LUMIRROW_LAYER_USES_${layer}} ${layer})
    if(EXISTS ${PROJECT_SOURCE_DIR}/${used})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${used} ${view}/${used} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# lumirrow_module(name LAYER layer DEPS ... [EXCLUDE file.cpp ...]): a static library of every .cpp
# in the calling folder (sub-folders included) but the excluded ones, compiled against the layer's
# view of the tree. Its users reach its headers through their own view (a higher layer) or the
# whole tree (app, tests, bench).
function(lumirrow_module name)
  cmake_parse_arguments(M "" "LAYER" "DEPS;EXCLUDE" ${ARGN})
  if(NOT M_LAYER)
    message(FATAL_ERROR "lumirrow_module(${name}) needs its LAYER")
  endif()
  lumirrow_layer_view(${M_LAYER} view)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x ${M_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PRIVATE ${view})
    target_link_libraries(${name} PUBLIC lumirrow_options ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE lumirrow_options ${M_DEPS})
  endif()
  set_target_properties(${name} PROPERTIES LUMIRROW_LAYER ${M_LAYER})
endfunction()

# lumirrow_test_suite(name DEPS ... [WINDOW_TESTS filter]): one GoogleTest program from every .cpp
# in the calling folder. WINDOW_TESTS (a --gtest_filter pattern) names the tests that open windows on
# the shared test display: they hold the lock "x_display" so that two never run at the same time
# (one window's frames would be slowed or covered by the other's).
function(lumirrow_test_suite name)
  cmake_parse_arguments(T "" "WINDOW_TESTS" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE lumirrow_test_support ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(env "LUMIRROW_RESOURCES=${LUMIRROW_PACK_DIR};SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
  if(T_WINDOW_TESTS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${T_WINDOW_TESTS}"
      PROPERTIES ENVIRONMENT "${env}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${T_WINDOW_TESTS}"
      PROPERTIES ENVIRONMENT "${env}" RESOURCE_LOCK x_display)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()
