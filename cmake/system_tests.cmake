# Tests of the whole program from outside, run by ctest with the rest: the
# binary spawned on pseudo-terminals (in nvman_tests), the tmux journeys, and
# the manual page's formatting.
if(NOT NVMAN_TESTS)
  return()
endif()

# The help file built from help/nv_man.txt, the one installed and built in.
target_link_libraries(nvman_tests PRIVATE nvman_builtin_help)
target_compile_definitions(nvman_tests PRIVATE NVMAN_HELP_FILE="${NVMAN_HELP_FILE}")
# support/terminal_process.cpp runs the binary on a pseudo-terminal (openpty).
target_link_libraries(nv_test_support PUBLIC util)

# Both need a program the build does not (tmux, groff); tools/deps.sh tests
# installs them, and a test whose program is missing fails rather than skips.
add_test(NAME e2e_journeys COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh $<TARGET_FILE:nvman>)
# The journeys time a few answers; other tests running beside them would skew that.
set_tests_properties(e2e_journeys PROPERTIES RUN_SERIAL ON TIMEOUT 600)

add_test(NAME man_page_formats_cleanly
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/man/check.sh ${CMAKE_SOURCE_DIR}/man/nvman.1)
