# Cross build for armhf Linux with Debian's g++-arm-linux-gnueabihf:
#   cmake -B build-armhf --toolchain cmake/toolchain-armhf.cmake   (or --preset armhf)
set(NVMAN_CROSS_TRIPLET arm-linux-gnueabihf)
set(NVMAN_CROSS_PROCESSOR arm)
set(NVMAN_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
