# Cross build for aarch64 Linux with Debian's g++-aarch64-linux-gnu:
#   cmake -B build-aarch64 --toolchain cmake/toolchain-aarch64.cmake   (or --preset aarch64)
set(NVMAN_CROSS_TRIPLET aarch64-linux-gnu)
set(NVMAN_CROSS_PROCESSOR aarch64)
set(NVMAN_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
