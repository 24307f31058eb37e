# The CPU emulator library Unicorn, 2.1 or later, as the target
# `orvik_unicorn`.
#
# The system's library is used when it is new enough. Otherwise (Debian 12
# ships 2.0.1) scripts/unicorn fetches Debian 13's packages into
# build/unicorn/ at configure time; dosvm then links that copy, and the
# installed kit carries it in lib/orvik/ beside dosvm, which finds it by a
# relative run path ($ORIGIN). ORVIK_UNICORN_PRIVATE is then the path of the
# private copy, else empty.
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
execute_process(COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/unicorn ${dir} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dosvm needs Unicorn 2.1 or later: the system has none, and scripts/unicorn "
                      "could not fetch Debian 13's copy (see its message above)")
endif()
set(root ${dir}/root/usr)
set(lib ${root}/lib/x86_64-linux-gnu/libunicorn.so.2)
add_library(orvik_unicorn_private SHARED IMPORTED)
set_target_properties(orvik_unicorn_private PROPERTIES
  IMPORTED_LOCATION ${lib}
  IMPORTED_SONAME libunicorn.so.2
  INTERFACE_INCLUDE_DIRECTORIES ${root}/include)
target_link_libraries(orvik_unicorn INTERFACE orvik_unicorn_private)
target_include_directories(orvik_unicorn_headers INTERFACE ${root}/include)
set(ORVIK_UNICORN_PRIVATE ${lib} CACHE INTERNAL "")
message(STATUS "Unicorn 2.1 of Debian 13, private copy ${lib}")
