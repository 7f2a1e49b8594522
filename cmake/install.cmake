# Installing nvman (cmake --install build --strip; debian/ packages the same):
#
#   bin/nvman
#   share/nvman/nv_man.hlp              the help pages
#   share/man/man1/nvman.1              the manual page, its version and date from the build
#   share/doc/nvman/README.md           the sysop's README: README.md without the developers' parts
#   share/doc/nvman/LICENSE
#   share/doc/nvman/examples/           the demo data
#
# The program finds its help file from where its executable lies, so the
# relative path from the one folder to the other is compiled in.
include(GNUInstallDirs)

file(RELATIVE_PATH NVMAN_HELP_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/nvman)
target_compile_definitions(nvman PRIVATE NVMAN_HELP_FROM_BIN="${NVMAN_HELP_FROM_BIN}")

# The release tarball's binary (tools/release.sh): the same program linked
# fully static, and still position independent where the C library has the
# start file for that (rcrt1.o; Debian's armhf and s390x have none), so that
# it runs on any Linux of its architecture whatever its C and C++ runtime.
# Built only when asked for.
add_executable(nvman_static EXCLUDE_FROM_ALL src/main.cpp src/entry.cpp)
target_link_libraries(nvman_static PRIVATE nv_shell nv_posix nvman_builtin_help)
target_compile_definitions(nvman_static PRIVATE NVMAN_HELP_FROM_BIN="${NVMAN_HELP_FROM_BIN}")
set_target_properties(nvman_static PROPERTIES NVMAN_FULLY_STATIC ON)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=rcrt1.o
                OUTPUT_VARIABLE NVMAN_RCRT1 OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(CMAKE_POSITION_INDEPENDENT_CODE AND IS_ABSOLUTE "${NVMAN_RCRT1}" AND EXISTS "${NVMAN_RCRT1}")
  set(NVMAN_STATIC_PIE ON)
  # Given among the libraries, so that it comes after the -pie that CMake adds
  # for a position-independent executable, which would make it dynamic again.
  target_link_libraries(nvman_static PRIVATE -static-pie)
else()
  set(NVMAN_STATIC_PIE OFF)
  set_target_properties(nvman_static PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_libraries(nvman_static PRIVATE -static)
endif()
# For tools/release.sh: whether the static binary is position independent.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/nvman_static.kind CONTENT "$<IF:$<BOOL:${NVMAN_STATIC_PIE}>,static-pie,static>\n")

# The manual page's date is the build's: SOURCE_DATE_EPOCH when set (package
# builds set it), else the last commit's, else today; so that the same tree
# always gives the same page.
set(NVMAN_MAN_PAGE ${NVMAN_GENERATED_DIR}/nvman.1)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE NVMAN_COMMIT_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE NVMAN_GIT_STATUS ERROR_QUIET)
  if(NVMAN_GIT_STATUS EQUAL 0 AND NVMAN_COMMIT_TIME MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${NVMAN_COMMIT_TIME})
    string(TIMESTAMP NVMAN_MAN_DATE "%Y-%m-%d" UTC)
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
endif()
if(NOT NVMAN_MAN_DATE)
  string(TIMESTAMP NVMAN_MAN_DATE "%Y-%m-%d" UTC)
endif()
configure_file(${CMAKE_SOURCE_DIR}/man/nvman.1 ${NVMAN_MAN_PAGE} @ONLY)

include(${CMAKE_SOURCE_DIR}/cmake/sysop_readme_target.cmake)

install(TARGETS nvman RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${NVMAN_HELP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/nvman)
install(FILES ${NVMAN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${NVMAN_SYSOP_README} ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        PATTERN ".git*" EXCLUDE)
