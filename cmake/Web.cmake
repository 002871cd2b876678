# The browser build (configured with emcmake; scripts/web-build does it). The libraries come from
# the prefix scripts/web-deps builds and are linked by path: emscripten maps names such as -lSDL2
# to its own ports, which would download their sources. The targets carry the names the native
# build's package look-ups give them, so the folders' CMake files stay the same for both builds.
set(LUMIRROW_WEB_PREFIX "" CACHE PATH "Library prefix made by scripts/web-deps")
if(NOT EXISTS "${LUMIRROW_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "LUMIRROW_WEB_PREFIX must name a prefix built by scripts/web-deps (got '${LUMIRROW_WEB_PREFIX}')")
endif()
set(_p "${LUMIRROW_WEB_PREFIX}")

function(lumirrow_web_target name)
  cmake_parse_arguments(W "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${W_LIBS}")
endfunction()

# SDL2 with SDL2_image, SDL2_ttf (on HarfBuzz and FreeType) and SDL2_mixer, as the native sdl2 +
# SDL2_image + SDL2_ttf + SDL2_mixer pkg-config set.
lumirrow_web_target(PkgConfig::SDL2 INCLUDES "${_p}/include/SDL2;${_p}/include"
  LIBS "${_p}/lib/libSDL2_ttf.a;${_p}/lib/libSDL2_image.a;${_p}/lib/libSDL2_mixer.a;${_p}/lib/libSDL2.a;${_p}/lib/libharfbuzz.a;${_p}/lib/libfreetype.a")
lumirrow_web_target(PkgConfig::PLIST INCLUDES "${_p}/include" LIBS "${_p}/lib/libplist-2.0.a")
lumirrow_web_target(ZLIB::ZLIB INCLUDES "${_p}/include" LIBS "${_p}/lib/libz.a")
# The learning record's SQLite (its printable reports, on cairo and Pango, are not in the browser).
lumirrow_web_target(PkgConfig::PROGRESS_LIBS INCLUDES "${_p}/include" LIBS "${_p}/lib/libsqlite3.a")
lumirrow_web_target(nlohmann_json::nlohmann_json INCLUDES "${_p}/include")
lumirrow_web_target(CLI11::CLI11 INCLUDES "${_p}/include")
# The page runs on one thread: the standard library's mutexes work without a thread library.
lumirrow_web_target(Threads::Threads)

# C++ exceptions are used (the JSON and command-line readers throw, the loaders catch): emscripten
# leaves them off unless asked, at compile and at link time.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexceptions>)
add_link_options(-fexceptions)
unset(_p)
