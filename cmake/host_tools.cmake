# The build-time tools for the build machine, for a cross build that has no
# emulator to run its own: this source tree configured again, natively and
# without the tests, in host-tools/ of the build folder, of which only mkhelp
# is built. CC, CXX and a toolchain file in the environment are the target's,
# so the native compilers are named.
include(ExternalProject)
set(NVMAN_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)
set(NVMAN_HOST_MKHELP ${NVMAN_HOST_TOOLS_DIR}/mkhelp)
set(NVMAN_HOST_CXX c++ CACHE STRING "The build machine's C++ compiler, for the build-time tools")
# Under make, the outer build's jobs are shared with it ($(MAKE)).
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(NVMAN_HOST_BUILD $(MAKE) mkhelp)
else()
  set(NVMAN_HOST_BUILD ${CMAKE_COMMAND} --build <BINARY_DIR> --target mkhelp)
endif()
ExternalProject_Add(nvman_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${NVMAN_HOST_TOOLS_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE= -DCMAKE_CXX_COMPILER=${NVMAN_HOST_CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
             -DNVMAN_TESTS=OFF -DNVMAN_HARDENING=OFF -DNVMAN_STATIC_CXX_RUNTIME=OFF
  BUILD_COMMAND ${NVMAN_HOST_BUILD}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${NVMAN_HOST_MKHELP})
