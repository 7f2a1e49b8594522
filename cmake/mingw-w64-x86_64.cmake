# Cross-builds nvman for 64-bit Windows with Debian's MinGW-w64 compiler
# (g++-mingw-w64-x86-64, its posix thread model, which gives std::thread):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The help file is made by mkhelp on the build machine (the Windows build
# runs none of its own programs while it builds): a native build's, given as
# -DNVMAN_HELP_FILE_FROM=build/generated/nv_man.hlp, or one built for the
# purpose. See cmake/windows.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(NVMAN_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${NVMAN_MINGW_PREFIX}-g++-posix ${NVMAN_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${NVMAN_MINGW_PREFIX}-gcc-posix ${NVMAN_MINGW_PREFIX}-gcc REQUIRED)
set(CMAKE_RC_COMPILER ${NVMAN_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${NVMAN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The programs run under wine where they are built on Linux.
find_program(NVMAN_WINE NAMES wine wine64)
if(NVMAN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NVMAN_WINE})
endif()
