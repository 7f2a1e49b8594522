# The help pages built into nvman, shown where neither the data directory nor
# the installation has an nv_man.hlp: help/nv_man.txt compiled by mkhelp into
# generated/nv_man.hlp (which is also the file installed), and that file's
# bytes compiled into the program: generated/builtin_help.h declares
# std::string_view nv::BuiltInHelpFile().
set(NVMAN_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${NVMAN_GENERATED_DIR})
set(NVMAN_HELP_FILE ${NVMAN_GENERATED_DIR}/nv_man.hlp)
# mkhelp runs on the build machine: natively, or through a cross build's
# emulator (which add_custom_command puts before the target's path); a cross
# build without an emulator makes a build-machine mkhelp of its own.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  include(${CMAKE_SOURCE_DIR}/cmake/host_tools.cmake)
  set(NVMAN_MKHELP ${NVMAN_HOST_MKHELP})
  set(NVMAN_MKHELP_DEPENDS nvman_host_tools)
else()
  set(NVMAN_MKHELP mkhelp)
  set(NVMAN_MKHELP_DEPENDS mkhelp)
endif()
add_custom_command(
  OUTPUT ${NVMAN_HELP_FILE} ${NVMAN_GENERATED_DIR}/builtin_help.cpp ${NVMAN_GENERATED_DIR}/builtin_help.h
  COMMAND ${NVMAN_MKHELP} ${CMAKE_SOURCE_DIR}/help/nv_man.txt ${NVMAN_HELP_FILE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${NVMAN_HELP_FILE} -DOUTPUT=${NVMAN_GENERATED_DIR}/builtin_help.cpp
          -DNAME=BuiltInHelpFile -P ${CMAKE_SOURCE_DIR}/cmake/embed_bytes.cmake
  DEPENDS ${NVMAN_MKHELP_DEPENDS} ${CMAKE_SOURCE_DIR}/help/nv_man.txt ${CMAKE_SOURCE_DIR}/cmake/embed_bytes.cmake
  COMMENT "Building the help pages into nvman")
add_library(nvman_builtin_help STATIC ${NVMAN_GENERATED_DIR}/builtin_help.cpp ${NVMAN_GENERATED_DIR}/builtin_help.h)
target_include_directories(nvman_builtin_help PUBLIC ${NVMAN_GENERATED_DIR})
target_link_libraries(nvman PRIVATE nvman_builtin_help)
