# What the cross toolchain files share: Debian's cross compiler for the
# target named by NVMAN_CROSS_TRIPLET (g++-TRIPLET), its libraries and headers
# under /usr/TRIPLET, and the build machine's own programs. The programs the
# build runs itself (mkhelp, the test discovery, ctest) run through
# CMAKE_CROSSCOMPILING_EMULATOR: qemu-user with the target's root where
# qemu is installed. With no emulator the build makes its own tools for the
# build machine (cmake/host_tools.cmake), and the tests run only where this
# machine runs the target's programs itself (i386 on x86-64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${NVMAN_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${NVMAN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${NVMAN_CROSS_TRIPLET}-g++)
set(NVMAN_CROSS_ROOT /usr/${NVMAN_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${NVMAN_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR AND NVMAN_CROSS_QEMU)
  find_program(NVMAN_QEMU NAMES ${NVMAN_CROSS_QEMU} ${NVMAN_CROSS_QEMU}-static)
  if(NVMAN_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${NVMAN_QEMU} -L ${NVMAN_CROSS_ROOT})
  endif()
endif()
