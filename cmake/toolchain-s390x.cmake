# Cross build for s390x Linux with Debian's g++-s390x-linux-gnu:
#   cmake -B build-s390x --toolchain cmake/toolchain-s390x.cmake   (or --preset s390x)
set(NVMAN_CROSS_TRIPLET s390x-linux-gnu)
set(NVMAN_CROSS_PROCESSOR s390x)
set(NVMAN_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
