# The CPU emulator library Unicorn, 2.1 or later, as the target
# `orvik_unicorn`.
#
# The system's library is used when it is new enough. Otherwise (Debian 12
# ships 2.0.1) scripts/unicorn fetches Debian 13's packages into
# build/unicorn/ at configure time, and a copy is linked from them (below).
# The installed kit carries that copy in lib/orvik/ beside dosvm (the build
# tree has a link to it beside dosvm); the tests and benchmarks that call
# the emulator themselves link it. ORVIK_UNICORN_PRIVATE is then the path of
# the private copy, else empty.
#
# `orvik_unicorn_headers` carries the headers alone, for dosvm, which opens
# the library only when a program runs on the emulator (vm/library_loader.h).
if(TARGET orvik_unicorn)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVIK_SYSTEM_UNICORN QUIET IMPORTED_TARGET unicorn>=2.1)
set(ORVIK_UNICORN_PRIVATE "" CACHE INTERNAL "")
add_library(orvik_unicorn INTERFACE)
add_library(orvik_unicorn_headers INTERFACE)
if(ORVIK_SYSTEM_UNICORN_FOUND)
  target_link_libraries(orvik_unicorn INTERFACE PkgConfig::ORVIK_SYSTEM_UNICORN)
  target_include_directories(orvik_unicorn_headers INTERFACE ${ORVIK_SYSTEM_UNICORN_INCLUDE_DIRS})
  message(STATUS "Unicorn ${ORVIK_SYSTEM_UNICORN_VERSION} of the system")
  return()
endif()

set(dir ${CMAKE_BINARY_DIR}/unicorn)
message(STATUS "Unicorn: the system has no 2.1 or later; fetching Debian 13's packages into ${dir}")
execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/../scripts/unicorn ${dir} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dosvm needs Unicorn 2.1 or later: the system has none, and scripts/unicorn "
                      "could not fetch Debian 13's copy (see its message above)")
endif()
set(root ${dir}/root/usr)
set(lib ${root}/lib/x86_64-linux-gnu/libunicorn.so.2)

# The copy dosvm opens is linked here from the same package's static archive,
# exporting the library's interface (uc_*) alone. The package's own shared
# object exports its 30,000 internal functions as well, and the dynamic linker
# binds every internal call through them: 6 ms at each load against about 1 ms,
# where a short program's whole run takes less. Without the archive (or if
# it cannot be linked), the package's shared object is used as it is.
set(archive ${root}/lib/x86_64-linux-gnu/libunicorn.a)
set(linked ${dir}/linked/libunicorn.so.2)
if(EXISTS ${archive} AND (NOT EXISTS ${linked} OR ${archive} IS_NEWER_THAN ${linked}))
  file(MAKE_DIRECTORY ${dir}/linked)
  file(WRITE ${dir}/linked/exports.map "{ global: uc_*; local: *; };\n")
  execute_process(
    COMMAND ${CMAKE_C_COMPILER} -shared -o ${linked}.new -Wl,-soname,libunicorn.so.2
            -Wl,--undefined=uc_open ${archive} -Wl,--version-script=${dir}/linked/exports.map
            -Wl,-z,now -Wl,-z,relro -Wl,--no-undefined -Wl,--as-needed -Wl,--strip-all -lm -lpthread
    RESULT_VARIABLE rc ERROR_VARIABLE why)
  if(rc EQUAL 0)
    file(RENAME ${linked}.new ${linked})
  else()
    file(REMOVE ${linked}.new)
    message(STATUS "Unicorn: the static archive could not be linked (${why}); using the package's library")
  endif()
endif()
if(EXISTS ${linked})
  set(lib ${linked})
endif()
add_library(orvik_unicorn_private SHARED IMPORTED)
set_target_properties(orvik_unicorn_private PROPERTIES
  IMPORTED_LOCATION ${lib}
  IMPORTED_SONAME libunicorn.so.2
  INTERFACE_INCLUDE_DIRECTORIES ${root}/include)
target_link_libraries(orvik_unicorn INTERFACE orvik_unicorn_private)
target_include_directories(orvik_unicorn_headers INTERFACE ${root}/include)
set(ORVIK_UNICORN_PRIVATE ${lib} CACHE INTERNAL "")
message(STATUS "Unicorn 2.1 of Debian 13, private copy ${lib}")
