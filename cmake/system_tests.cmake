# Tests of the whole program from outside, run by ctest with the rest: the
# binary spawned on pseudo-terminals (in nvman_tests), the tmux journeys, the
# manual page's formatting and the sysop's README.
if(NOT NVMAN_TESTS)
  return()
endif()

# The help file built from help/nv_man.txt, the one installed and built in.
target_link_libraries(nvman_tests PRIVATE nvman_builtin_help)
target_compile_definitions(nvman_tests PRIVATE NVMAN_HELP_FILE="${NVMAN_HELP_FILE}")
# support/terminal_process.cpp runs the binary on a pseudo-terminal (openpty).
target_link_libraries(nv_test_support PUBLIC util)

# Both need a program the build does not (tmux; groff and mandoc); tools/deps.sh tests
# installs them, and a test whose program is missing fails rather than skips.
add_test(NAME e2e_journeys COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh $<TARGET_FILE:nvman>)
# The journeys time a few answers; other tests running beside them would skew
# that. The package build leaves them out (label tmux): a build machine may
# have no tmux server to run, and is often too busy for answers in time.
set_tests_properties(e2e_journeys PROPERTIES RUN_SERIAL ON TIMEOUT 600 LABELS tmux)

add_test(NAME man_page_formats_cleanly
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/man/check.sh ${NVMAN_MAN_PAGE} ${PROJECT_VERSION})

add_test(NAME sysop_readme_leaves_out_the_developers_parts
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/docs/sysop_readme.sh
                 ${CMAKE_SOURCE_DIR}/cmake/sysop_readme.cmake ${NVMAN_SYSOP_README})

# The hardening check itself, on probes built each without one protection;
# then nvman, where the build hardens it (an optimised build, or the
# distribution's flags in CXXFLAGS).
add_test(NAME hardening_check_names_what_is_missing
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tools/check_hardening.sh
                 ${CMAKE_SOURCE_DIR}/tools/check_hardening.sh ${CMAKE_CXX_COMPILER})
if(NVMAN_HARDENING AND NOT NVMAN_SANITIZE AND NOT NVMAN_FUZZ AND
   (CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" OR CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE"))
  add_test(NAME nvman_is_hardened
           COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check_hardening.sh $<TARGET_FILE:nvman>)
endif()
