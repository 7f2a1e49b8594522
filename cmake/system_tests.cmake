# Tests of the whole program from outside, run by ctest with the rest: the
# binary spawned on pseudo-terminals (in nvman_tests), the tmux journeys, the
# screen's bytes in pyte and xterm, and the manual page's formatting.
if(NOT NVMAN_TESTS)
  return()
endif()

# The help file built from help/nv_man.txt, the one installed and built in.
target_link_libraries(nvman_tests PRIVATE nvman_builtin_help)
target_compile_definitions(nvman_tests PRIVATE NVMAN_HELP_FILE="${NVMAN_HELP_FILE}")
# support/terminal_process.cpp runs the binary on a pseudo-terminal (openpty).
target_link_libraries(nv_test_support PUBLIC util)

# They need programs the build does not (tmux, groff, pyte, Xvfb, xterm);
# tools/deps.sh tests installs them, and a test whose program is missing fails
# rather than skips.
add_test(NAME e2e_journeys COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh $<TARGET_FILE:nvman>)
# The same under LANG=C in a UTF-8 tmux: the lines through the VT100 set.
add_test(NAME e2e_journeys_lang_c COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh --lang C $<TARGET_FILE:nvman>)
# The journeys time a few answers; other tests running beside them would skew that.
set_tests_properties(e2e_journeys e2e_journeys_lang_c PROPERTIES RUN_SERIAL ON TIMEOUT 600)

# The screen writer's streams rendered by pyte, and drawn in a real xterm
# with REP and without (tests/terminals).
add_test(NAME terminals_pyte COMMAND bash ${CMAKE_SOURCE_DIR}/tests/terminals/run.sh pyte $<TARGET_FILE:dump_streams>)
add_test(NAME terminals_xterm COMMAND bash ${CMAKE_SOURCE_DIR}/tests/terminals/run.sh xterm $<TARGET_FILE:dump_streams>)
set_tests_properties(terminals_xterm PROPERTIES TIMEOUT 300)

add_test(NAME man_page_formats_cleanly
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/man/check.sh ${CMAKE_SOURCE_DIR}/man/nvman.1)
