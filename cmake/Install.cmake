# Installation and the Debian package.
#
# A prefix P receives:
#   P/lib/orvik/   the application directory of the editor: the programs ov,
#                  make, orvik, stubit, dosvm and include/ (the library texts)
#   P/bin/         relative symbolic links to orvik, dosvm, stubit and ov in
#                  P/lib/orvik; every program takes its own directory from
#                  /proc/self/exe, so a link still finds lib/orvik. The build
#                  driver make is never linked there: it would hide the
#                  system's make.
#   P/share/       the desktop entry and the icon of the editor; the manual
#                  pages (man1, gzip'd); in doc/orvik-kit/ the README, the
#                  documents it links (docs/*.md), the copyright file and
#                  the package's changelog
#   P/lib/orvik/libunicorn.so.2
#                  when dosvm was built against a private copy of the
#                  emulator library (cmake/Unicorn.cmake): a link to that
#                  copy in P/lib/orvik/private/, found by dosvm's run path
#                  $ORIGIN
#
# Each program is installed only when its target exists, so a part that is
# not in the tree yet leaves the others installable.

set(ORVIK_APPDIR lib/orvik)

# Every program of the kit, and those of them that a user starts from PATH.
set(ORVIK_PROGRAMS orvik make ov stubit dosvm)
set(ORVIK_ON_PATH orvik dosvm stubit ov)

set(ORVIK_LINK_DIR ${CMAKE_BINARY_DIR}/install-links)
file(REMOVE_RECURSE ${ORVIK_LINK_DIR})
file(MAKE_DIRECTORY ${ORVIK_LINK_DIR})

foreach(program IN LISTS ORVIK_PROGRAMS)
  if(NOT TARGET ${program})
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${ORVIK_APPDIR})
  if(program IN_LIST ORVIK_ON_PATH)
    # The link is made here, in the build tree, and installed as a link.
    file(CREATE_LINK ../${ORVIK_APPDIR}/${program} ${ORVIK_LINK_DIR}/${program} SYMBOLIC)
    install(FILES ${ORVIK_LINK_DIR}/${program} DESTINATION bin)
  endif()
endforeach()

if(TARGET dosvm AND ORVIK_UNICORN_PRIVATE)
  # The file itself lies one folder deeper, and a link beside dosvm names
  # it: a library straight in lib/orvik would be taken for one of the
  # dynamic linker's, and the package would run ldconfig for nothing.
  install(FILES ${ORVIK_UNICORN_PRIVATE} DESTINATION ${ORVIK_APPDIR}/private)
  file(CREATE_LINK private/libunicorn.so.2 ${ORVIK_LINK_DIR}/libunicorn.so.2 SYMBOLIC)
  install(FILES ${ORVIK_LINK_DIR}/libunicorn.so.2 DESTINATION ${ORVIK_APPDIR})
endif()

# The run-time library texts, straight from the source tree.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/
  DESTINATION ${ORVIK_APPDIR}/include
  OPTIONAL
  PATTERN CMakeLists.txt EXCLUDE)

if(TARGET ov)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/orvik-studio.desktop
    DESTINATION share/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/orvik-studio.svg
    DESTINATION share/icons/hicolor/scalable/apps)
endif()

# The manual pages and the package's changelog, compressed as the
# distribution wants them (gzip -9, no name or time stamp inside).
find_program(ORVIK_GZIP gzip REQUIRED)
set(ORVIK_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(ORVIK_PACKAGING_FILES)
function(orvik_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVIK_PACKAGING_OUT}
    COMMAND ${ORVIK_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  set(ORVIK_PACKAGING_FILES ${ORVIK_PACKAGING_FILES} ${output} PARENT_SCOPE)
endfunction()
foreach(program IN LISTS ORVIK_ON_PATH)
  if(TARGET ${program})
    orvik_gzip(${CMAKE_SOURCE_DIR}/packaging/man/${program}.1 ${ORVIK_PACKAGING_OUT}/${program}.1.gz)
    install(FILES ${ORVIK_PACKAGING_OUT}/${program}.1.gz DESTINATION share/man/man1)
  endif()
endforeach()
orvik_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian ${ORVIK_PACKAGING_OUT}/changelog.Debian.gz)
add_custom_target(orvik_packaging_files ALL DEPENDS ${ORVIK_PACKAGING_FILES})

# The documentation, laid out as in the source tree, so that the README's
# links (docs/language.md, docs/dosvm.md, ...) hold where it is installed.
install(FILES ${CMAKE_SOURCE_DIR}/README.md
  ${CMAKE_SOURCE_DIR}/packaging/copyright
  ${ORVIK_PACKAGING_OUT}/changelog.Debian.gz
  DESTINATION share/doc/orvik-kit)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION share/doc/orvik-kit/docs
  FILES_MATCHING PATTERN "*.md")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian/orvik-kit DESTINATION share/lintian/overrides)

# The installed layout, and the installed compiler run from elsewhere.
add_test(NAME install_layout
  COMMAND sh ${CMAKE_SOURCE_DIR}/packaging/test_install.sh
          ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND})
set_tests_properties(install_layout PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)

# The Debian package: `cpack -G DEB` in the build directory.
set(CPACK_PACKAGE_NAME orvik-kit)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_VENDOR "Orvik kit maintainers")
set(CPACK_PACKAGE_CONTACT "Orvik kit maintainers <maintainers@orvik.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "BASIC compiler, editor and virtual machine for 32-bit DOS-extender programs")
# The long description in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
  "The Orvik kit: the orvik compiler and its run-time library, stubit, which
turns assembled objects into executables, dosvm, a virtual 32-bit
DOS-extender machine that runs them, and Orvik Studio (ov), the editor that
builds and runs programs.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_NAME orvik-kit)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvik kit maintainers <maintainers@orvik.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Libraries found by dpkg-shlibdeps, and the programs the compiler and
# stubit start.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(ORVIK_UNICORN_PRIVATE)
  # The private copy of the emulator library travels in the package, so the
  # package needs no emulator library of the system.
  get_filename_component(ORVIK_UNICORN_PRIVATE_DIR ${ORVIK_UNICORN_PRIVATE} DIRECTORY)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ORVIK_UNICORN_PRIVATE_DIR})
endif()
# dosvm opens SDL2 (for its window) and libpng (for pictures) only when a
# run needs them, so dpkg-shlibdeps does not see them: they are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "nasm, binutils, libsdl2-2.0-0, libpng16-16")
find_program(ORVIK_DPKG dpkg)
if(ORVIK_DPKG)
  execute_process(COMMAND ${ORVIK_DPKG} --print-architecture
    OUTPUT_VARIABLE ORVIK_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ORVIK_DEB_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A Debian revision: the package is not a native one, and its changelog is
# changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
include(CPack)
