# The sysop's README (README.md without its parts for developers, see
# sysop_readme.cmake), written into the generated folder for the install and
# the release archives of every system.
set(NVMAN_SYSOP_README ${NVMAN_GENERATED_DIR}/README.md)
add_custom_command(
  OUTPUT ${NVMAN_SYSOP_README}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/README.md -DOUTPUT=${NVMAN_SYSOP_README}
          -P ${CMAKE_SOURCE_DIR}/cmake/sysop_readme.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/sysop_readme.cmake
  COMMENT "Writing the sysop's README")
add_custom_target(nvman_docs ALL DEPENDS ${NVMAN_SYSOP_README})
