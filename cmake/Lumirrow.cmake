# Shared compile settings for every target of the project.
add_library(lumirrow_options INTERFACE)
target_compile_options(lumirrow_options INTERFACE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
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

# lumirrow_module(name DEPS ...): a static library of every .cpp in the calling folder
# (sub-folders included), with the repository root as include root.
function(lumirrow_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC lumirrow_options ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE lumirrow_options ${M_DEPS})
  endif()
endfunction()

# lumirrow_test_suite(name DEPS ...): one GoogleTest program from every .cpp in the calling folder.
function(lumirrow_test_suite name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE lumirrow_test_support ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LUMIRROW_RESOURCES=${LUMIRROW_PACK_DIR};SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endfunction()
