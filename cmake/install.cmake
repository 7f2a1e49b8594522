# Installing nvman, and its Debian package (cpack -G DEB in the build folder).
#
#   bin/nvman
#   share/nvman/nv_man.hlp              the help pages
#   share/man/man1/nvman.1              the manual page
#   share/doc/nvman/README.md
#   share/doc/nvman/examples/           the demo data
#
# The program finds its help file from where its executable lies, so the
# relative path from the one folder to the other is compiled in.
include(GNUInstallDirs)

file(RELATIVE_PATH NVMAN_HELP_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/nvman)
target_compile_definitions(nvman PRIVATE NVMAN_HELP_FROM_BIN="${NVMAN_HELP_FROM_BIN}")

install(TARGETS nvman RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${NVMAN_HELP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/nvman)
install(FILES ${CMAKE_SOURCE_DIR}/man/nvman.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        PATTERN ".git*" EXCLUDE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nvman)
set(CPACK_PACKAGE_CONTACT "nvman maintainers <maintainers@nvman.invalid>" CACHE STRING
    "The package's maintainer, name and address")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration manager for the Norva echomail processor")
# Lines of at most 80 columns, as dpkg shows them.
set(CPACK_PACKAGE_DESCRIPTION "Norva Manager edits norva.ctl, the control file of the Norva echomail
processor of a QuickBBS board in a FidoNet network, through a menu bar,
pop-up lists and one-line edit fields on an 80 x 25 text screen, in any
terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binary links, with their versions, from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
