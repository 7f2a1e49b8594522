# Tests of the whole program from outside, run by ctest with the rest: the
# binary spawned on pseudo-terminals (in nvman_tests), the tmux journeys, the
# screen's bytes in pyte and xterm, the manual page's formatting and the
# sysop's README.
if(NOT NVMAN_TESTS)
  return()
endif()

# The help file built from help/nv_man.txt, the one installed and built in.
target_link_libraries(nvman_tests PRIVATE nvman_builtin_help)
target_compile_definitions(nvman_tests PRIVATE NVMAN_HELP_FILE="${NVMAN_HELP_FILE}")
# support/terminal_process.cpp runs the binary on a pseudo-terminal (openpty).
target_link_libraries(nv_test_support PUBLIC util)

# They need programs the build does not (tmux, groff and mandoc, strace,
# pyte, Xvfb, xterm); tools/deps.sh tests installs them, and a test whose
# program is missing fails rather than skips.
# Under a cross build's emulator the programs are the scripts that start them
# through it (NVMAN_TEST_PROGRAMS_DIR).
add_test(NAME e2e_journeys COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh ${NVMAN_TEST_PROGRAMS_DIR}/nvman)
# The same under LANG=C in a UTF-8 tmux: the lines through the VT100 set.
add_test(NAME e2e_journeys_lang_c COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh --lang C ${NVMAN_TEST_PROGRAMS_DIR}/nvman)
# The journeys time a few answers; other tests running beside them would skew
# that. The package build leaves them out (label tmux): a build machine may
# have no tmux server to run, and is often too busy for answers in time.
set_tests_properties(e2e_journeys e2e_journeys_lang_c PROPERTIES RUN_SERIAL ON TIMEOUT 600 LABELS tmux)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set_tests_properties(e2e_journeys e2e_journeys_lang_c PROPERTIES ENVIRONMENT NVMAN_E2E_EMULATED=1)
endif()

# The screen writer's streams rendered by pyte, and drawn in a real xterm
# with REP and without (tests/terminals). The package build leaves them out
# too (label terminals): it has neither pyte nor an X server.
add_test(NAME terminals_pyte COMMAND bash ${CMAKE_SOURCE_DIR}/tests/terminals/run.sh pyte ${NVMAN_TEST_PROGRAMS_DIR}/dump_streams)
add_test(NAME terminals_xterm COMMAND bash ${CMAKE_SOURCE_DIR}/tests/terminals/run.sh xterm ${NVMAN_TEST_PROGRAMS_DIR}/dump_streams)
set_tests_properties(terminals_pyte terminals_xterm PROPERTIES LABELS terminals)
set_tests_properties(terminals_xterm PROPERTIES TIMEOUT 300)

# The system calls of start-up, of a flood of keys and of a Save, traced by
# strace; not under the sanitizers, whose runtime makes calls and sets
# handlers of its own, nor under an emulator, whose calls strace would see.
# The package build leaves them out (label strace): a build machine may not
# let a process trace another.
if(NOT NVMAN_SANITIZE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME system_calls
           COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/e2e/system_calls.py $<TARGET_FILE:nvman>)
  set_tests_properties(system_calls PROPERTIES LABELS strace TIMEOUT 120)
endif()

add_test(NAME man_page_formats_cleanly
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/man/check.sh ${NVMAN_MAN_PAGE} ${PROJECT_VERSION})

add_test(NAME sysop_readme_leaves_out_the_developers_parts
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/docs/sysop_readme.sh
                 ${CMAKE_SOURCE_DIR}/cmake/sysop_readme.cmake ${NVMAN_SYSOP_README})

add_test(NAME readme_commands_can_be_run
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/docs/readme_commands.sh ${CMAKE_SOURCE_DIR})

add_test(NAME include_rules_hold
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tools/include_rules.sh ${CMAKE_SOURCE_DIR}/src)

# The floors' include check itself, on files that each hold one thing a floor
# may not.
add_test(NAME floor_check_refuses_what_a_floor_may_not_hold
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tools/check_floor.sh
                 ${CMAKE_SOURCE_DIR}/cmake/check_floor.cmake ${CMAKE_COMMAND})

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
