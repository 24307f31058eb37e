# stub.cmake - assembles the DOS extender stub (stub.bin) from this folder.
# Include it from the CMakeLists.txt that embeds the stub; it sets
#   ORVIK_STUB_BIN  the path of the assembled stub.bin
# and adds the target orvik_stub that builds it. The services (int21.asm,
# dpmi.asm) are assembled in when both files are present. The payload
# header's constants come from exe_format.h: exe_format_inc writes them as
# the NASM include exe_format.inc in the build tree before the stub is
# assembled.
find_program(ORVIK_NASM nasm REQUIRED)
set(ORVIK_STUB_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ORVIK_STUB_BIN ${CMAKE_CURRENT_BINARY_DIR}/stub.bin)
file(GLOB ORVIK_STUB_SOURCES CONFIGURE_DEPENDS
     ${ORVIK_STUB_DIR}/*.asm ${ORVIK_STUB_DIR}/*.inc)
set(ORVIK_STUB_FORMAT_INC ${CMAKE_CURRENT_BINARY_DIR}/exe_format.inc)
add_executable(exe_format_inc ${ORVIK_STUB_DIR}/exe_format_inc.cpp)
target_include_directories(exe_format_inc PRIVATE ${ORVIK_STUB_DIR}/..)
target_compile_options(exe_format_inc PRIVATE -Wall -Wextra)
add_custom_command(
  OUTPUT ${ORVIK_STUB_FORMAT_INC}
  COMMAND exe_format_inc ${ORVIK_STUB_FORMAT_INC}
  DEPENDS exe_format_inc
  COMMENT "Writing the stub's payload header constants"
  VERBATIM)
set(ORVIK_STUB_DEFINES)
if(EXISTS ${ORVIK_STUB_DIR}/int21.asm AND EXISTS ${ORVIK_STUB_DIR}/dpmi.asm)
  list(APPEND ORVIK_STUB_DEFINES -DHAVE_SERVICES)
endif()
add_custom_command(
  OUTPUT ${ORVIK_STUB_BIN}
  COMMAND ${ORVIK_NASM} -f bin ${ORVIK_STUB_DEFINES} -I${ORVIK_STUB_DIR}/
          -I${CMAKE_CURRENT_BINARY_DIR}/
          -o ${ORVIK_STUB_BIN} ${ORVIK_STUB_DIR}/stub.asm
  DEPENDS ${ORVIK_STUB_SOURCES} ${ORVIK_STUB_FORMAT_INC}
  COMMENT "Assembling the DOS extender stub"
  VERBATIM)
add_custom_target(orvik_stub DEPENDS ${ORVIK_STUB_BIN})
