# Cross build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu:
#   cmake -B build-i386 --toolchain cmake/toolchain-i386.cmake   (or --preset i386)
# An x86-64 kernel runs its programs itself, with no emulator, but the system
# may have no i386 C library (/lib/ld-linux.so.2, which multilib brings) and
# has no i386 C++ runtime: on x86-64 the programs are linked to take the
# loader and the libraries from the cross compiler's root, so that the build
# and its tests run here. A release is linked static and has neither.
set(NVMAN_CROSS_TRIPLET i686-linux-gnu)
set(NVMAN_CROSS_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
if(CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64")
  # Linked into every program but a fully static one (CMakeLists.txt), where
  # a loader named would make it ask for one.
  set(NVMAN_CROSS_LOADER_LINK_OPTIONS
      LINKER:--dynamic-linker=${NVMAN_CROSS_ROOT}/lib/ld-linux.so.2 LINKER:-rpath,${NVMAN_CROSS_ROOT}/lib)
endif()
