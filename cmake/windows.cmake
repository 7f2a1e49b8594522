# The Windows build, included by CMakeLists.txt in place of the POSIX parts:
# the same floors, the windows/ wing (the console, the directory's files, the
# lock) beside them, nvman.exe, and the tests that run on Windows, all linked
# static so that nvman.exe needs nothing beside it.
#
# The help file is made by mkhelp on the build machine: a native build's
# (NVMAN_HELP_FILE_FROM, its nv_man.hlp), or one this build makes for itself
# (cmake/host_tools.cmake).
set(NVMAN_HELP_FILE_FROM "" CACHE FILEPATH "nv_man.hlp as a native build's mkhelp made it (empty: make one)")

nvman_floor(windows SEES platform LINKS nv_platform)
# The console, the files and the process, from the system's own libraries.
target_link_libraries(nv_windows PUBLIC kernel32 user32 shell32)
target_compile_definitions(nv_windows PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

set(NVMAN_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${NVMAN_GENERATED_DIR})
set(NVMAN_HELP_FILE ${NVMAN_GENERATED_DIR}/nv_man.hlp)
if(NVMAN_HELP_FILE_FROM)
  set(NVMAN_HELP_COMMAND ${CMAKE_COMMAND} -E copy ${NVMAN_HELP_FILE_FROM} ${NVMAN_HELP_FILE})
  set(NVMAN_HELP_DEPENDS ${NVMAN_HELP_FILE_FROM})
else()
  include(${CMAKE_SOURCE_DIR}/cmake/host_tools.cmake)
  set(NVMAN_HELP_COMMAND ${NVMAN_HOST_MKHELP} ${CMAKE_SOURCE_DIR}/help/nv_man.txt ${NVMAN_HELP_FILE})
  set(NVMAN_HELP_DEPENDS nvman_host_tools ${CMAKE_SOURCE_DIR}/help/nv_man.txt)
endif()
add_custom_command(
  OUTPUT ${NVMAN_HELP_FILE} ${NVMAN_GENERATED_DIR}/builtin_help.cpp ${NVMAN_GENERATED_DIR}/builtin_help.h
  COMMAND ${NVMAN_HELP_COMMAND}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${NVMAN_HELP_FILE} -DOUTPUT=${NVMAN_GENERATED_DIR}/builtin_help.cpp
          -DNAME=BuiltInHelpFile -P ${CMAKE_SOURCE_DIR}/cmake/embed_bytes.cmake
  DEPENDS ${NVMAN_HELP_DEPENDS} ${CMAKE_SOURCE_DIR}/cmake/embed_bytes.cmake
  COMMENT "Building the help pages into nvman.exe")
add_library(nvman_builtin_help STATIC ${NVMAN_GENERATED_DIR}/builtin_help.cpp ${NVMAN_GENERATED_DIR}/builtin_help.h)
target_include_directories(nvman_builtin_help PUBLIC ${NVMAN_GENERATED_DIR})

# One file, whatever the machine has: the C and C++ runtimes and winpthread in.
add_link_options(-static -static-libgcc -static-libstdc++)

add_executable(nvman src/main_windows.cpp src/entry.cpp)
target_link_libraries(nvman PRIVATE nv_shell nv_windows nvman_builtin_help)
# The help file lies beside nvman.exe in the release's zip.
target_compile_definitions(nvman PRIVATE NVMAN_HELP_FROM_BIN=".")
nvman_check(outside OFF ${CMAKE_SOURCE_DIR}/src/main_windows.cpp)
nvman_check(entry ON ${CMAKE_SOURCE_DIR}/src/entry.cpp ${CMAKE_SOURCE_DIR}/src/entry.h)
add_dependencies(nvman nv_check_outside nv_check_entry)

if(NVMAN_TESTS)
  # GoogleTest from Debian's sources, built with this compiler.
  set(NVMAN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${NVMAN_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)

  add_library(nv_help_compiler STATIC tools/help_source.cpp)
  target_include_directories(nv_help_compiler PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(nv_help_compiler PUBLIC nv_config)

  # The test files that stand on the floors alone, and the wing's own.
  # The test files that stand on the floors alone, and those that run the
  # program in a scratch directory of real files (support/harness.h: on
  # Windows, the windows/ wing's).
  set(NVMAN_FLOOR_TESTS
      config/record_checks_test.cpp config/settings_catalogue_test.cpp config/settings_record_test.cpp
      platform/cp437_test.cpp platform/glyphs_test.cpp platform/key_decoder_test.cpp platform/keyboard_test.cpp
      platform/printable_test.cpp platform/screen_writer_test.cpp platform/terminal_probe_test.cpp platform/text_lines_test.cpp
      platform/text_screen_test.cpp screen/attr_test.cpp screen/box_test.cpp screen/edit_line_test.cpp
      screen/pick_menu_test.cpp shell/command_line_test.cpp shell/script_settings_test.cpp
      config/save_report_test.cpp editors/archivers_test.cpp editors/node_screen_test.cpp
      editors/packer_end_marker_test.cpp editors/packers_test.cpp editors/switches_test.cpp
      editors/value_editor_test.cpp editors/whole_control_file_test.cpp fields/field_entry_test.cpp
      fields/help_test.cpp shell/control_bytes_test.cpp shell/golden_screens_test.cpp
      shell/script_session_test.cpp shell/shell_test.cpp shell/startup_test.cpp config/bbs_config_test.cpp
      config/control_file_reader_test.cpp config/control_file_writer_test.cpp platform/file_probe_test.cpp
      platform/memory_files_test.cpp shell/session_files_test.cpp)
  list(TRANSFORM NVMAN_FLOOR_TESTS PREPEND ${CMAKE_SOURCE_DIR}/tests/)
  file(GLOB NVMAN_WINDOWS_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*.cpp)
  add_library(nv_windows_test_support STATIC ${CMAKE_SOURCE_DIR}/support/screen_picture.cpp
                                             ${CMAKE_SOURCE_DIR}/support/terminal_model.cpp
                                             ${CMAKE_SOURCE_DIR}/support/memory_files.cpp
                                             ${CMAKE_SOURCE_DIR}/support/harness.cpp)
  target_include_directories(nv_windows_test_support PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(nv_windows_test_support PUBLIC nv_shell nv_windows gtest)
  add_executable(nvman_tests ${NVMAN_FLOOR_TESTS} ${NVMAN_WINDOWS_TESTS})
  target_include_directories(nvman_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(nvman_tests PRIVATE nv_windows_test_support nv_help_compiler nv_windows nvman_builtin_help
                                            gtest_main)
  target_compile_definitions(nvman_tests PRIVATE
    NVMAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NVMAN_BINARY_DIR="${CMAKE_BINARY_DIR}"
    NVMAN_HELP_FILE="${NVMAN_HELP_FILE}")
  add_dependencies(nvman_tests nvman)
endif()

# The sysop's README of the release's zip, as the POSIX install has it.
include(${CMAKE_SOURCE_DIR}/cmake/sysop_readme_target.cmake)
