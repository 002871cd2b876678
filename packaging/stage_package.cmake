# Run by CPack on the staged package, before the .deb is made:
# - each font of the pack that is byte for byte a file of the system's font folders becomes a
#   relative link to it (the package depends on the Debian font packages that hold them), so the
#   package carries no copies of system fonts;
# - the shared libraries the program links become dependencies (dpkg-shlibdeps on the program
#   alone: CPack's own search runs `file` on each of the pack's thousands of files).
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
file(GLOB pack_fonts ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lumirrow/resources/fonts/*.tt[fc])
foreach(font ${pack_fonts})
  get_filename_component(name ${font} NAME)
  file(GLOB_RECURSE system_copies /usr/share/fonts/*/${name})
  foreach(system ${system_copies})
    file(SHA256 ${font} a)
    file(SHA256 ${system} b)
    if(a STREQUAL b)
      get_filename_component(dir ${font} DIRECTORY)
      string(REPLACE "${root}" "" installed_dir "${dir}")
      file(RELATIVE_PATH target ${installed_dir} ${system})
      file(REMOVE ${font})
      file(CREATE_LINK ${target} ${font} SYMBOLIC)
      break()
    endif()
  endforeach()
endforeach()

file(GLOB programs ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/* ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/games/*)
set(work ${root}/../shlibdeps)
file(MAKE_DIRECTORY ${work}/debian)
file(TOUCH ${work}/debian/control)
execute_process(COMMAND dpkg-shlibdeps -O ${programs} WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE shlibs ERROR_VARIABLE why RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE ${work})
if(failed OR NOT shlibs MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps could not list the program's libraries: ${why}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" shlibs "${shlibs}")
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${shlibs}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${shlibs}")
endif()
